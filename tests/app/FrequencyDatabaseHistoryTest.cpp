// The undo history: the modified state it decides, its bounds, the entries its steps hold and
// when they are freed, the steps of a search, and the edits the database refuses.
#include "CaseName.h"
#include "DatabaseFixture.h"
#include "FreqText.h"

#include <QCoreApplication>

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// The modified state depends on where the undo stack stands relative to the saved step, not on
// whether something was ever changed.
TEST_F(DatabaseTest, IsModifiedFollowsTheStackAndTheSavedStep) {
    std::vector<bool> told;
    QObject::connect(&Db, &FrequencyDatabase::ModifiedChanged,
                     [&told](bool modified) { told.push_back(modified); });
    QUndoStack& h = Db.History();
    EXPECT_FALSE(Db.IsModified());
    ASSERT_TRUE(AddChannel(1));
    EXPECT_TRUE(Db.IsModified());
    h.undo();
    EXPECT_FALSE(Db.IsModified()) << "back where it was read";
    h.redo();
    EXPECT_TRUE(Db.IsModified());
    // From here on the saved position is after the first step, so undoing that step leads away
    // from the saved tree, where before it led back to it.
    Db.MarkSaved();
    EXPECT_FALSE(Db.IsModified());
    ASSERT_TRUE(AddChannel(2));
    h.undo();
    EXPECT_FALSE(Db.IsModified()) << "undone to what was saved";
    h.undo();
    EXPECT_TRUE(Db.IsModified()) << "undone past what was saved";
    h.redo();
    EXPECT_FALSE(Db.IsModified());
    // The signal comes only when the state flips: add, undo, redo, save, add, undo, undo, redo
    // give the eight values in turn. A repeated value would mean it was sent without a change.
    EXPECT_THAT(told, ElementsAre(true, false, true, false, true, false, true, false));
}

TEST_F(DatabaseTest, StartTellsWhetherTheReadingChangedSomething) {
    ASSERT_TRUE(AddChannel(1));
    // The second argument says that reading altered the tree, so it counts as modified with an
    // empty history. The fixture itself starts with false.
    Db.Start(FixtureTree(), true);
    EXPECT_EQ(Db.History().count(), 0) << "a start is no step and leaves none";
    EXPECT_TRUE(Db.IsModified());
    Db.MarkSaved();
    EXPECT_FALSE(Db.IsModified());
}

TEST_F(DatabaseTest, UndoLimitDropsTheFirstStep) {
    // Runs to MaxUndoSteps inclusive, which makes one step more than the history keeps. Each n has
    // its own frequency, so no channel takes the place of another.
    for (int n = 0; n <= MaxUndoSteps; ++n)
        ASSERT_TRUE(AddChannel(n)) << n;
    EXPECT_EQ(Db.History().count(), MaxUndoSteps);
    while (Db.History().canUndo())
        Db.History().undo();
    EXPECT_NE(Find("Ch 0"), nullptr) << "its step was dropped: it can no longer be undone";
    // Ch 1 belongs to the oldest step still kept, so the undo loop reaches it and takes it out
    // again.
    EXPECT_EQ(Find("Ch 1"), nullptr);
    EXPECT_EQ(Find(Numbered("Ch ", MaxUndoSteps)), nullptr);
}

// Saved before the first step: once that step is dropped, no undo reaches the saved tree.
TEST_F(DatabaseTest, NeverCleanAgainOnceTheSavedStateIsDropped) {
    // The saved position is the very bottom of the history, before Ch 0.
    Db.MarkSaved();
    for (int n = 0; n <= MaxUndoSteps; ++n)
        ASSERT_TRUE(AddChannel(n));
    while (Db.History().canUndo())
        Db.History().undo();
    // With the first step gone, undoing everything still leaves Ch 0 in the tree, which the saved
    // tree did not have.
    EXPECT_TRUE(Db.IsModified());
}

// Saved after the first step: dropping that step leaves the saved tree in reach.
TEST_F(DatabaseTest, StaysCleanWhereTheSavedStateIsStillInReach) {
    ASSERT_TRUE(AddChannel(0));
    // Saved with Ch 0 in place. The MaxUndoSteps adds that follow push out only the step of Ch 0,
    // so the lowest point undo can reach is exactly this tree.
    Db.MarkSaved();
    for (int n = 1; n <= MaxUndoSteps; ++n)
        ASSERT_TRUE(AddChannel(n));
    while (Db.History().canUndo())
        Db.History().undo();
    EXPECT_FALSE(Db.IsModified());
}

