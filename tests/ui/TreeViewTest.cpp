// The frequency tree over a QTreeWidget: sorted nodes, pictures, selection.
#include "QtTreeView.h"
#include "WinEntry.h"

#include <gtest/gtest.h>

#include <QTreeWidget>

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

} // namespace
