// Every text the window shows reads as written: a UTF-8 caption taken as Latin-1 shows
// "â" and two unprintable characters where "…" was meant.
#include "WindowFixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// UTF-8 bytes decoded one by one: as Latin-1 every byte after the first of "…", "–" or "«"
// is a C1 control (U+0080 to U+009F), which no real text holds; as Windows-1252 "…" reads
// "â€¦"; and the first bytes of accented letters and of "«" or "°" read "Ã" and "Â".
bool Garbled(const QString& text) {
    for (QChar c : text)
        if (c.unicode() >= 0x80 && c.unicode() <= 0x9F) return true;
    return text.contains(QStringLiteral("â€")) || text.contains(QStringLiteral("Ã")) ||
           text.contains(QStringLiteral("Â"));
}

// The texts of one widget that a user can see: its own, its tooltip, and those of its
// items (buttons, tabs, list entries, headers).
QStringList TextsOf(QWidget& w) {
    QStringList texts{w.windowTitle(), w.toolTip(), w.statusTip(), w.whatsThis(),
                      w.accessibleName()};
    if (auto* b = qobject_cast<QAbstractButton*>(&w)) texts << b->text();
    if (auto* l = qobject_cast<QLabel*>(&w)) texts << l->text();
    if (auto* e = qobject_cast<QLineEdit*>(&w)) texts << e->placeholderText();
    if (auto* g = qobject_cast<QGroupBox*>(&w)) texts << g->title();
    if (auto* m = qobject_cast<QMenu*>(&w)) texts << m->title();
    if (auto* t = qobject_cast<QTabWidget*>(&w))
        for (int i = 0; i < t->count(); ++i)
            texts << t->tabText(i) << t->tabToolTip(i);
    if (auto* c = qobject_cast<QComboBox*>(&w))
        for (int i = 0; i < c->count(); ++i)
            texts << c->itemText(i);
    if (auto* h = qobject_cast<QHeaderView*>(&w); h && h->model())
        for (int i = 0; i < h->count(); ++i)
            texts << h->model()->headerData(i, h->orientation()).toString();
    return texts;
}

// Marks every text it is asked to translate: a text shown without the mark was never given to
// tr(), and would stay English in any translation.
class MarkingTranslator : public QTranslator {
public:
    static constexpr QChar Mark{0x2063}; // invisible separator: no caption holds one

    bool isEmpty() const override { return false; }
    QString translate(const char*, const char* source, const char*, int) const override {
        return Mark + QString::fromUtf8(source);
    }
};

// Words a user reads: three letters or more with a small one. Frequencies, modulations
// ("NFM"), units, numbers and device paths are data, shown as they are in any language.
bool IsWording(const QString& text) {
    static const QRegularExpression word(QStringLiteral("[A-Za-z]*[a-z][A-Za-z]*"));
    static const QStringList units{QStringLiteral("MHz"), QStringLiteral("kHz"),
                                   QStringLiteral("GHz"), QStringLiteral("KHz"),
                                   QStringLiteral("Hz")};
    if (text.startsWith(QLatin1Char('/'))) return false;
    if (!text.contains(QLatin1Char(' ')) && text.contains(QLatin1Char('.'))) return false; // a file

    for (auto m = word.globalMatch(text); m.hasNext();) {
        const QString w = m.next().captured();
        if (w.size() >= 3 && !units.contains(w)) return true;
    }
    return false;
}

} // namespace

TEST_F(WindowTest, EveryCaptionHintAndItemGoesThroughTranslation) {
    MarkingTranslator marking;
    QCoreApplication::installTranslator(&marking);
    MainWindow& w = Open();
    Settle();
    std::vector<std::string> bare;
    QList<QWidget*> widgets = w.findChildren<QWidget*>();
    widgets << &w;
    for (QWidget* widget : widgets) {
        // A file dialog's own parts are Qt's, translated by Qt's catalogue; its title is ours.
        const QWidget* window = widget->window();
        if (qobject_cast<const QFileDialog*>(window) && widget != window) continue;
        for (const QString& text : TextsOf(*widget))
            if (IsWording(text) && !text.contains(MarkingTranslator::Mark))
                bare.push_back(widget->metaObject()->className() + (": " + text.toStdString()));
    }
    for (QAction* a : w.findChildren<QAction*>())
        for (const QString& text : {a->text(), a->toolTip(), a->statusTip()})
            if (IsWording(text) && !text.contains(MarkingTranslator::Mark))
                bare.push_back("QAction: " + text.toStdString());
    QCoreApplication::removeTranslator(&marking);
    std::string list;
    for (const std::string& text : bare)
        list += "\n  " + text;
    EXPECT_TRUE(bare.empty()) << bare.size() << " texts not translated:" << list;
}

TEST_F(WindowTest, NoCaptionHintOrItemIsGarbled) {
    MainWindow& w = Open();
    Settle();
    std::vector<std::string> garbled;
    QList<QWidget*> widgets = w.findChildren<QWidget*>();
    widgets << &w;
    for (QWidget* widget : widgets)
        for (const QString& text : TextsOf(*widget))
            if (Garbled(text))
                garbled.push_back(widget->metaObject()->className() + (": " + text.toStdString()));
    for (QAction* a : w.findChildren<QAction*>())
        for (const QString& text : {a->text(), a->toolTip(), a->statusTip()})
            if (Garbled(text)) garbled.push_back("QAction: " + text.toStdString());
    EXPECT_TRUE(garbled.empty()) << ::testing::PrintToString(garbled);
    // The walk reaches the menus' items: a known one with a "…" is among them.
    bool sawEllipsis = false;
    for (QAction* a : w.findChildren<QAction*>())
        sawEllipsis = sawEllipsis || a->text().contains(QChar(0x2026));
    EXPECT_TRUE(sawEllipsis);
}