// The entry bound, made small (the program's is 2,000,000 entries): a step that makes the
// steps hold more than it drops all steps before it, but stays undoable itself.
class SmallEntryBound : public DatabaseTest {
public:
    SmallEntryBound() : DatabaseTest(10) {}
};

TEST_F(SmallEntryBound, AStepPastTheBoundDropsTheOlderSteps) {
    ASSERT_TRUE(AddChannel(1));
    ASSERT_TRUE(Db.Remove({&At("Airband")}, "Delete")); // 3 entries held
    EXPECT_EQ(Db.History().count(), 2) << "within the bound";
    // The bytes the writer produces stand for the whole tree, so one comparison after the undo
    // covers every entry, its values and the order.
    const std::string before = Saved();
    // The fixture's 11 entries plus Ch 1, less the 3 of Airband, leave 9, and with their holder
    // 10. Together with the 3 held by the Delete that is 13, past the bound of 10, so both older
    // steps go.
    Db.ReplaceAll(nullptr, "Clear"); // 10 more: the 9 below the root and their holder
    EXPECT_EQ(Db.History().count(), 1);
    EXPECT_EQ(Db.History().undoText(), "Clear");
    Db.History().undo();
    EXPECT_EQ(Saved(), before);
    EXPECT_FALSE(Db.History().canUndo());
    // The Delete was among the dropped steps, so Airband cannot come back by undo.
    EXPECT_EQ(Find("Airband"), nullptr);
    EXPECT_TRUE(Db.IsModified()) << "what was read is out of reach";
}

// An entry that counts its destruction.
class Watched : public FreqEntry {
public:
    // The counter is kept by reference and must outlive the entry. That is why the tests declare
    // it outside the block that holds the database.
    explicit Watched(int& gone) : Gone(gone) {}
    ~Watched() override { ++Gone; }

private:
    int& Gone;
};

// Returned as a plain FreqEntry, as the database takes it. The virtual destructor makes sure the
// count still rises when it is deleted through that type.
std::unique_ptr<FreqEntry> WatchedChannel(int& gone, int32_t hz) {
    auto e = std::make_unique<Watched>(gone);
    e->Store("Watched", hz, hz, 12500, 1);
    return e;
}

// Each case ends with the database destroyed: the watched entry must have gone exactly once
// (ASan and LSan tell a use after it was freed, or a leak).
TEST_F(DatabaseTest, ARemovedEntryIsFreedWhenTheLastStepReferringToItIsDropped) {
    // The count is read again after the database is gone, so a second deletion or a missing one
    // shows in either place.
    int gone = 0;
    {
        FrequencyDatabase db;
        FreqEntry* w = db.Add(db.Root(), WatchedChannel(gone, 145 * MHz), "New entry");
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(db.Remove({w}, "Delete"));
        // The Add and the Delete are two steps, and MaxUndoSteps - 1 more make one too many. Only
        // the Add of the watched entry falls out; the Delete is now the oldest step and still owns
        // the entry.
        for (int n = 0; n < MaxUndoSteps - 1; ++n)
            db.Add(db.Root(), MakeEntry("Ch", 144 * MHz + n, 144 * MHz + n), "New entry");
        EXPECT_EQ(gone, 0) << "the Delete can still be undone";
        db.Add(db.Root(), MakeEntry("Ch", 146 * MHz, 146 * MHz), "New entry");
        EXPECT_EQ(gone, 1) << "its step was dropped";
        // The remaining steps are undone with the entry already freed, which would reveal a step
        // that still refers to it.
        while (db.History().canUndo())
            db.History().undo();
    }
    EXPECT_EQ(gone, 1);
}

