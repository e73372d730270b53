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

// How many folders above the row are open, and whether every one is.
int OpenAbove(const QTreeView& view, const QModelIndex& row, bool* allOpen) {
    int open = 0;
    *allOpen = true;
    for (QModelIndex up = row.parent(); up.isValid(); up = up.parent()) {
        open += view.isExpanded(up);
        *allOpen = *allOpen && view.isExpanded(up);
    }
    return open;
}

TEST_F(FreqsTest, AllOfA50000LevelTreeOpensAndClosesAgain) {
    FreqsPageProbe f(*OpenFreqs("").FreqSheet);
    // Made from the bottom up (each Add then checks a short chain), loaded in one step.
    auto below = std::make_unique<FreqEntry>();
    ASSERT_EQ(below->Set("Leaf", LeafHz, LeafHz, 12500, 1), 1);
    const FreqEntry* leafEntry = below.get();
    for (int level = DeepLevels; level >= 1; --level) {
        auto folder = std::make_unique<FreqEntry>();
        ASSERT_EQ(
            folder->Set("Level " + std::to_string(level), MinEntryFreq, MaxEntryFreq, 25000, 2), 1);
        ASSERT_EQ(folder->Adopt(std::move(below)), 1) << level;
        below = std::move(folder);
    }
    auto tree = std::make_unique<FreqEntry>();
    tree->Copy(*f.Page.RootEntry());
    ASSERT_EQ(tree->Adopt(std::move(below)), 1);
    f.Db.ReplaceAll(std::move(tree), "Load");
    const QModelIndex top = Item(f.Page.RootEntry());
    const QModelIndex leafItem = Item(leafEntry);
    ASSERT_TRUE(leafItem.isValid());

    // "*" on the root, from the keypad as the user presses it.
    f.FreqList()->setCurrentIndex(top);
    f.FreqList()->setFocus();
    QTest::keyClick(f.FreqList(), Qt::Key_Asterisk, Qt::KeypadModifier);
    QCoreApplication::processEvents();
    bool allOpen = false;
    EXPECT_EQ(OpenAbove(*f.FreqList(), leafItem, &allOpen), DeepLevels + 1);
    EXPECT_TRUE(allOpen);
    f.FreqList()->scrollTo(leafItem);
    QCoreApplication::processEvents();
    // Its row has a place (the name column is far narrower than 50,000 indentations).
    EXPECT_TRUE(f.FreqList()->visualRect(leafItem.sibling(0, ColumnFrequency)).isValid())
        << "the bottom is laid out";

    // Closed and opened again by the user's keys: the root shows its one folder.
    QTest::keyClick(f.FreqList(), Qt::Key_Left);
    EXPECT_FALSE(f.FreqList()->isExpanded(top));
    QTest::keyClick(f.FreqList(), Qt::Key_Right);
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.FreqList()->isExpanded(top));

    f.Page.CollapseAll(top);
    QCoreApplication::processEvents();
    EXPECT_EQ(OpenAbove(*f.FreqList(), leafItem, &allOpen), 0);
    EXPECT_EQ(f.FreqList()->currentIndex(), top);
}

} // namespace
