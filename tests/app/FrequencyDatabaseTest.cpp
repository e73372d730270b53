// Every kind of change the database makes, undone and redone: the tree as saved must come back
// byte for byte each way.
#include "CaseName.h"
#include "DatabaseFixture.h"

#include <gmock/gmock.h>

#include <functional>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

std::unique_ptr<FreqEntry> Hit(int32_t hz, const char* name) {
    return MakeEntry(name, hz, hz, 12500, 1);
}
std::unique_ptr<FreqEntry> HuntFolderEntry() {
    return MakeEntry("Search 144MHz-146MHz NFM", MinEntryFreq, MaxEntryFreq, BlankEntryStep);
}

struct OperationCase {
    const char* What;
    std::function<bool(DatabaseTest&)> Prepare; // done before, and not undone; may be null
    std::function<bool(DatabaseTest&)> Do;      // the operation and a check of its result
    int Steps = 1;                              // the undo steps it makes
};
void PrintTo(const OperationCase& c, std::ostream* os) {
    *os << c.What;
}

class Operation : public DatabaseTest, public ::testing::WithParamInterface<OperationCase> {};

TEST_P(Operation, IsUndoneAndRedoneToTheSameBytes) {
    const OperationCase& c = GetParam();
    if (c.Prepare) {
        ASSERT_TRUE(c.Prepare(*this));
    }
    const std::string before = Saved();
    const int start = Db.History().index();
    ASSERT_TRUE(c.Do(*this));
    const std::string after = Saved();
    ASSERT_NE(after, before);
    EXPECT_EQ(Db.History().index(), start + c.Steps);
    EXPECT_EQ(Db.History().count(), start + c.Steps);
    // The count kept as the tree changes, against one made by walking it.
    EXPECT_EQ(Db.EntryCount(), Db.Root().CountBelow());
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < c.Steps; ++i)
            Db.History().undo();
        EXPECT_EQ(Saved(), before) << "undone, round " << round;
        EXPECT_EQ(Db.EntryCount(), Db.Root().CountBelow());
        for (int i = 0; i < c.Steps; ++i)
            Db.History().redo();
        EXPECT_EQ(Saved(), after) << "redone, round " << round;
        EXPECT_EQ(Db.EntryCount(), Db.Root().CountBelow());
    }
}