TEST_F(DatabaseTest, AnUndoneAddIsFreedWhenANewStepReplacesItsRedo) {
    int gone = 0;
    {
        FrequencyDatabase db;
        ASSERT_NE(db.Add(db.Root(), WatchedChannel(gone, 145 * MHz), "New entry"), nullptr);
        // After the undo the entry is out of the tree, and the step waiting to be redone is its
        // only owner.
        db.History().undo();
        EXPECT_EQ(gone, 0) << "it can be redone";
        // A new step discards everything that could be redone, and the watched entry goes with it.
        db.Add(db.Root(), MakeEntry("Other", 146 * MHz, 146 * MHz), "New entry");
        EXPECT_EQ(gone, 1);
    }
    EXPECT_EQ(gone, 1);
}

TEST_F(DatabaseTest, ACutEntryOutlivesItsStepUntilPastedAndItsPasteDropped) {
    int gone = 0;
    {
        FrequencyDatabase db;
        FreqEntry* w = db.Add(db.Root(), WatchedChannel(gone, 145 * MHz), "New entry");
        ASSERT_TRUE(db.Cut(*w));
        // These adds push out both the step that added the entry and the one that cut it, so the
        // clipboard alone keeps it alive.
        for (int n = 0; n < MaxUndoSteps; ++n)
            db.Add(db.Root(), MakeEntry("Ch", 144 * MHz + n, 144 * MHz + n), "New entry");
        EXPECT_EQ(gone, 0) << "still on the clipboard";
        EXPECT_EQ(db.Clip(), w);
        // Paste puts back the very entry that was cut, not a copy, so the pointer must be the
        // same.
        ASSERT_EQ(db.Paste(db.Root()), w);
        db.History().undo(); // the paste: out of the tree again, and off the clipboard
        EXPECT_EQ(db.Clip(), nullptr);
        EXPECT_EQ(gone, 0);
        // The undone paste was the last thing holding the entry; this step removes its redo.
        db.Add(db.Root(), MakeEntry("Other", 146 * MHz, 146 * MHz), "New entry");
        EXPECT_EQ(gone, 1);
    }
    EXPECT_EQ(gone, 1);
}

TEST_F(DatabaseTest, ReplacedAndClearedEntriesAreFreedWithTheirSteps) {
    int replaced = 0, cleared = 0;
    {
        FrequencyDatabase db;
        db.Add(db.Root(), WatchedChannel(replaced, 145 * MHz), "New entry");
        // A channel at the same single frequency takes the place of the watched one, and the step
        // of this add keeps the replaced entry for its undo.
        db.Add(db.Root(), MakeEntry("Same", 145 * MHz, 145 * MHz), "New entry");
        db.Add(db.Root(), WatchedChannel(cleared, 146 * MHz), "New entry");
        db.ReplaceAll(nullptr, "Clear");
        // Four steps exist so far, and MaxUndoSteps - 3 more exceed the limit by one, so only the
        // first add is dropped. The next add drops the step that did the replacing.
        for (int n = 0; n < MaxUndoSteps - 3; ++n)
            db.Add(db.Root(), MakeEntry("Ch", 144 * MHz + n, 144 * MHz + n), "New entry");
        EXPECT_EQ(replaced, 0);
        db.Add(db.Root(), MakeEntry("Ch", 147 * MHz, 147 * MHz), "New entry");
        EXPECT_EQ(replaced, 1) << "the step that replaced it was dropped";
        EXPECT_EQ(cleared, 0);
        // Two more steps are needed to reach the other entry: the first pushes out the add that
        // brought it, the second the Clear that took it away and holds it.
        db.Add(db.Root(), MakeEntry("Ch", 148 * MHz, 148 * MHz), "New entry");
        db.Add(db.Root(), MakeEntry("Ch", 149 * MHz, 149 * MHz), "New entry");
        EXPECT_EQ(cleared, 1) << "the Clear was dropped";
    }
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(cleared, 1);
}

