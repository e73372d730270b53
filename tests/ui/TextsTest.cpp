// Every text the window shows reads as written: a UTF-8 caption taken as Latin-1 shows
// "â" and two unprintable characters where "…" was meant.
#include "WindowFixture.h"

#include "SearchPageProbe.h"

#include "SearchPage.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// Rows of a view's model looked at, each level: enough for every item the window fills in
// by itself, without walking a user's large tree.
constexpr int MaxRowsWalked = 200;

// UTF-8 bytes decoded one by one: as Latin-1 every byte after the first of "…", "–" or "«"
// is a C1 control (U+0080 to U+009F), which no real text holds; as Windows-1252 "…" reads
// "â€¦"; and the first bytes of accented letters and of "«" or "°" read "Ã" and "Â".
bool Garbled(const QString& text) {
    for (QChar c : text)
        if (c.unicode() >= 0x80 && c.unicode() <= 0x9F) return true;
    return text.contains(QStringLiteral("â€")) || text.contains(QStringLiteral("Ã")) ||
           text.contains(QStringLiteral("Â"));
}

// The texts a view's items show and hint, with its headers'.
void ModelTexts(const QAbstractItemModel& model, const QModelIndex& parent, QStringList& texts) {
    const int rows = std::min(model.rowCount(parent), MaxRowsWalked);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < model.columnCount(parent); ++c) {
            const QModelIndex i = model.index(r, c, parent);
            for (int role : {Qt::DisplayRole, Qt::ToolTipRole, Qt::StatusTipRole})
                texts << model.data(i, role).toString();
            if (c == 0) ModelTexts(model, i, texts);
        }
    if (parent.isValid()) return;
    for (Qt::Orientation o : {Qt::Horizontal, Qt::Vertical})
        for (int s = 0; s < (o == Qt::Horizontal ? model.columnCount() : rows); ++s)
            for (int role : {Qt::DisplayRole, Qt::ToolTipRole})
                texts << model.headerData(s, o, role).toString();
}

// The texts of one widget that a user can see: its own, its hints, and those of its items
// (buttons, tabs, list and tree entries, headers, a spin box's units). Without the data, only
// what the program itself writes: not what is typed, received or read from the user's files.
QStringList TextsOf(QWidget& w, bool withData = true) {
    QStringList texts{w.windowTitle(),   w.toolTip(),        w.statusTip(),
                      w.whatsThis(),     w.accessibleName(), w.accessibleDescription(),
                      w.windowIconText()};
    if (auto* b = qobject_cast<QAbstractButton*>(&w)) texts << b->text();
    if (auto* l = qobject_cast<QLabel*>(&w)) texts << l->text();
    if (auto* e = qobject_cast<QLineEdit*>(&w)) texts << e->placeholderText();
    if (auto* e = qobject_cast<QLineEdit*>(&w); e && withData) texts << e->text();
    if (auto* e = qobject_cast<QPlainTextEdit*>(&w); e && withData) texts << e->toPlainText();
    if (auto* e = qobject_cast<QTextEdit*>(&w); e && withData) texts << e->toPlainText();
    if (auto* g = qobject_cast<QGroupBox*>(&w)) texts << g->title();
    if (auto* m = qobject_cast<QMenu*>(&w)) texts << m->title();
    if (auto* p = qobject_cast<QProgressBar*>(&w)) texts << p->text();
    if (auto* s = qobject_cast<QSpinBox*>(&w))
        texts << s->prefix() << s->suffix() << s->specialValueText();
    if (auto* s = qobject_cast<QDoubleSpinBox*>(&w))
        texts << s->prefix() << s->suffix() << s->specialValueText();
    if (auto* s = qobject_cast<QStatusBar*>(&w)) texts << s->currentMessage();
    if (auto* t = qobject_cast<QTabBar*>(&w))
        for (int i = 0; i < t->count(); ++i)
            texts << t->tabText(i) << t->tabToolTip(i) << t->tabWhatsThis(i);
    if (auto* c = qobject_cast<QComboBox*>(&w))
        for (int i = 0; i < c->count(); ++i)
            texts << c->itemText(i) << c->itemData(i, Qt::ToolTipRole).toString();
    if (auto* v = qobject_cast<QAbstractItemView*>(&w); v && v->model() && withData)
        ModelTexts(*v->model(), v->rootIndex(), texts);
    if (auto* h = qobject_cast<QHeaderView*>(&w); h && h->model())
        for (int i = 0; i < h->count(); ++i)
            texts << h->model()->headerData(i, h->orientation()).toString();
    return texts;
}