const OperationCase Operations[] = {
    {"add a single frequency", nullptr,
     [](DatabaseTest& t) {
         return t.Db.Add(t.At("2m"), Hit(145250000, "Calling"), "New entry") != nullptr;
     }},
    {"add replacing an equal single frequency", nullptr,
     [](DatabaseTest& t) {
         FreqEntry* added = t.Db.Add(t.At("2m"), Hit(145500000, "Simplex again"), "New entry");
         return added && !t.Find("Simplex") &&
                ChildNames(t.At("2m")) ==
                    std::vector<std::string>{"Repeaters", "Simplex again"}; // in its place
     }},
    {"remove one entry", nullptr,
     [](DatabaseTest& t) { return t.Db.Remove({&t.At("Tower")}, "Delete"); }},
    {"remove neighbours", nullptr,
     [](DatabaseTest& t) {
         return t.Db.Remove({&t.At("Tower"), &t.At("Approach")}, "Delete") &&
                !t.At("Airband").GetFirstChild();
     }},
    {"remove several, one below another", nullptr,
     [](DatabaseTest& t) {
         return t.Db.Remove({&t.At("R0"), &t.At("Repeaters"), &t.At("FM broadcast")}, "Delete") &&
                !t.Find("R1") && !t.Find("FM broadcast");
     }},
    {"edit the values", nullptr,
     [](DatabaseTest& t) {
         return t.Db
             .Edit(t.At("R1"), {"R1", 145625000, 145625000, 25 * kHz, 1 | FlagAttn}, "Edit R1")
             .isEmpty();
     }},
    {"rename", nullptr,
     [](DatabaseTest& t) {
         EntryValues v = ValuesOf(t.At("Simplex"));
         v.Name = "Calling";
         return t.Db.Edit(t.At("Simplex"), v, "Rename").isEmpty() && t.Find("Calling");
     }},
    {"move a channel to the top", nullptr,
     [](DatabaseTest& t) {
         return t.Db.Move(t.At("Tower"), t.Db.Root(), "Move Tower") &&
                t.At("Tower").GetParent() == &t.Db.Root();
     }},
    {"move into a folder that does not take it goes to that folder's parent", nullptr,
     [](DatabaseTest& t) {
         return t.Db.Move(t.At("R1"), t.At("Simplex"), "Move R1") &&
                t.At("R1").GetParent() == &t.At("2m") &&
                ChildNames(t.At("2m")) ==
                    std::vector<std::string>{"Repeaters", "Simplex", "R1"};
     }},
    {"move a folder with its channels", nullptr,
     [](DatabaseTest& t) {
         return t.Db.Move(t.At("Repeaters"), t.Db.Root(), "Move Repeaters") &&
                t.At("R1").GetParent() == &t.At("Repeaters");
     }},
    {"cut", nullptr,
     [](DatabaseTest& t) {
         FreqEntry& rep = t.At("Repeaters");
         return t.Db.Cut(rep) && t.Db.Clip() == &rep && !t.Db.InTree(&rep);
     }},
    {"paste", [](DatabaseTest& t) { return t.Db.Cut(t.At("Repeaters")); },
     [](DatabaseTest& t) {
         const FreqEntry* pasted = t.Db.Paste(t.At("FM broadcast"));
         return pasted && pasted->GetParent() == &t.Db.Root() && !t.Db.Clip();
     }},
    {"load", nullptr,
     [](DatabaseTest& t) {
         auto tree = std::make_unique<FreqEntry>();
         FreqEntry* pmr = AddChild(*tree, "PMR446", 446 * MHz, 446200000, 12500, 1);
         AddChild(*pmr, "PMR 1", 446006250, 446006250, 12500, 1);
         t.Db.ReplaceAll(std::move(tree), "Load other.frq");
         return ChildNames(t.Db.Root()) == std::vector<std::string>{"PMR446"};
     }},
    {"clear", nullptr,
     [](DatabaseTest& t) {
         t.Db.ReplaceAll(nullptr, "Clear");
         return !t.Db.Root().GetFirstChild();
     }},
    {"hunt several hits in one pass", nullptr,
     [](DatabaseTest& t) {
         FreqEntry* folder = t.Db.Hunt(HuntFolderEntry(), Hit(145 * MHz, "NFM 145MHz"), 1);
         return folder && t.Db.Hunt(nullptr, Hit(144 * MHz, "NFM 144MHz"), 1) == folder &&
                t.Db.Hunt(nullptr, Hit(145 * MHz, "NFM 145MHz again"), 1) == folder &&
                ChildNames(*folder) == std::vector<std::string>{"NFM 145MHz again", "NFM 144MHz"};
     }},
    {"hunt in two passes", nullptr,
     [](DatabaseTest& t) {
         FreqEntry* folder = t.Db.Hunt(HuntFolderEntry(), Hit(145 * MHz, "NFM 145MHz"), 1);
         return folder && t.Db.Hunt(nullptr, Hit(144 * MHz, "NFM 144MHz"), 1) == folder &&
                t.Db.Hunt(nullptr, Hit(145 * MHz, "NFM 145MHz pass 2"), 2) == folder &&
                t.Db.Hunt(nullptr, Hit(146 * MHz, "NFM 146MHz"), 2) == folder;
     },
     2},
    {"import a folder with its entries", nullptr,
     [](DatabaseTest& t) {
         auto folder = MakeEntry("CHIRP import", 144 * MHz, 146 * MHz, 12500, 1);
         for (int i = 0; i < 3; ++i)
             AddChild(*folder, Numbered("Memory ", i), 145 * MHz + i * 12500, 145 * MHz + i * 12500,
                      12500, 1);
         const FreqEntry* added = t.Db.Add(t.At("2m"), std::move(folder), "Import CHIRP file");
         return added && added->CountBelow() == 3;
     }},
};

INSTANTIATE_TEST_SUITE_P(FrequencyDatabase, Operation, ::testing::ValuesIn(Operations),
                         NamedBy<&OperationCase::What>{});

struct RefusalCase {
    const char* What;
    std::function<bool(DatabaseTest&)> Refused; // the operation, true when it refused
};
void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.What;
}