// A large subtree is freed a slice at a time between events, the last entry too.
TEST_F(DatabaseTest, ALargeDroppedSubtreeIsFreedBetweenEvents) {
    int gone = 0;
    {
        FrequencyDatabase db;
        // The folder spans the full range an entry may have, so the 30000 channels, 10 Hz apart
        // from 144 MHz, and the watched one at 150 MHz all fit.
        auto bank = MakeEntry("Bank", MinEntryFreq, MaxEntryFreq);
        constexpr int Channels = 30000;
        for (int n = 0; n < Channels; ++n)
            AddChild(*bank, "Channel", 144 * MHz + n * 10, 144 * MHz + n * 10);
        bank->Adopt(WatchedChannel(gone, 150 * MHz)); // the last to be freed
        FreqEntry* folder = db.Add(db.Root(), std::move(bank), "Import");
        ASSERT_NE(folder, nullptr);
        ASSERT_TRUE(db.Remove({folder}, "Delete"));
        // Enough steps to push out both the Import and the Delete, after which nothing in the
        // history holds the bank.
        for (int n = 0; n < MaxUndoSteps; ++n)
            db.Add(db.Root(), MakeEntry("Ch", 144 * MHz + n, 144 * MHz + n), "New entry");
        EXPECT_EQ(gone, 0) << "more than one slice: the rest waits for the event loop";
        // The turns are bounded so that a release that never finishes fails the test instead of
        // hanging it. The loop ends as soon as the entry is gone.
        for (int turn = 0; turn < 100 && gone == 0; ++turn)
            QCoreApplication::processEvents();
        EXPECT_EQ(gone, 1);
    }
    EXPECT_EQ(gone, 1);
}

// An undone cut is back in the tree and on no clipboard; done again, it is on it again.
TEST_F(DatabaseTest, TheClipFollowsTheCutsUndoAndRedo) {
    // The reference stays good through cut, undo and redo because the same entry is moved about
    // and never copied.
    FreqEntry& rep = At("Repeaters");
    ASSERT_TRUE(Db.Cut(rep));
    EXPECT_EQ(Db.Clip(), &rep);
    Db.History().undo();
    EXPECT_EQ(Db.Clip(), nullptr);
    EXPECT_EQ(rep.GetParent(), &At("2m"));
    EXPECT_EQ(Db.Paste(Db.Root()), nullptr);
    // The undone cut is still there to be redone. Had the failed paste made a step, the index
    // would be 1 and the redo below would have nothing to do.
    EXPECT_EQ(Db.History().index(), 0) << "no paste step";
    Db.History().redo();
    EXPECT_EQ(Db.Clip(), &rep);
    EXPECT_EQ(Db.Paste(Db.Root()), &rep);
    EXPECT_EQ(rep.GetParent(), &Db.Root());
}

// The number given with each hit is the pass. Hits with the same number join one undo step, and a
// new number starts the next.
TEST_F(DatabaseTest, HitsOfAPassAreOneStepAndTheNextPassAnother) {
    auto hit = [](int32_t hz) { return MakeEntry(FreqToText(hz), hz, hz, 12500, 1); };
    FreqEntry* folder =
        Db.Hunt(MakeEntry("Search", MinEntryFreq, MaxEntryFreq, BlankEntryStep), hit(145 * MHz), 1);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(Db.HuntFolder(), folder);
    EXPECT_EQ(Db.Hunt(nullptr, hit(144 * MHz), 1), folder);
    EXPECT_EQ(Db.Hunt(nullptr, hit(146 * MHz), 2), folder);
    EXPECT_EQ(Db.Hunt(nullptr, hit(145 * MHz), 2), folder) << "replaces the first pass's hit";
    EXPECT_EQ(Db.History().count(), 2);
    // Four hits but three entries: 145 and 144 MHz from pass 1, 146 MHz from pass 2, and the
    // second 145 MHz in place of the first.
    EXPECT_EQ(folder->CountBelow(), 3u);

    Db.History().undo();
    EXPECT_THAT(ChildNames(*folder), ElementsAre("145MHz", "144MHz"));
    Db.History().undo();
    // The first step made the folder as well as its hits, so undoing it takes the folder out too.
    EXPECT_FALSE(Db.InTree(folder));
    EXPECT_EQ(Db.HuntFolder(), nullptr);
    Db.History().redo();
    Db.History().redo();
    // The hit that replaced 145MHz sits where the old one was, at the front, and not at the end
    // after 146MHz.
    EXPECT_THAT(ChildNames(*folder), ElementsAre("145MHz", "144MHz", "146MHz"));
    // Back in the tree, it is again the folder the hits go to: no second one is made.
    EXPECT_EQ(Db.HuntFolder(), folder);
    // A new folder is offered but the existing one is returned, and the hit goes into that.
    EXPECT_EQ(Db.Hunt(MakeEntry("Search again", MinEntryFreq, MaxEntryFreq), hit(147 * MHz), 2),
              folder);
    // The fixture has 11 entries; the search adds its folder and the hits at 144, 145, 146 and 147
    // MHz.
    EXPECT_EQ(Db.Root().CountBelow(), 11u + 5u);
    // So too when a Clear is undone.
    Db.ReplaceAll(nullptr, "Clear");
    EXPECT_EQ(Db.HuntFolder(), nullptr);
    Db.History().undo();
    EXPECT_EQ(Db.HuntFolder(), folder);
}

