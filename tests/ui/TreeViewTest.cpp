// The frequency tree over a QTreeWidget: sorted nodes, pictures, selection.
#include "QtTreeView.h"
#include "WinEntry.h"

#include <gtest/gtest.h>

#include <QCollator>
#include <QTreeWidget>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

QImage ImageOf(const QIcon& icon) {
    return icon.pixmap(16, 16).toImage();
}

TEST(QtTreeView, EntriesShowSortedWithTheirPictures) {
    QTreeWidget tree;
    QtTreeView view(&tree);
    WinEntry root("All Frequencies", view);
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    auto add = [&](const char* name, int lo, int hi) {
        auto e = std::make_unique<WinEntry>();
        EXPECT_EQ(e->Set(name, lo, hi, 12500, 1), 1);
        return root.Adopt(std::move(e));
    };
    EXPECT_EQ(add("gamma", 145000000, 145000000), 1);
    EXPECT_EQ(add("Alpha", 144000000, 146000000), 1);
    EXPECT_EQ(add("beta", 118000000, 137000000), 1);
    QTreeWidgetItem* top = tree.topLevelItem(0);
    ASSERT_EQ(top->childCount(), 3);
    EXPECT_EQ(top->child(0)->text(0), "Alpha");
    EXPECT_EQ(top->child(1)->text(0), "beta");
    EXPECT_EQ(top->child(2)->text(0), "gamma");
    EXPECT_EQ(ImageOf(top->child(2)->icon(0)), ImageOf(view.Picture(PictureSingle)));
    EXPECT_EQ(ImageOf(top->child(0)->icon(0)), ImageOf(view.Picture(PictureRange)));
    EXPECT_NE(ImageOf(view.Picture(PictureRange)), ImageOf(view.Picture(PictureSingle)));
    EXPECT_NE(ImageOf(view.Picture(PictureSearch)), ImageOf(view.Picture(PictureSingle)));

    // A renamed entry moves to its sorted place; the found entry is the one shown.
    FreqEntry* gamma = WinEntry::FindByNode(&root, QtTreeView::NodeOf(top->child(2)));
    ASSERT_NE(gamma, nullptr);
    gamma->Set("Aardvark", 145000000, 145000000, 12500, 1);
    EXPECT_EQ(top->child(0)->text(0), "Aardvark");
    EXPECT_EQ(WinEntry::FindByNode(&root, QtTreeView::NodeOf(top->child(0))), gamma);

    view.SelectNode(QtTreeView::NodeOf(top->child(1)));
    EXPECT_EQ(tree.currentItem(), top->child(1));
    EXPECT_EQ(view.TopNode(), QtTreeView::NodeOf(top));
    EXPECT_TRUE(top->child(1)->flags() & Qt::ItemIsEditable);
}

// The texts of the item's children in the order shown.
std::vector<std::string> ChildNames(const QTreeWidgetItem* item) {
    std::vector<std::string> names;
    for (int i = 0; i < item->childCount(); ++i)
        names.push_back(item->child(i)->text(ColumnName).toStdString());
    return names;
}

TEST(QtTreeView, SearchHitsSortByFrequencyOtherEntriesByName) {
    QTreeWidget tree;
    QtTreeView view(&tree);
    WinEntry root("All Frequencies", view);
    // Made as the search makes its folder: a blank range, then the search picture.
    auto folder = [&](const char* name, bool search) {
        auto* f = new WinEntry;
        f->Set(name, MinEntryFreq, MaxEntryFreq, BlankEntryStep, 0);
        EXPECT_EQ(root.Add(f), 1);
        if (search) f->SetPicture(PictureSearch);
        return f;
    };
    WinEntry* hits = folder("Search 50MHz-1300MHz NFM", true);
    WinEntry* plain = folder("Saved", false);
    // Hit names as the search gives them; text order would put "1000.5MHz" first.
    const struct {
        const char* Name;
        int32_t Hz;
    } found[] = {{"NFM 145.5MHz (80%)", 145500000},
                 {"NFM 99MHz (41%)", 99000000},
                 {"NFM 1000.5MHz (63%)", 1000500000},
                 {"NFM 430MHz (80%)", 430000000}};
    for (WinEntry* f : {hits, plain}) {
        for (const auto& hit : found) {
            auto e = std::make_unique<WinEntry>();
            ASSERT_EQ(e->Set(hit.Name, hit.Hz, hit.Hz, 12500, 1), 1);
            ASSERT_EQ(f->Adopt(std::move(e)), 1);
        }
    }
    QTreeWidgetItem* hitsItem = QtTreeView::ItemOf(hits->GetNode());
    QTreeWidgetItem* plainItem = QtTreeView::ItemOf(plain->GetNode());
    const std::vector<std::string> byFrequency = {"NFM 99MHz (41%)", "NFM 145.5MHz (80%)",
                                                  "NFM 430MHz (80%)", "NFM 1000.5MHz (63%)"};
    const std::vector<std::string> byName = {"NFM 1000.5MHz (63%)", "NFM 145.5MHz (80%)",
                                             "NFM 430MHz (80%)", "NFM 99MHz (41%)"};
    EXPECT_EQ(ChildNames(hitsItem), byFrequency);
    EXPECT_EQ(ChildNames(plainItem), byName);
    // The root's folders keep the order of their names.
    EXPECT_EQ(ChildNames(tree.topLevelItem(0)),
              (std::vector<std::string>{"Saved", "Search 50MHz-1300MHz NFM"}));

    // A hit renamed keeps its place by frequency; one moved goes to its new place.
    WinEntry* at99 = WinEntry::FindByNode(&root, QtTreeView::NodeOf(hitsItem->child(0)));
    ASSERT_NE(at99, nullptr);
    at99->Set("Zulu", 99000000, 99000000, 12500, 1);
    EXPECT_EQ(hitsItem->child(0)->text(ColumnName), "Zulu");
    at99->Set("Zulu", 440000000, 440000000, 12500, 1);
    EXPECT_EQ(ChildNames(hitsItem),
              (std::vector<std::string>{"NFM 145.5MHz (80%)", "NFM 430MHz (80%)", "Zulu",
                                        "NFM 1000.5MHz (63%)"}));

    // A Set gives the folder the picture of a range again, and its hits the order of names.
    hits->Set("Kept hits", MinEntryFreq, MaxEntryFreq, BlankEntryStep, 0);
    EXPECT_EQ(ChildNames(hitsItem),
              (std::vector<std::string>{"NFM 1000.5MHz (63%)", "NFM 145.5MHz (80%)",
                                        "NFM 430MHz (80%)", "Zulu"}));
}

