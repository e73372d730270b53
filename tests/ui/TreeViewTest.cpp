// The frequency tree as the Freqs page's view shows it: the model over the database, its
// sorted rows, pictures and selection.
#include "FreqTreeModel.h"
#include "FrequencyDatabase.h"

#include <gtest/gtest.h>

#include <QCollator>
#include <QTreeView>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

QImage ImageOf(const QVariant& icon) {
    return icon.value<QIcon>().pixmap(16, 16).toImage();
}

std::unique_ptr<FreqEntry> NewEntry(const std::string& name, int32_t lowHz, int32_t highHz,
                                    int32_t stepHz = 12500, int32_t flags = 1) {
    auto e = std::make_unique<FreqEntry>();
    EXPECT_EQ(e->Set(name, lowHz, highHz, stepHz, flags), 1) << name;
    return e;
}

// The texts of the row's children in the order shown.
std::vector<std::string> ChildNames(const QAbstractItemModel& model, const QModelIndex& row) {
    std::vector<std::string> names;
    for (int i = 0; i < model.rowCount(row); ++i)
        names.push_back(model.index(i, ColumnName, row).data().toString().toStdString());
    return names;
}

void Rename(FrequencyDatabase& db, FreqEntry& e, const std::string& name, int32_t hz = 0) {
    EntryValues v = ValuesOf(e);
    v.Name = name;
    if (hz) v.MinHz = v.MaxHz = hz;
    EXPECT_EQ(db.Edit(e, v, QStringLiteral("Edit")).toStdString(), "");
}

