// The item model over the database: Qt's model tester watches it through every kind of change,
// the rows stay sorted, folders make their rows only when asked, the hunt folder, the filter.
#include "FreqTreeModel.h"

#include <QCollator>
#include "CaseName.h"
#include "DatabaseFixture.h"

#include <QAbstractItemModelTester>

#include <gmock/gmock.h>

#include <functional>
#include <map>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// What the model tester found wrong (it reports through the qt.modeltest warnings).
std::vector<std::string> ModelFaults;
// Global, like the list of faults, because a Qt message handler is a plain function and can't
// carry the state of a test.
QtMessageHandler PreviousHandler = nullptr;

// Keeps warnings and worse from the model tester and hands every other message on to the handler
// that was there before. The category can be null, and a string_view must not be built from a null
// pointer, so it is tested first.
void CollectModelFaults(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (context.category && std::string_view(context.category) == "qt.modeltest" &&
        type != QtDebugMsg && type != QtInfoMsg) {
        ModelFaults.push_back(text.toStdString());
        return;
    }
    if (PreviousHandler) PreviousHandler(type, context, text);
}

// Puts a model over the fixture's database and gathers the model tester's complaints for the
// length of one test.
class ModelTest : public DatabaseTest {
public:
    ModelTest() {
        // The list outlives each test, so faults of an earlier one would otherwise be counted
        // here.
        ModelFaults.clear();
        PreviousHandler = qInstallMessageHandler(CollectModelFaults);
        // An in-place rename in the model ends up here and goes through Db.Edit, which makes it an
        // undo step. Starting from the entry's present values leaves the frequencies, mode and the
        // rest as they are.
        Model.Rename = [this](FreqEntry& entry, const QString& name) {
            EntryValues v = ValuesOf(entry);
            v.Name = name.toStdString();
            Db.Edit(entry, v, QStringLiteral("Rename"));
        };
    }
    // Without this the next test's install would return CollectModelFaults itself as the previous
    // handler, and the first message passed on would call it without end.
    ~ModelTest() override { qInstallMessageHandler(PreviousHandler); }

    // The names of the rows below the entry named folder, as the model gives them.
    std::vector<std::string> Rows(std::string_view folder) {
        // At reports a failure and falls back to the root when the name is unknown, so a wrong
        // name fails the test but does not crash it.
        const QModelIndex parent = Model.IndexOf(&At(folder));
        EXPECT_TRUE(parent.isValid()) << folder;
        std::vector<std::string> names;
        for (int r = 0; r < Model.rowCount(parent); ++r) {
            const QModelIndex i = Model.index(r, ColumnName, parent);
            names.push_back(i.data().toString().toStdString());
            // Each row is checked in both directions: the index leads back to an entry of the
            // shown name, and its parent is the index the row was asked under.
            EXPECT_EQ(Model.EntryAt(i)->GetName(), names.back());
            EXPECT_EQ(Model.parent(i), parent);
        }
        return names;
    }
    // Asks for the rows of every folder, as a view with all folders open would.
    void OpenAll() {
        // rowCount is called for its side effect: it makes the rows of a folder. Entries without
        // children are passed over, as they have no rows to make.
        for (FreqEntry* e = &Db.Root(); e; e = FreqEntry::NextInTree(e, &Db.Root()))
            if (e->GetFirstChild()) Model.rowCount(Model.IndexOf(e));
    }

    // Built after the base class has filled Db and destroyed before Db is, so the model's
    // reference to the database holds for its whole life.
    FreqTreeModel Model{Db};
};

