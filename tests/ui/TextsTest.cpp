// Every text the window shows reads as written: a UTF-8 caption taken as Latin-1 shows
// "â" and two unprintable characters where "…" was meant.
#include "WindowFixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>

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

} // namespace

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
