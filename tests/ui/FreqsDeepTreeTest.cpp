// A tree far deeper than Qt's own recursive walks survive (cut and paste deepen a tree without
// limit): the Freqs page opens and closes all of it by its own walk.
#include "FreqsFixture.h"

#include "FreqsPageProbe.h"

#include <QCoreApplication>

#include <string>

namespace {

// Deeper than Qt's expandAll, which recurses once per level, survives on an 8 MB stack.
constexpr int DeepLevels = 50000;
constexpr int32_t LeafHz = 145500000;

// How many folders above item are open, and whether every one is.
int OpenAbove(QTreeWidgetItem* item, bool* allOpen) {
    int open = 0;
    *allOpen = true;
    for (QTreeWidgetItem* i = item->parent(); i; i = i->parent()) {
        open += i->isExpanded();
        *allOpen = *allOpen && i->isExpanded();
    }
    return open;
}

TEST_F(FreqsTest, AllOfA50000LevelTreeOpensAndClosesAgain) {
    FreqsPageProbe f(*OpenFreqs("").FreqSheet);
    FreqEntry* bottom = f.Page.RootEntry();
    for (int level = 1; level <= DeepLevels; ++level) {
        auto folder = std::make_unique<WinEntry>();
        ASSERT_EQ(
            folder->Set("Level " + std::to_string(level), MinEntryFreq, MaxEntryFreq, 25000, 2), 1);
        FreqEntry* made = folder.get();
        ASSERT_EQ(bottom->Adopt(std::move(folder)), 1) << level;
        bottom = made;
    }
    auto leaf = std::make_unique<WinEntry>();
    ASSERT_EQ(leaf->Set("Leaf", LeafHz, LeafHz, 12500, 1), 1);
    FreqEntry* leafEntry = leaf.get();
    ASSERT_EQ(bottom->Adopt(std::move(leaf)), 1);
    QTreeWidgetItem* top = Item(f.Page.RootEntry());
    QTreeWidgetItem* leafItem = Item(leafEntry);
    ASSERT_NE(leafItem, nullptr);

    // "*" on the root, from the keypad as the user presses it.
    f.FreqList()->setCurrentItem(top);
    f.FreqList()->setFocus();
    QTest::keyClick(f.FreqList(), Qt::Key_Asterisk, Qt::KeypadModifier);
    QCoreApplication::processEvents();
    bool allOpen = false;
    EXPECT_EQ(OpenAbove(leafItem, &allOpen), DeepLevels + 1);
    EXPECT_TRUE(allOpen);
    f.FreqList()->scrollToItem(leafItem);
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.FreqList()->visualItemRect(leafItem).isValid()) << "the bottom is laid out";

    // Closed and opened again by the user's keys: the root shows its one folder.
    QTest::keyClick(f.FreqList(), Qt::Key_Left);
    EXPECT_FALSE(top->isExpanded());
    QTest::keyClick(f.FreqList(), Qt::Key_Right);
    QCoreApplication::processEvents();
    EXPECT_TRUE(top->isExpanded());

    f.FreqTree->CollapseAll(top);
    QCoreApplication::processEvents();
    EXPECT_EQ(OpenAbove(leafItem, &allOpen), 0);
    EXPECT_EQ(f.FreqList()->currentItem(), top);
}

} // namespace