// A station heard over several steps: its hit replaces the folder's hits on those steps (the
// same station, heard at another step before), and leaves the rest; the same hit again
// changes nothing and makes no step.
TEST_F(DatabaseTest, AStationsHitReplacesTheHitsOnItsSteps) {
    auto hit = [](int32_t hz, const char* name) { return MakeEntry(name, hz, hz, 12500, 1); };
    FreqEntry* folder = Db.Hunt(MakeEntry("Search", MinEntryFreq, MaxEntryFreq, BlankEntryStep),
                                hit(145000000, "below"), 1);
    ASSERT_NE(folder, nullptr);
    // Five hits 12.5 kHz apart, all in pass 1 and so all in one step with the folder.
    for (const auto& [hz, name] : {std::pair{145012500, "edge"}, {145025000, "old peak"},
                                   {145037500, "edge too"}, {145050000, "above"}})
        ASSERT_EQ(Db.Hunt(nullptr, hit(hz, name), 1), folder);
    ASSERT_EQ(Db.History().count(), 1);

    // The last two arguments are the steps the station was heard on, both ends included. Edge, old
    // peak and edge too lie on 145.0125 to 145.0375 MHz and give way to one hit; below and above
    // are one step outside and stay.
    EXPECT_EQ(Db.Hunt(nullptr, hit(145025000, "peak"), 2, 145012500, 145037500), folder);
    EXPECT_THAT(ChildNames(*folder), ElementsAre("below", "peak", "above"));
    EXPECT_EQ(Db.History().count(), 2);
    // The generation would show even a change that left the number of steps alone.
    const uint64_t changes = Db.Generation();
    EXPECT_EQ(Db.Hunt(nullptr, hit(145025000, "peak"), 3, 145012500, 145037500), folder);
    EXPECT_EQ(Db.Generation(), changes) << "the same hit again";
    EXPECT_EQ(Db.History().count(), 2);
    // A hit off the steps it covers still replaces the one at its own frequency.
    EXPECT_EQ(Db.Hunt(nullptr, hit(145000000, "below again"), 3, 145100000, 145200000), folder);
    EXPECT_THAT(ChildNames(*folder), ElementsAre("below again", "peak", "above"));
    // Two undos, for passes 3 and 2, must bring back all the replaced hits, each in its old place.
    Db.History().undo();
    Db.History().undo();
    EXPECT_THAT(ChildNames(*folder), ElementsAre("below", "edge", "old peak", "edge too", "above"));
    // Replacing and undoing change how many entries there are, so the database's own number is
    // compared with a count of the tree.
    EXPECT_EQ(Db.EntryCount(), Db.Root().CountBelow());
}