// One change to the fixture tree and the rows it must leave. Folder is looked up by name before
// the change, after it and after each undo and redo, so an entry of that name must exist at all
// those points.
struct ModelCase {
    const char* What;
    std::function<void(ModelTest&)> Do;
    const char* Folder;            // whose rows are compared
    std::vector<std::string> Want; // afterwards, in order
};
// GoogleTest finds this by the argument's type and prints the case's name in place of its raw
// bytes.
void PrintTo(const ModelCase& c, std::ostream* os) {
    *os << c.What;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// base beside the one ModelTest already has.
class ModelChange : public ModelTest, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(ModelChange, KeepsTheRowsSortedThroughUndoAndRedo) {
    const ModelCase& c = GetParam();
    // Made before the folders are opened, so it watches the whole test. In Warning mode a fault
    // goes to the log, where CollectModelFaults picks it up; Fatal mode would end the program at
    // the first one.
    QAbstractItemModelTester tester(&Model,
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    // The change has to meet rows that exist already: a folder not yet opened announces nothing,
    // and the tester would have little to check.
    OpenAll();
    const std::vector<std::string> before = Rows(c.Folder);
    c.Do(*this);
    EXPECT_THAT(Rows(c.Folder), ElementsAreArray(c.Want));
    // The second round undoes a step that was itself redone, so anything the first undo or redo
    // left stale in the model shows up here.
    for (int round = 0; round < 2; ++round) {
        Db.History().undo();
        EXPECT_THAT(Rows(c.Folder), ElementsAreArray(before)) << "undone";
        Db.History().redo();
        EXPECT_THAT(Rows(c.Folder), ElementsAreArray(c.Want)) << "redone";
    }
    EXPECT_THAT(ModelFaults, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    FreqTreeModel, ModelChange,
    ::testing::Values(
        ModelCase{"add",
                  [](ModelTest& t) {
                      t.Db.Add(t.At("2m"), MakeEntry("Calling", 145250000, 145250000), "New");
                  },
                  "2m",
                  {"Calling", "Repeaters", "Simplex"}},
        ModelCase{"add a folder to the top",
                  [](ModelTest& t) {
                      // The folder arrives with a channel already in it, so a whole subtree is
                      // added in one step.
                      auto folder = MakeEntry("Bank", 430 * MHz, 440 * MHz);
                      AddChild(*folder, "Inside", 435 * MHz, 435 * MHz);
                      t.Db.Add(t.Db.Root(), std::move(folder), "Import");
                  },
                  RootEntryName,
                  {"2m", "Airband", "Bank", "FM broadcast", "Marine"}},
        ModelCase{"remove",
                  [](ModelTest& t) { t.Db.Remove({&t.At("Tower")}, "Delete"); },
                  "Airband",
                  {"Approach"}},
        ModelCase{"remove a folder and a channel in it",
                  [](ModelTest& t) {
                      // R1 is inside Repeaters, so one entry of the list also goes with the other.
                      // The removal must cope with that, and a single undo must bring the folder
                      // back.
                      t.Db.Remove({&t.At("R1"), &t.At("Repeaters")}, "Delete");
                  },
                  "2m",
                  {"Simplex"}},
        ModelCase{"edit that moves the row",
                  [](ModelTest& t) {
                      // The new name sorts before Repeaters, so the row moves from second place to
                      // first while its values change.
                      EntryValues v = ValuesOf(t.At("Simplex"));
                      v.Name = "Alpha";
                      v.MinHz = v.MaxHz = 144800000;
                      t.Db.Edit(t.At("Simplex"), v, "Edit");
                  },
                  "2m",
                  {"Alpha", "Repeaters"}},
        ModelCase{"rename in place",
                  [](ModelTest& t) {
                      // Goes through setData, as an editor in a view does, and from there through
                      // the Rename callback to the database. Approach was the first row; as Zulu
                      // it comes after Tower.
                      t.Model.setData(t.Model.IndexOf(&t.At("Approach")), QStringLiteral("Zulu"),
                                      Qt::EditRole);
                  },
                  "Airband",
                  {"Tower", "Zulu"}},
        ModelCase{"move",
                  [](ModelTest& t) { t.Db.Move(t.At("Tower"), t.Db.Root(), "Move"); },
                  RootEntryName,
                  {"2m", "Airband", "FM broadcast", "Marine", "Tower"}},
        ModelCase{"move a folder",
                  [](ModelTest& t) { t.Db.Move(t.At("Repeaters"), t.Db.Root(), "Move"); },
                  "Repeaters",
                  {"R0", "R1"}},
        ModelCase{"load",
                  [](ModelTest& t) {
                      // The children of this holder become the new top level, not the holder
                      // itself. The new Airband is another entry than the one it displaces, and
                      // undo has to bring the old one back.
                      auto tree = std::make_unique<FreqEntry>();
                      AddChild(*tree, "PMR446", 446 * MHz, 446200000);
                      AddChild(*tree, "Airband", 118 * MHz, 137 * MHz);
                      t.Db.ReplaceAll(std::move(tree), "Load");
                  },
                  RootEntryName,
                  {"Airband", "PMR446"}},
        ModelCase{
            "clear", [](ModelTest& t) { t.Db.ReplaceAll(nullptr, "Clear"); }, RootEntryName, {}}),
    NamedBy<&ModelCase::What>{});

// A folder's rows are made when asked for: until then a change below it tells the views
// nothing, yet the folder shows it has children and, asked, gives rows with the change.
TEST_F(ModelTest, AFolderMakesItsRowsOnlyWhenAsked) {
    int inserted = 0;
    QObject::connect(&Model, &QAbstractItemModel::rowsInserted, [&inserted] { ++inserted; });
    const QModelIndex root = Model.index(0, 0, {});
    // Asking the root makes its four rows only; the folders below it remain without rows.
    ASSERT_EQ(Model.rowCount(root), 4);
    const QModelIndex twoMetre = Model.index(0, 0, root);
    ASSERT_EQ(twoMetre.data().toString(), "2m");
    EXPECT_TRUE(Model.hasChildren(twoMetre));
    Db.Add(At("Repeaters"), MakeEntry("R2", 145625000, 145625000), "New");
    EXPECT_EQ(inserted, 0) << "no rows are made for a folder not opened";
    // Rows opens the folder here. The rows are made with R2 among them and without a rowsInserted
    // signal, so the count is still 0 when R3 is added, and R3 alone brings it to 1.
    EXPECT_EQ(Rows("Repeaters"), (std::vector<std::string>{"R0", "R1", "R2"}));
    Db.Add(At("Repeaters"), MakeEntry("R3", 145637500, 145637500), "New");
    EXPECT_EQ(inserted, 1) << "once opened, it tells";
}

// A folder long enough to be sorted in parts gives the same order as one sort: by name as the
// language sorts it, equal names by frequency.
TEST_F(ModelTest, ALongFolderIsInTheOrderOfOneSort) {
    auto big = MakeEntry("Big", 300 * MHz, 400 * MHz);
    constexpr int Count = 30011; // parts of unequal length
    for (int c = 0; c < Count; ++c) {
        // 7919 and 9973 are primes, so n runs through all 9973 values in scattered order before it
        // repeats. 30011 is 3 × 9973 + 92, so each name comes three or four times. The largest
        // product, about 238 million, fits an int.
        const int n = (c * 7919) % 9973; // names repeat: the frequency orders those
        // The frequency rises by 1 kHz with c, so entries of equal name still differ and have one
        // right order. The last lies at 330.01 MHz, within the folder.
        big->Adopt(MakeEntry(("Ch " + std::to_string(n) + (n % 3 ? "" : " b")).c_str(),
                             300 * MHz + c * 1000, 300 * MHz + c * 1000));
    }
    FreqEntry* folder = Db.Add(Db.Root(), std::move(big), "Import");
    ASSERT_NE(folder, nullptr);
    const QModelIndex parent = Model.IndexOf(folder);
    ASSERT_EQ(Model.rowCount(parent), Count);
    // A default collator follows the default locale, so the test compares names by the language's
    // rules and not by byte values.
    QCollator collator;
    for (int r = 1; r < Count; ++r) {
        const FreqEntry* a = Model.EntryAt(Model.index(r - 1, 0, parent));
        const FreqEntry* b = Model.EntryAt(Model.index(r, 0, parent));
        const int order = collator.compare(QString::fromStdString(a->GetName()),
                                           QString::fromStdString(b->GetName()));
        // The order must be strict: a row given twice fails as well as two rows swapped. ASSERT
        // stops at the first bad pair, since one fault could otherwise be reported thousands of
        // times.
        ASSERT_TRUE(order < 0 || (order == 0 && a->GetMinFreq() < b->GetMinFreq()))
            << "row " << r << ": " << a->GetName() << " before " << b->GetName();
    }
}

TEST_F(ModelTest, AnEmptyFolderShownTellsOfItsFirstChild) {
    QAbstractItemModelTester tester(&Model,
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    FreqEntry* empty = Db.Add(Db.Root(), MakeEntry("Empty", 430 * MHz, 440 * MHz), "New");
    ASSERT_NE(empty, nullptr);
    const QModelIndex folder = Model.IndexOf(empty);
    EXPECT_FALSE(Model.hasChildren(folder));
    // Keeps the parent of every insertion announced, so the check below shows both that there was
    // exactly one and that it named the folder itself.
    std::vector<QModelIndex> parents;
    QObject::connect(&Model, &QAbstractItemModel::rowsInserted,
                     [&parents](const QModelIndex& p) { parents.push_back(p); });
    Db.Add(*empty, MakeEntry("First", 435 * MHz, 435 * MHz), "New");
    EXPECT_THAT(parents, ElementsAre(folder));
    EXPECT_TRUE(Model.hasChildren(folder));
    EXPECT_EQ(Rows("Empty"), std::vector<std::string>{"First"});
    EXPECT_THAT(ModelFaults, IsEmpty());
}

TEST_F(ModelTest, TheHuntFolderIsSortedByFrequencyAndShownAsASearch) {
    QAbstractItemModelTester tester(&Model,
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    auto hit = [](int32_t hz, const char* name) { return MakeEntry(name, hz, hz, 12500, 1); };
    // The first hit brings the folder to be made; later hits pass null since it exists. All three
    // carry pass number 1 and so form a single undo step.
    FreqEntry* folder = Db.Hunt(MakeEntry("Search", MinEntryFreq, MaxEntryFreq, BlankEntryStep),
                                hit(146 * MHz, "146MHz"), 1);
    ASSERT_NE(folder, nullptr);
    // Added while the folder has no rows yet, so it is sorted in when they are made; the 144 MHz
    // hit below is placed among rows that exist.
    Db.Hunt(nullptr, hit(99 * MHz, "99MHz"), 1);
    Rows("Search"); // opened: the next hit is placed among the rows
    Db.Hunt(nullptr, hit(144 * MHz, "144MHz"), 1);
    // By name, 99MHz would come last, after 146MHz. Only an order by frequency puts it first.
    const std::vector<std::string> byFrequency{"99MHz", "144MHz", "146MHz"};
    EXPECT_EQ(Rows("Search"), byFrequency);
    // Icons have no comparison of their own; equal cache keys mean they share the same contents.
    const qint64 searchPicture = Model.Picture(PictureSearch).cacheKey();
    auto pictureOf = [this](const FreqEntry& e) {
        return qvariant_cast<QIcon>(Model.IndexOf(&e).data(Qt::DecorationRole)).cacheKey();
    };
    EXPECT_EQ(pictureOf(*folder), searchPicture);
    EXPECT_EQ(pictureOf(At("99MHz")), Model.Picture(PictureSingle).cacheKey());
    EXPECT_EQ(pictureOf(At("2m")), Model.Picture(PictureRange).cacheKey());
    Db.History().undo();
    // One undo takes away the folder and all its hits. The pointer stays good meanwhile, because
    // the undone step keeps the entry for its redo.
    EXPECT_FALSE(Model.IndexOf(folder).isValid());
    Db.History().redo();
    EXPECT_EQ(pictureOf(*folder), searchPicture);
    EXPECT_EQ(Rows("Search"), byFrequency);
    EXPECT_THAT(ModelFaults, IsEmpty());
}

// Rows gives the expected rows for each folder named. Matches and Found cover entries that match
// by themselves, not folders shown only because of what they hold.
struct FilterCase {
    const char* What;
    const char* Text;
    int Matches;
    std::map<std::string, std::vector<std::string>> Rows; // by folder
    std::vector<std::string> Found;                       // entries marked as found
};
void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << c.What;
}

class Filter : public ModelTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(Filter, ShowsTheMatchesAndTheirFolders) {
    const FilterCase& c = GetParam();
    QAbstractItemModelTester tester(&Model,
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    // A folder shown for a match inside it is not counted: "TOWER" gives 1 although Airband is
    // shown as well.
    EXPECT_EQ(Model.SetFilter(QString::fromUtf8(c.Text)), c.Matches);
    for (const auto& [folder, rows] : c.Rows)
        EXPECT_THAT(Rows(folder), ElementsAreArray(rows)) << folder;
    std::vector<std::string> found;
    // The walk includes the root and meets a folder before its contents, so Found must be listed
    // in that order.
    for (FreqEntry* e = &Db.Root(); e; e = FreqEntry::NextInTree(e, &Db.Root()))
        if (Model.IsFound(e)) found.push_back(e->GetName());
    EXPECT_THAT(found, ElementsAreArray(c.Found));
    EXPECT_THAT(ModelFaults, IsEmpty());
}

// For "145.6", 2m (144–146 MHz) and Repeaters (145.6–145.8 MHz) match as ranges holding the
// frequency, R0 is exactly there, and R1 matches by its text, 145.6125: four in all. Simplex at
// 145.5 is left out. A text of blanks is no filter, so it shows every row yet counts no match.
INSTANTIATE_TEST_SUITE_P(
    FreqTreeModel, Filter,
    ::testing::Values(
        FilterCase{"a name in any case",
                   "TOWER",
                   1,
                   {{RootEntryName, {"Airband"}}, {"Airband", {"Tower"}}},
                   {"Tower"}},
        FilterCase{"a frequency text and the ranges holding it",
                   "145.6",
                   4,
                   {{RootEntryName, {"2m"}}, {"2m", {"Repeaters"}}, {"Repeaters", {"R0", "R1"}}},
                   {"2m", "Repeaters", "R0", "R1"}},
        FilterCase{"a frequency with its unit",
                   "156.8 MHz",
                   2,
                   {{RootEntryName, {"Marine"}}, {"Marine", {"Ch16"}}},
                   {"Marine", "Ch16"}},
        FilterCase{"nothing matches", "nowhere", 0, {{RootEntryName, {}}}, {}},
        FilterCase{"an empty text shows all",
                   "  ",
                   0,
                   {{RootEntryName, {"2m", "Airband", "FM broadcast", "Marine"}},
                    {"Repeaters", {"R0", "R1"}}},
                   {}}),
    NamedBy<&FilterCase::What>{});

// The two budgets count differently: the first counts rows the filter shows, the second all
// entries of the opened folders, hidden ones too. Folders are taken from the root down, and one
// that would pass either budget stays closed.
TEST_F(ModelTest, FoldersToOpenStayWithinTheBudget) {
    ASSERT_EQ(Model.SetFilter(QStringLiteral("145.6")), 4);
    auto names = [this](const std::vector<QModelIndex>& open) {
        std::vector<std::string> out;
        for (const QModelIndex& i : open)
            out.push_back(Model.EntryAt(i)->GetName());
        return out;
    };
    EXPECT_THAT(names(Model.FoldersToOpen(FilterShownRows, FilterSyncedItems)),
                ElementsAre(RootEntryName, "2m", "Repeaters"));
    EXPECT_THAT(names(Model.FoldersToOpen(2, FilterSyncedItems)), ElementsAre(RootEntryName, "2m"))
        << "one row each for the root and 2m, none left for Repeaters' two";
    EXPECT_THAT(names(Model.FoldersToOpen(FilterShownRows, 6)), ElementsAre(RootEntryName, "2m"))
        << "the root holds 4 entries and 2m 2: none left for Repeaters' 2";
    // Without a filter no folder is proposed for opening, however large the budgets.
    Model.SetFilter(QString());
    EXPECT_THAT(Model.FoldersToOpen(FilterShownRows, FilterSyncedItems), IsEmpty());
}

TEST_F(ModelTest, EntriesAddedWhileFilteringFollowTheFilter) {
    QAbstractItemModelTester tester(&Model,
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    ASSERT_EQ(Model.SetFilter(QStringLiteral("tower")), 1);
    ASSERT_EQ(Rows("Airband"), std::vector<std::string>{"Tower"});
    // The filter is already set, so each new entry is judged as it is added: this one gets a row
    // and a mark, Ground gets neither.
    FreqEntry* second = Db.Add(At("Airband"), MakeEntry("Tower 2", 118200000, 118200000), "New");
    Db.Add(At("Airband"), MakeEntry("Ground", 121900000, 121900000), "New");
    EXPECT_THAT(Rows("Airband"), ElementsAre("Tower", "Tower 2"));
    EXPECT_TRUE(Model.IsFound(second));
    EXPECT_FALSE(Model.IsFound(Find("Ground")));
    // A match in a folder the filter hid brings the folder with it.
    Db.Add(At("Marine"), MakeEntry("Tower at sea", 157 * MHz, 157 * MHz), "New");
    // Marine does not match "tower" itself; it appears because it now holds an entry that does.
    EXPECT_THAT(Rows(RootEntryName), ElementsAre("Airband", "Marine"));
    EXPECT_TRUE(Model.hasChildren(Model.IndexOf(&At("Marine"))));
    EXPECT_THAT(Rows("Marine"), ElementsAre("Tower at sea"));
    // Undoes only the last add. Ch16 is still in Marine but does not match, so the folder is left
    // without rows.
    Db.History().undo();
    EXPECT_THAT(Rows("Marine"), IsEmpty());
    EXPECT_THAT(ModelFaults, IsEmpty());
}

} // namespace