TEST(FreqTreeView, EntriesShowSortedWithTheirPictures) {
    FrequencyDatabase db;
    FreqTreeModel model(db);
    QTreeView view;
    view.setModel(&model);
    ASSERT_EQ(model.rowCount({}), 1);
    const QModelIndex top = model.index(0, 0, {});
    EXPECT_EQ(top.data().toString(), "All Frequencies");
    ASSERT_NE(db.Add(db.Root(), NewEntry("gamma", 145000000, 145000000), "Add"), nullptr);
    ASSERT_NE(db.Add(db.Root(), NewEntry("Alpha", 144000000, 146000000), "Add"), nullptr);
    ASSERT_NE(db.Add(db.Root(), NewEntry("beta", 118000000, 137000000), "Add"), nullptr);
    ASSERT_EQ(ChildNames(model, top), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
    auto row = [&](int i) { return model.index(i, ColumnName, top); };
    EXPECT_EQ(ImageOf(row(2).data(Qt::DecorationRole)), ImageOf(model.Picture(PictureSingle)));
    EXPECT_EQ(ImageOf(row(0).data(Qt::DecorationRole)), ImageOf(model.Picture(PictureRange)));
    EXPECT_NE(ImageOf(model.Picture(PictureRange)), ImageOf(model.Picture(PictureSingle)));
    EXPECT_NE(ImageOf(model.Picture(PictureSearch)), ImageOf(model.Picture(PictureSingle)));

    // A renamed entry moves to its sorted place; the row's entry is the one shown.
    FreqEntry* gamma = model.EntryAt(row(2));
    ASSERT_NE(gamma, nullptr);
    Rename(db, *gamma, "Aardvark");
    EXPECT_EQ(row(0).data().toString(), "Aardvark");
    EXPECT_EQ(model.EntryAt(row(0)), gamma);
    EXPECT_EQ(model.IndexOf(gamma), row(0));

    view.setCurrentIndex(row(1));
    EXPECT_EQ(model.EntryAt(view.currentIndex())->GetName(), "Alpha");
    EXPECT_TRUE(model.flags(row(1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(row(1).sibling(1, ColumnFrequency)) & Qt::ItemIsEditable);
}

TEST(FreqTreeView, SearchHitsSortByFrequencyOtherEntriesByName) {
    FrequencyDatabase db;
    FreqTreeModel model(db);
    // Hit names as the search gives them; text order would put "1000.5MHz" first.
    const struct {
        const char* Name;
        int32_t Hz;
    } found[] = {{"NFM 145.5MHz (80%)", 145500000},
                 {"NFM 99MHz (41%)", 99000000},
                 {"NFM 1000.5MHz (63%)", 1000500000},
                 {"NFM 430MHz (80%)", 430000000}};
    // Made as the search makes its folder: a blank range, the hits of one pass.
    FreqEntry* hits = nullptr;
    for (const auto& hit : found)
        hits = db.Hunt(
            NewEntry("Search 50MHz-1300MHz NFM", MinEntryFreq, MaxEntryFreq, BlankEntryStep, 0),
            NewEntry(hit.Name, hit.Hz, hit.Hz), 1);
    ASSERT_NE(hits, nullptr);
    EXPECT_EQ(hits, db.HuntFolder());
    FreqEntry* plain =
        db.Add(db.Root(), NewEntry("Saved", MinEntryFreq, MaxEntryFreq, BlankEntryStep, 0), "Add");
    ASSERT_NE(plain, nullptr);
    for (const auto& hit : found)
        ASSERT_NE(db.Add(*plain, NewEntry(hit.Name, hit.Hz, hit.Hz), "Add"), nullptr);
    const QModelIndex hitsRow = model.IndexOf(hits), plainRow = model.IndexOf(plain);
    const std::vector<std::string> byFrequency = {"NFM 99MHz (41%)", "NFM 145.5MHz (80%)",
                                                  "NFM 430MHz (80%)", "NFM 1000.5MHz (63%)"};
    const std::vector<std::string> byName = {"NFM 1000.5MHz (63%)", "NFM 145.5MHz (80%)",
                                             "NFM 430MHz (80%)", "NFM 99MHz (41%)"};
    EXPECT_EQ(ChildNames(model, hitsRow), byFrequency);
    EXPECT_EQ(ChildNames(model, plainRow), byName);
    EXPECT_EQ(ImageOf(hitsRow.data(Qt::DecorationRole)), ImageOf(model.Picture(PictureSearch)));
    EXPECT_EQ(ImageOf(plainRow.data(Qt::DecorationRole)), ImageOf(model.Picture(PictureRange)));
    // The root's folders keep the order of their names.
    EXPECT_EQ(ChildNames(model, model.IndexOf(&db.Root())),
              (std::vector<std::string>{"Saved", "Search 50MHz-1300MHz NFM"}));

    // A hit renamed keeps its place by frequency; one moved goes to its new place.
    FreqEntry* at99 = model.EntryAt(model.index(0, 0, hitsRow));
    ASSERT_NE(at99, nullptr);
    Rename(db, *at99, "Zulu");
    EXPECT_EQ(model.index(0, 0, hitsRow).data().toString(), "Zulu");
    Rename(db, *at99, "Zulu", 440000000);
    EXPECT_EQ(ChildNames(model, hitsRow),
              (std::vector<std::string>{"NFM 145.5MHz (80%)", "NFM 430MHz (80%)", "Zulu",
                                        "NFM 1000.5MHz (63%)"}));
    // Both undone: the hit is back in its first place.
    db.History().undo();
    db.History().undo();
    EXPECT_EQ(ChildNames(model, hitsRow), byFrequency);

    // Edited, the folder shows as the range it is, its hits in the order of their names, and
    // later hits still go into it.
    Rename(db, *hits, "Kept hits");
    EXPECT_EQ(ImageOf(hitsRow.data(Qt::DecorationRole)), ImageOf(model.Picture(PictureRange)));
    EXPECT_EQ(ChildNames(model, hitsRow), byName);
    EXPECT_EQ(db.Hunt(nullptr, NewEntry("NFM 50MHz (20%)", 50000000, 50000000), 2), hits);
    EXPECT_EQ(ChildNames(model, hitsRow),
              (std::vector<std::string>{"NFM 1000.5MHz (63%)", "NFM 145.5MHz (80%)",
                                        "NFM 430MHz (80%)", "NFM 50MHz (20%)", "NFM 99MHz (41%)"}));
}

// Each entry's row is placed among its siblings as it comes, not by sorting the folder
// again: after many adds in random order (names that differ in case, accents and numbers,
// some alike) the folder shows the order a sort of all the names gives (alike names by
// frequency), as a model made afresh shows it; hits of a search by frequency; a renamed entry
// still moves to its place.
TEST(FreqTreeView, ManyEntriesAddedInAnyOrderShowSorted) {
    FrequencyDatabase db;
    FreqTreeModel model(db);
    FreqEntry* folder = db.Add(db.Root(), NewEntry("Band", 30000000, 60000000), "Add");
    ASSERT_NE(folder, nullptr);
    FreqEntry* hits =
        db.Hunt(NewEntry("Search", MinEntryFreq, MaxEntryFreq, BlankEntryStep, 0), nullptr, 1);
    ASSERT_NE(hits, nullptr);
    const QModelIndex folderRow = model.IndexOf(folder), hitsRow = model.IndexOf(hits);
    ASSERT_EQ(model.rowCount(folderRow), 0); // the rows are made now, and added to after
    ASSERT_EQ(model.rowCount(hitsRow), 0);

    const char* stems[] = {"Channel", "channel", "Échelle", "echo", "Zulu", "Ärger", "10", "9"};
    constexpr int Count = 3000;
    std::vector<int> order(Count);
    std::iota(order.begin(), order.end(), 0);
    std::mt19937 random(11);
    std::shuffle(order.begin(), order.end(), random);
    struct Added {
        QString Name;
        int32_t Hz;
    };
    std::vector<Added> added; // in the order they came
    for (int i : order) {
        const std::string name =
            std::string(stems[i % 8]) + " " + std::to_string(int(random() % 500));
        const int32_t hz = 30000000 + i * 10000;
        ASSERT_NE(db.Add(*folder, NewEntry(name, hz, hz), "Add"), nullptr);
        added.push_back({QString::fromStdString(name), hz});
        ASSERT_EQ(db.Hunt(nullptr, NewEntry("Hit " + std::to_string(i), hz, hz), 1), hits);
    }
    QCollator collator; // the view's order: the user's language
    std::vector<Added> sorted = added;
    std::sort(sorted.begin(), sorted.end(), [&](const Added& a, const Added& b) {
        const int order = collator.compare(a.Name, b.Name);
        return order != 0 ? order < 0 : a.Hz < b.Hz;
    });
    ASSERT_EQ(model.rowCount(folderRow), Count);
    FreqTreeModel fresh(db); // its rows made at once
    const QModelIndex freshRow = fresh.IndexOf(folder);
    ASSERT_EQ(fresh.rowCount(freshRow), Count);
    for (int i = 0; i < Count; ++i) {
        const QModelIndex row = model.index(i, ColumnName, folderRow);
        ASSERT_EQ(row.data().toString(), sorted[size_t(i)].Name) << "at " << i;
        ASSERT_EQ(model.EntryAt(row)->GetMinFreq(), sorted[size_t(i)].Hz) << "at " << i;
        ASSERT_EQ(fresh.EntryAt(fresh.index(i, 0, freshRow)), model.EntryAt(row)) << "at " << i;
    }
    ASSERT_EQ(model.rowCount(hitsRow), Count);
    for (int i = 0; i < Count; ++i)
        ASSERT_EQ(model.index(i, 0, hitsRow).data().toString().toStdString(),
                  "Hit " + std::to_string(i));

    // Renamed entries (the first, one in the middle, the last) move to their places.
    for (int at : {0, Count / 2, Count - 1}) {
        FreqEntry* e = model.EntryAt(model.index(at, 0, folderRow));
        ASSERT_NE(e, nullptr);
        Rename(db, *e, at == 0 ? "zz last" : "  first");
    }
    for (int i = 1; i < Count; ++i)
        ASSERT_LE(collator.compare(model.index(i - 1, 0, folderRow).data().toString(),
                                   model.index(i, 0, folderRow).data().toString()),
                  0)
            << "at " << i;
}

} // namespace
