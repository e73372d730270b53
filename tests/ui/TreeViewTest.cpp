// The frequency tree over a QTreeWidget: sorted nodes, pictures, selection.
#include "QtTreeView.h"
#include "WinEntry.h"

#include <gtest/gtest.h>

#include <QTreeWidget>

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

} // namespace