// Each entry's node is placed among its siblings as it comes, not by sorting the folder
// again: after many adds in random order (names that differ in case, accents and numbers,
// some alike) the folder shows the order a sort of all the names gives, alike names in the
// order they came; hits of a search by frequency; a renamed entry still moves to its place.
TEST(QtTreeView, ManyEntriesAddedInAnyOrderShowSorted) {
    QTreeWidget tree;
    QtTreeView view(&tree);
    WinEntry root("All Frequencies", view);
    auto* folder = new WinEntry;
    folder->Set("Band", 30000000, 60000000, 12500, 1);
    ASSERT_EQ(root.Add(folder), 1);
    auto* hits = new WinEntry;
    hits->Set("Search", MinEntryFreq, MaxEntryFreq, BlankEntryStep, 0);
    ASSERT_EQ(root.Add(hits), 1);
    hits->SetPicture(PictureSearch);

    const char* stems[] = {"Channel", "channel", "Échelle", "echo", "Zulu", "Ärger", "10", "9"};
    constexpr int Count = 3000;
    std::vector<int> order(Count);
    std::iota(order.begin(), order.end(), 0);
    std::mt19937 random(11);
    std::shuffle(order.begin(), order.end(), random);
    std::vector<QString> added; // in the order they came
    for (int i : order) {
        const std::string name =
            std::string(stems[i % 8]) + " " + std::to_string(int(random() % 500));
        auto e = std::make_unique<WinEntry>();
        ASSERT_EQ(e->Set(name, 30000000 + i * 10000, 30000000 + i * 10000, 12500, 1), 1);
        ASSERT_EQ(folder->Adopt(std::move(e)), 1);
        added.push_back(QString::fromStdString(name));
        auto hit = std::make_unique<WinEntry>();
        ASSERT_EQ(hit->Set("Hit " + std::to_string(i), 30000000 + i * 10000, 30000000 + i * 10000,
                           12500, 1),
                  1);
        ASSERT_EQ(hits->Adopt(std::move(hit)), 1);
    }
    QCollator collator; // the view's order: the user's language
    std::vector<QString> sorted = added;
    std::stable_sort(sorted.begin(), sorted.end(), [&](const QString& a, const QString& b) {
        return collator.compare(a, b) < 0;
    });
    QTreeWidgetItem* item = QtTreeView::ItemOf(folder->GetNode());
    ASSERT_EQ(item->childCount(), Count);
    for (int i = 0; i < Count; ++i)
        ASSERT_EQ(item->child(i)->text(ColumnName), sorted[size_t(i)]) << "at " << i;
    QTreeWidgetItem* hitsItem = QtTreeView::ItemOf(hits->GetNode());
    ASSERT_EQ(hitsItem->childCount(), Count);
    for (int i = 0; i < Count; ++i)
        ASSERT_EQ(hitsItem->child(i)->text(ColumnName).toStdString(), "Hit " + std::to_string(i));

    // Renamed entries (the first, one in the middle, the last) move to their places.
    for (int at : {0, Count / 2, Count - 1}) {
        FreqEntry* e = WinEntry::FindByNode(&root, QtTreeView::NodeOf(item->child(at)));
        ASSERT_NE(e, nullptr);
        e->Set(at == 0 ? "zz last" : "  first", e->GetMinFreq(), e->GetMaxFreq(), 12500, 1);
    }
    for (int i = 1; i < Count; ++i)
        ASSERT_LE(collator.compare(item->child(i - 1)->text(ColumnName),
                                   item->child(i)->text(ColumnName)),
                  0)
            << "at " << i;
}

} // namespace