class Refusal : public DatabaseTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusal, ChangesNothingAndMakesNoStep) {
    const std::string before = Saved();
    EXPECT_TRUE(GetParam().Refused(*this));
    EXPECT_EQ(Saved(), before);
    EXPECT_EQ(Db.History().count(), 0);
    EXPECT_FALSE(Db.IsModified());
    EXPECT_EQ(Db.EntryCount(), Db.Root().CountBelow());
}

const RefusalCase Refusals[] = {
    {"add outside the folder's range",
     [](DatabaseTest& t) { return !t.Db.Add(t.At("2m"), Hit(150 * MHz, "Out"), "New entry"); }},
    {"add under a single frequency",
     [](DatabaseTest& t) { return !t.Db.Add(t.At("Simplex"), Hit(145500000, "In"), "New entry"); }},
    {"add under an entry out of the tree",
     [](DatabaseTest& t) {
         auto loose = MakeEntry("Loose", 144 * MHz, 146 * MHz);
         return !t.Db.Add(*loose, Hit(145 * MHz, "In"), "New entry");
     }},
    {"remove the root", [](DatabaseTest& t) { return !t.Db.Remove({&t.Db.Root()}, "Delete"); }},
    {"remove nothing", [](DatabaseTest& t) { return !t.Db.Remove({}, "Delete"); }},
    {"move into its own folder below it",
     [](DatabaseTest& t) { return !t.Db.Move(t.At("2m"), t.At("Repeaters"), "Move"); }},
    {"move where neither the target nor its folder takes it",
     [](DatabaseTest& t) { return !t.Db.Move(t.At("FM broadcast"), t.At("Tower"), "Move"); }},
    {"move a channel where it already is",
     [](DatabaseTest& t) { return !t.Db.Move(t.At("R0"), t.At("R1"), "Move"); }},
    {"move the root", [](DatabaseTest& t) { return !t.Db.Move(t.Db.Root(), t.At("2m"), "Move"); }},
    {"cut the root", [](DatabaseTest& t) { return !t.Db.Cut(t.Db.Root()); }},
    {"paste with nothing cut", [](DatabaseTest& t) { return !t.Db.Paste(t.Db.Root()); }},
    {"edit an entry no longer in the tree",
     [](DatabaseTest& t) {
         auto loose = MakeEntry("Loose", 145 * MHz, 145 * MHz);
         return t.Db.Edit(*loose, ValuesOf(*loose), "Edit") ==
                QStringLiteral("The entry is no longer in the tree");
     }},
};

INSTANTIATE_TEST_SUITE_P(FrequencyDatabase, Refusal, ::testing::ValuesIn(Refusals),
                         NamedBy<&RefusalCase::What>{});

TEST_F(DatabaseTest, DeleteOfAFolderOfFiftyIsUndoneWithEveryEntryInItsPlace) {
    std::unique_ptr<FreqEntry> tree = FixtureTree();
    auto made = MakeEntry("Bank", 430 * MHz, 440 * MHz, 12500, 1);
    FreqEntry* bank = made.get();
    std::vector<std::string> names;
    for (int i = 0; i < 50; ++i) {
        // Not in frequency order: the order kept is the file's, not a sorted one.
        const int32_t hz = 430 * MHz + ((i * 17) % 50) * 12500;
        names.push_back(Numbered("Channel ", i));
        ASSERT_NE(AddChild(*bank, names.back(), hz, hz, 12500, 1), nullptr);
    }
    // Between two folders: it must come back there, not at the end.
    ASSERT_EQ(tree->Insert(made.release(), tree->GetChild(3)), 1);
    Db.Start(std::move(tree), false);
    const std::string before = Saved();

    ASSERT_TRUE(Db.Remove({bank}, "Delete"));
    EXPECT_EQ(Find("Bank"), nullptr);
    EXPECT_EQ(Find("Channel 7"), nullptr);
    EXPECT_EQ(Db.Root().CountBelow(), 11u);
    EXPECT_EQ(Db.History().undoText(), "Delete");
    Db.History().undo();
    EXPECT_EQ(Find("Bank"), bank);
    EXPECT_EQ(bank->GetParent(), &Db.Root());
    EXPECT_THAT(ChildNames(Db.Root()),
                ElementsAre("Airband", "2m", "Marine", "Bank", "FM broadcast"));
    EXPECT_THAT(ChildNames(*bank), ElementsAreArray(names));
    EXPECT_EQ(Saved(), before);
}

} // namespace
