// The lockout list: what it covers, its captions, and its file as a user may edit it.
#include "Lockouts.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

// Two ranges end up stored, and the table queries them at their edges and one hertz beyond.
TEST(Lockouts, CoversItsFrequenciesAndRangesOnly) {
    Lockouts list;
    EXPECT_TRUE(list.Add({145500000, 145500000, "Birdie"}));
    EXPECT_TRUE(list.Add({430100000, 430000000, ""})); // edges put in order, named for them
    // The same range under the same name is refused, so the count below stays at two.
    EXPECT_FALSE(list.Add({145500000, 145500000, "Birdie"}));
    // Both ends are inclusive: 430100000 is locked, 430100001 is not. A query counts as soon as it
    // touches a stored range, so 145487500..145512500 is locked by the single frequency 145500000
    // in its middle.
    struct Case {
        int32_t LowHz, HighHz;
        bool Locked;
    } cases[] = {{145500000, 145500000, true},  {145500001, 145500001, false},
                 {145487500, 145512500, true},  {429999999, 429999999, false},
                 {430000000, 430000000, true},  {430100000, 430100000, true},
                 {430100001, 440000000, false}, {100000, 2000000000, true}};
    for (const Case& c : cases)
        EXPECT_EQ(list.Overlaps(c.LowHz, c.HighHz), c.Locked) << c.LowHz << ".." << c.HighHz;
    ASSERT_EQ(list.Ranges().size(), 2u);
    EXPECT_EQ(list.Ranges()[1].Name, "430 - 430.1 MHz");
    // Any frequency within a range removes the whole of it, not just an edge: 430.05 MHz lies
    // between 430 and 430.1. The second removal finds nothing there.
    EXPECT_TRUE(list.RemoveAt(430050000));
    EXPECT_FALSE(list.Contains(430050000));
    EXPECT_FALSE(list.RemoveAt(430050000));
}

TEST(Lockouts, CaptionsSayWhatIsLockedOut) {
    EXPECT_EQ(LockoutCaption(145512500, 145512500), "Lock out 145.5125 MHz");
    EXPECT_EQ(LockoutCaption(145500000, 145600000), "Lock out 145.5 - 145.6 MHz");
    // Each edge picks its own unit: 999000 Hz is below 1 MHz and reads as kHz. When both edges
    // share a unit it is written once, at the end.
    EXPECT_EQ(LockoutCaption(999000, 1001000), "Lock out 999 kHz - 1.001 MHz");
}

TEST(Lockouts, TheFileKeepsThemAndFoldersMadeByHandOnlyGroup) {
    const ScratchDir scratch("lockouts");
    ASSERT_TRUE(scratch.Made());
    const fs::path& dir = scratch.Path;
    Lockouts saved(dir / LockoutFileName);
    saved.Add({145500000, 145500000, "Birdie"});
    saved.Add({162000000, 163000000, "Data"});
    ASSERT_TRUE(saved.Save()) << saved.Problem();
    // A second list on the same path, so the comparison is with what the file holds and not with
    // memory.
    Lockouts read(dir / LockoutFileName);
    read.Load();
    EXPECT_EQ(read.Ranges(), saved.Ranges());

    // A hand-made folder: its entries count, the folder's own range does not.
    {
        // The stream closes at the end of this block, so the text is on disk before Load reads it.
        std::ofstream out(dir / "hand.frq");
        // The leading tab puts One and Two below Carriers; Pager, without one, is back at the top.
        out << "Carriers\t100k-1950M\tNFM\t.\t12.5k\n"
               "\tOne\t120M\tAM\t.\t25k\n"
               "\tTwo\t121M-121.5M\tAM\t.\t25k\n"
               "Pager\t466.075M\tNFM\t.\t12.5k\n";
    }
    Lockouts hand(dir / "hand.frq");
    hand.Load();
    ASSERT_EQ(hand.Ranges().size(), 3u);
    EXPECT_EQ(hand.Ranges()[0], (LockedRange{120000000, 120000000, "One"}));
    EXPECT_EQ(hand.Ranges()[1], (LockedRange{121000000, 121500000, "Two"}));
    // 300 MHz is within Carriers' 100 kHz to 1950 MHz but in none of the three entries.
    EXPECT_FALSE(hand.Contains(300000000));

    Lockouts missing(dir / "none.frq");
    missing.Load();
    EXPECT_TRUE(missing.Ranges().empty());

    Lockouts unwritable(dir / "no-folder" / LockoutFileName);
    unwritable.Add({145500000, 145500000, "x"});
    EXPECT_FALSE(unwritable.Save());
    EXPECT_NE(unwritable.Problem().find("no-folder"), std::string::npos);
}

// Another program (another Tunerix, an editor) changing the file is seen before a save would
// overwrite it; a save or a load takes the file as it is now.
TEST(Lockouts, SeesTheFileChangedOnDiskAndSavesNothingReadOnly) {
    const ScratchDir scratch("lockouts-changed");
    ASSERT_TRUE(scratch.Made());
    const fs::path& dir = scratch.Path;
    const fs::path file = dir / LockoutFileName;
    Lockouts mine(file);
    mine.Load();
    EXPECT_FALSE(mine.ChangedOnDisk()) << "no file, and none read";
    mine.Add({145500000, 145500000, "Mine"});
    ASSERT_TRUE(mine.Save());
    EXPECT_FALSE(mine.ChangedOnDisk());

    Lockouts theirs(file);
    // Loading first keeps "Mine" in the file when this list is saved, hence the two ranges read
    // back later.
    theirs.Load();
    theirs.Add({162000000, 163000000, "Theirs"});
    ASSERT_TRUE(theirs.Save());
    EXPECT_TRUE(mine.ChangedOnDisk());
    mine.Load();
    EXPECT_FALSE(mine.ChangedOnDisk());
    EXPECT_EQ(mine.Ranges().size(), 2u);

    mine.SetReadOnly("another Tunerix uses the folder.");
    mine.Add({430000000, 430000000, "Not saved"});
    EXPECT_FALSE(mine.Save());
    EXPECT_EQ(mine.Problem(), "The lockouts were not saved to " + file.string() +
                                  ": another Tunerix uses the folder.");
    // Three ranges are in memory in mine, but the file still gives two: the refused save wrote
    // nothing.
    theirs.Load();
    EXPECT_EQ(theirs.Ranges().size(), 2u);
    fs::remove_all(dir);
}

} // namespace