// The texts of the window, its dialogs and menus, and every action's, for which bad(text).
template <typename Bad>
std::vector<std::string> TextsWhere(MainWindow& w, Bad bad, bool withData = true) {
    std::vector<std::string> found;
    QList<QWidget*> widgets = w.findChildren<QWidget*>();
    widgets << &w;
    for (QWidget* widget : widgets) {
        // A file dialog's own parts are Qt's, with Qt's translations; its title is ours.
        const QWidget* window = widget->window();
        if (!withData && qobject_cast<const QFileDialog*>(window) && widget != window) continue;
        for (const QString& text : TextsOf(*widget, withData))
            if (bad(text))
                found.push_back(widget->metaObject()->className() + (": " + text.toStdString()));
    }
    for (QAction* a : w.findChildren<QAction*>())
        for (const QString& text :
             {a->text(), a->iconText(), a->toolTip(), a->statusTip(), a->whatsThis()})
            if (bad(text)) found.push_back("QAction: " + text.toStdString());
    return found;
}

// What is garbled in the window, its dialogs and menus, and every action's texts.
std::vector<std::string> GarbledTexts(MainWindow& w, int* actionsWithEllipsis) {
    for (QAction* a : w.findChildren<QAction*>())
        if (a->text().contains(QChar(0x2026))) ++*actionsWithEllipsis;
    return TextsWhere(w, Garbled);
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
// ("NFM"), units, numbers, file names and device paths are shown as they are in any language.
bool IsUntranslatedWording(const QString& text) {
    static const QRegularExpression word(QStringLiteral("[A-Za-z]*[a-z][A-Za-z]*"));
    static const QStringList units{QStringLiteral("MHz"), QStringLiteral("kHz"),
                                   QStringLiteral("GHz"), QStringLiteral("KHz"),
                                   QStringLiteral("Hz")};
    if (text.contains(MarkingTranslator::Mark) || text.startsWith(QLatin1Char('/'))) return false;
    if (!text.contains(QLatin1Char(' ')) && text.contains(QLatin1Char('.'))) return false;
    for (auto m = word.globalMatch(text); m.hasNext();) {
        const QString w = m.next().captured();
        if (w.size() >= 3 && !units.contains(w)) return true;
    }
    return false;
}

std::string Listed(const std::vector<std::string>& texts) {
    std::string list;
    for (const std::string& text : texts)
        list += "\n  " + text;
    return list;
}

} // namespace

// Connected, with the lockout dialog made; and on a first start without a port, where the
// window asks for one.
TEST_F(WindowTest, NoCaptionHintOrItemIsGarbled) {
    {
        MainWindow& w = Open();
        ClickTab(w.SearchSheet);
        Probe(w.SearchSheet).LockoutsButton()->click();
        Settle();
        int ellipses = 0;
        const std::vector<std::string> garbled = GarbledTexts(w, &ellipses);
        EXPECT_TRUE(garbled.empty()) << ::testing::PrintToString(garbled);
        // The walk reaches the menus' items: a known one with a "…" is among them.
        EXPECT_GT(ellipses, 0);
        Close();
    }
    std::filesystem::create_directories(Dir / "no-devices");
    setenv("TUNERIX_DEV_DIR", (Dir / "no-devices").c_str(), 1);
    WriteFile("Tunerix.ini", "");
    MainWindow& first = Open();
    ASSERT_FALSE(first.IsConnected());
    int ellipses = 0;
    const std::vector<std::string> garbled = GarbledTexts(first, &ellipses);
    EXPECT_TRUE(garbled.empty()) << ::testing::PrintToString(garbled);
}

// Under a translator, every caption, hint, menu item and message the window writes itself is
// the translator's: connected with the lockout dialog made, and on a first start without a port.
TEST_F(WindowTest, EveryCaptionHintAndItemGoesThroughTranslation) {
    MarkingTranslator marking;
    QCoreApplication::installTranslator(&marking);
    {
        MainWindow& w = Open();
        ClickTab(w.SearchSheet);
        // Found by its name as translated: the probe knows the untranslated one.
        for (QPushButton* b : w.SearchSheet->findChildren<QPushButton*>())
            if (b->accessibleName() == MarkingTranslator::Mark + QStringLiteral("Lockouts"))
                b->click();
        Settle();
        ASSERT_FALSE(w.findChildren<QDialog*>().isEmpty()); // the lockout dialog is walked
        const std::vector<std::string> bare = TextsWhere(w, IsUntranslatedWording, false);
        EXPECT_TRUE(bare.empty()) << bare.size() << " texts not translated:" << Listed(bare);
        Close();
    }
    std::filesystem::create_directories(Dir / "no-devices");
    setenv("TUNERIX_DEV_DIR", (Dir / "no-devices").c_str(), 1);
    WriteFile("Tunerix.ini", "");
    MainWindow& first = Open();
    const std::vector<std::string> bare = TextsWhere(first, IsUntranslatedWording, false);
    EXPECT_TRUE(bare.empty()) << bare.size() << " texts not translated:" << Listed(bare);
    QCoreApplication::removeTranslator(&marking);
}