// Each search hunted has its folder; named again, a search finds its folder while that is in
// the tree (back in it after an undo too), and each shows as a hunt folder until edited.
TEST_F(DatabaseTest, EachSearchHuntsIntoItsOwnFolder) {
    auto hit = [](int32_t hz) { return MakeEntry(FreqToText(hz), hz, hz, 12500, 1); };
    auto folderFor = [](const char* name) {
        return MakeEntry(name, MinEntryFreq, MaxEntryFreq, BlankEntryStep);
    };
    // A search is known by this text and not by the name of its folder: "2m NFM" hunts into a
    // folder named "2m". Until its first hit it has no folder.
    Db.HuntFor("2m NFM");
    EXPECT_EQ(Db.HuntFolder(), nullptr);
    FreqEntry* twoMetre = Db.Hunt(folderFor("2m"), hit(145 * MHz), 1);
    ASSERT_NE(twoMetre, nullptr);
    Db.HuntFor("70cm NFM");
    EXPECT_EQ(Db.HuntFolder(), nullptr);
    FreqEntry* seventy = Db.Hunt(folderFor("70cm"), hit(433 * MHz), 1);
    ASSERT_NE(seventy, nullptr);
    EXPECT_NE(seventy, twoMetre);
    Db.HuntFor("2m NFM");
    EXPECT_EQ(Db.HuntFolder(), twoMetre);
    // The search already has its folder, so the one offered here is not put into the tree.
    EXPECT_EQ(Db.Hunt(folderFor("2m, a second"), hit(146 * MHz), 1), twoMetre);
    EXPECT_THAT(ChildNames(*twoMetre), ElementsAre("145MHz", "146MHz"));
    EXPECT_TRUE(Db.IsMarkedHuntFolder(twoMetre));
    EXPECT_TRUE(Db.IsMarkedHuntFolder(seventy));

    ASSERT_TRUE(Db.Cut(*seventy));
    EXPECT_FALSE(Db.IsHuntFolder(seventy));
    // Being on the clipboard is not being in the tree, so the search has no folder for now. It
    // stays the current search, which is why the undos below give its folder again.
    Db.HuntFor("70cm NFM");
    EXPECT_EQ(Db.HuntFolder(), nullptr);
    Db.History().undo(); // the cut
    EXPECT_EQ(Db.HuntFolder(), seventy);
    Db.ReplaceAll(nullptr, "Clear");
    EXPECT_FALSE(Db.IsHuntFolder(twoMetre));
    EXPECT_FALSE(Db.IsHuntFolder(seventy));
    Db.History().undo();
    EXPECT_EQ(Db.HuntFolder(), seventy);
    Db.HuntFor("2m NFM");
    EXPECT_EQ(Db.HuntFolder(), twoMetre);

    // Only the name is changed, and that is enough to lose the mark. The mark and the link to the
    // search are separate: hits of the next pass still land in the renamed folder.
    EntryValues v = ValuesOf(*twoMetre);
    v.Name = "My 2m hits";
    ASSERT_EQ(Db.Edit(*twoMetre, v, QStringLiteral("Rename")), QString());
    EXPECT_FALSE(Db.IsMarkedHuntFolder(twoMetre)) << "edited: a folder as any other";
    EXPECT_TRUE(Db.IsMarkedHuntFolder(seventy));
    EXPECT_EQ(Db.Hunt(nullptr, hit(147 * MHz), 2), twoMetre) << "still the search's folder";
}

// An edit the database must turn down: the entry, the range asked for, and the exact words of the
// answer.
struct RefusedEdit {
    const char* What;
    const char* Entry;
    int32_t MinHz, MaxHz;
    const char* Why;
};
void PrintTo(const RefusedEdit& c, std::ostream* os) {
    *os << c.What;
}

class EditRefusal : public DatabaseTest, public ::testing::WithParamInterface<RefusedEdit> {};

TEST_P(EditRefusal, SaysWhyAndChangesNothing) {
    const RefusedEdit& c = GetParam();
    FreqEntry& e = At(c.Entry);
    // Taken before the edit, together with the saved bytes, so both the entry and the rest of the
    // tree can be compared afterwards.
    const EntryValues was = ValuesOf(e);
    const std::string before = Saved();
    int changed = 0;
    QObject::connect(&Db, &FrequencyDatabase::EntryChanged, [&changed] { ++changed; });
    EntryValues v = was;
    // The new name would be acceptable by itself. If the edit were stored in part before the range
    // was refused, the name would give it away.
    v.Name = "Edited";
    v.MinHz = c.MinHz;
    v.MaxHz = c.MaxHz;
    // Edit returns the reason as text; an empty text means it was accepted.
    EXPECT_EQ(Db.Edit(e, v, "Edit").toStdString(), c.Why);
    EXPECT_EQ(ValuesOf(e), was);
    EXPECT_EQ(Saved(), before);
    EXPECT_EQ(Db.History().count(), 0);
    EXPECT_FALSE(Db.IsModified());
    EXPECT_EQ(changed, 0);
}

// The refused ranges lie wholly outside the folder, such as 147–148 MHz in 2m's 144–146. One that
// overlaps the folder is accepted and cut to fit, as the next test shows.
INSTANTIATE_TEST_SUITE_P(
    FrequencyDatabase, EditRefusal,
    ::testing::Values(RefusedEdit{"a channel outside its folder", "R0", 150 * MHz, 150 * MHz,
                                  "150 MHz is outside the folder's range 145.6–145.8 MHz"},
                      RefusedEdit{"a range outside its folder", "Repeaters", 147 * MHz, 148 * MHz,
                                  "147–148 MHz is outside the folder's range 144–146 MHz"},
                      RefusedEdit{"a folder made a single frequency", "Marine", 156800000,
                                  156800000,
                                  "A folder that holds entries cannot be a single frequency"},
                      RefusedEdit{"an equal single frequency already there", "R1", 145600000,
                                  145600000, "145.6 MHz is already in Repeaters as «R0»"},
                      RefusedEdit{"an inverted range", "Airband", 137 * MHz, 118 * MHz,
                                  "137–118 MHz is no range: From lies above To"}),
    NamedBy<&RefusedEdit::What>{});

// What the tree's Set stores otherwise than asked is said, with why; what it stores as asked
// needs no word.
TEST_F(DatabaseTest, AnEditStoredOtherwiseThanAskedSaysWhat) {
    // A range is first held within its folder, so 143 MHz in 2m becomes 144 MHz, and then kept
    // wide enough for its contents. Repeaters asked to be 145.61 MHz alone becomes 145.6–145.6125
    // MHz because of R0 and R1. A step out of bounds becomes the parent folder's: 12.5 kHz for R0,
    // the root's for Airband.
    const struct {
        const char* Entry;
        int32_t MinHz, MaxHz, StepHz;
        int32_t StoredMinHz, StoredMaxHz, StoredStepHz;
        const char* Said;
    } cases[] = {
        {"Repeaters", 145500000, 145900000, 12500, 145500000, 145900000, 12500, ""},
        {"Repeaters", 143 * MHz, 145800000, 12500, 144 * MHz, 145800000, 12500,
         "From 143 MHz lies outside the folder's range 144–146 MHz: it is 144 MHz"},
        {"Repeaters", 145600000, 150 * MHz, 12500, 145600000, 146 * MHz, 12500,
         "To 150 MHz lies outside the folder's range 144–146 MHz: it is 146 MHz"},
        {"Repeaters", 145610000, 145610000, 12500, 145600000, 145612500, 12500,
         "From 145.61 MHz would leave out entries it holds: it is 145.6 MHz; "
         "To 145.61 MHz would leave out entries it holds: it is 145.6125 MHz"},
        {"R0", 145650000, 145650000, 200 * kHz, 145650000, 145650000, 12500,
         "A step of 200kHz is outside 50Hz–100kHz: it is the folder's 12.5kHz"},
        {"Airband", 120 * MHz, 137 * MHz, 10, 118100000, 137 * MHz, BlankEntryStep,
         "From 120 MHz would leave out entries it holds: it is 118.1 MHz; "
         "A step of 10Hz is outside 50Hz–100kHz: it is the folder's 49.975kHz"},
    };
    for (const auto& c : cases) {
        FreqEntry& e = At(c.Entry);
        EntryValues v = ValuesOf(e);
        v.MinHz = c.MinHz;
        v.MaxHz = c.MaxHz;
        v.StepHz = c.StepHz;
        SCOPED_TRACE(c.Said);
        ASSERT_EQ(Db.Edit(e, v, "Edit"), QString());
        EXPECT_EQ(e.GetMinFreq(), c.StoredMinHz);
        EXPECT_EQ(e.GetMaxFreq(), c.StoredMaxHz);
        EXPECT_EQ(e.GetStep(), c.StoredStepHz);
        // Compares what was asked with what the entry holds now, so it has to come before the
        // undo.
        EXPECT_EQ(WhatSetChanged(v, e).toStdString(), c.Said);
        // Each case must start from the untouched fixture, as several of them edit Repeaters.
        Db.History().undo();
    }
}

TEST_F(DatabaseTest, AnEditThatChangesNothingIsNoStep) {
    FreqEntry& r0 = At("R0");
    // The values are the entry's own, so the edit is accepted with an empty answer but leaves
    // nothing to undo.
    EXPECT_EQ(Db.Edit(r0, ValuesOf(r0), "Edit"), QString());
    EXPECT_EQ(Db.History().count(), 0);
    EXPECT_FALSE(Db.IsModified());
}

} // namespace
