/*
 * Checks how the text of a frequency list becomes a tree of entries, from a string through
 * ReadFreqText and from disk through ReadFreqFile. The tests set up a parent entry, read text
 * under it and compare the number of entries made, a printed dump of the tree or single entries
 * with fixed values; some also compare the notes on what the reading changed. The parent matters,
 * because a line takes over the range, step and mode it does not give and has to fit into the
 * range above it. In the table-driven suites one test body serves all rows, so a new case needs
 * only a new row.
 */
#include "CaseName.h"
#include "FreqFile.h"
#include "FreqFileTestUtil.h"

#include <gmock/gmock.h>

namespace {

struct ReadCase {
    // Goes to NamedBy for the test's name, and GoogleTest wants the names within a suite to
    // differ, so no two rows of a suite may share this text.
    const char* What;
    // Ends at its first NUL byte, so text with a NUL inside belongs in a NotedCase instead.
    const char* Text;
    int Count;
    // Each entry is a line: two blanks per level, the name, lower and upper edge in Hz, the step
    // in Hz and the flags in decimal, where 258 is mode AM (2) plus the T switch (256).
    const char* Want; // Dump of the entries read
};
// GoogleTest finds this by argument lookup, so it must stay in the namespace of ReadCase. Without
// it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.What;
}

// Read under a parent covering 118 .. 137 MHz, mode AM (2), step 25 kHz.
class HandWritten : public ::testing::TestWithParam<ReadCase> {};

TEST_P(HandWritten, ReadsAsTheWriterWouldHaveWrittenIt) {
    const ReadCase& c = GetParam();
    FreqEntry parent;
    // A fresh parent for each row. Whatever a line leaves out shows up in the dump with these
    // values, for example "Police" alone gives 118000000..137000000, step 25000 and flags 2.
    parent.Store("Airband", 118 * MHz, 137 * MHz, 25 * kHz, 2);
    EXPECT_EQ(ReadFreqText(parent, c.Text), c.Count);
    EXPECT_EQ(Dump(parent), c.Want);
}

// Mode and switches add up in the flags: nfm with mt is 1 + 256 + 1024 = 1281, CW with S is 5 +
// 2048 = 2053. In the first row Tower has no tab, so its whole line is the name and it takes the
// parent's range; the one blank before Approach counts as a level and puts it under Tower. A range
// sticking out is cut to the parent, 100 to 120 MHz becoming 118 to 120, while one wholly outside
// makes no entry. An unknown mode or a refused step falls back to the parent's value.
INSTANTIATE_TEST_SUITE_P(
    FreqFile, HandWritten,
    ::testing::Values(
        ReadCase{"spaces for tabs", "Tower  118.1MHz\n Approach\t119.45MHz NFM T 12.5kHz\n", 2,
                 "Tower  118.1MHz 118000000..137000000 step 25000 flags 2\n"
                 "  Approach 119450000..119450000 step 12500 flags 257\n"},
        ReadCase{"carriage returns", "Tower\t118.1MHz\tAM\tT\t25kHz\r\n\r\nGround\t121.9MHz\r\n", 2,
                 "Tower 118100000..118100000 step 25000 flags 258\n"
                 "Ground 121900000..121900000 step 25000 flags 2\n"},
        ReadCase{"lower case", "X\t120MHz\tnfm\tmt\t12.5khz\n", 1,
                 "X 120000000..120000000 step 12500 flags 1281\n"},
        ReadCase{"just a name", "Police\n", 1, "Police 118000000..137000000 step 25000 flags 2\n"},
        ReadCase{"text after the step", "X\t120MHz\tCW\tS\t5kHz\tsome notes here\n", 1,
                 "X 120000000..120000000 step 5000 flags 2053\n"},
        ReadCase{"unknown mode and a bad step", "X\t120MHz\tXYZ\t.\t5Hz\n", 1,
                 "X 120000000..120000000 step 25000 flags 2\n"},
        ReadCase{"outside the parent", "Low\t30MHz\n", 0, ""},
        ReadCase{"sticking out of the parent", "Wide\t100MHz-120MHz\tAM\n", 1,
                 "Wide 118000000..120000000 step 25000 flags 2\n"},
        ReadCase{"plain numbers and spellings", "X\t120500000\tAM\t.\t8.33k\n", 1,
                 "X 120500000..120500000 step 8330 flags 2\n"},
        ReadCase{"upper edge missing", "X\t120MHz-\n", 0, ""},
        ReadCase{"trailing blanks stay in the name", "Tower  \t118.1MHz\n", 1,
                 "Tower   118100000..118100000 step 25000 flags 2\n"},
        ReadCase{"UTF-8 names", "Caf\xc3\xa9 \xe2\x82\xac\t120MHz\n", 1,
                 "Caf\xc3\xa9 \xe2\x82\xac 120000000..120000000 step 25000 flags 2\n"}),
    NamedBy<&ReadCase::What>{});

// Read under an empty root (the whole range, WFM).
class Structure : public ::testing::TestWithParam<ReadCase> {};

TEST_P(Structure, ParentsAndStops) {
    const ReadCase& c = GetParam();
    // The step 49975 and flags 0 in the expected dumps are the blank step and mode WFM, taken over
    // from this root.
    std::unique_ptr<FreqEntry> root = EmptyRoot();
    EXPECT_EQ(ReadFreqText(*root, c.Text), c.Count);
    EXPECT_EQ(Dump(*root), c.Want);
}

// Two outcomes must be kept apart. A line more than one level below the one above it ends the
// reading, so C at 150 MHz is missing in the second row. A refused line is only passed over,
// together with the lines under it: "Under low" at 120 MHz would fit into Air, but its folder Low
// was refused, and Tower still goes under Air. A refused line counts for the depth all the same;
// otherwise Deeper would lie two levels below S and T would not be read.
INSTANTIATE_TEST_SUITE_P(
    FreqFile, Structure,
    ::testing::Values(
        ReadCase{"indented first line", "\tA\t145MHz\nB\t146MHz\n", 0, ""},
        ReadCase{"two levels deeper ends the reading",
                 "A\t144MHz-146MHz\n\t\tB\t145MHz\nC\t150MHz\n", 1,
                 "A 144000000..146000000 step 49975 flags 0\n"},
        ReadCase{"nothing goes under a single frequency",
                 "S\t145MHz\n\tUnder\t145MHz\n\t\tDeeper\t145MHz\nT\t146MHz\n", 2,
                 "S 145000000..145000000 step 49975 flags 0\n"
                 "T 146000000..146000000 step 49975 flags 0\n"},
        ReadCase{"blank lines are skipped",
                 "A\t144MHz-146MHz\n\n  \t \r\n\tB\t145MHz\n\nC\t150MHz\n", 3,
                 "A 144000000..146000000 step 49975 flags 0\n"
                 "  B 145000000..145000000 step 49975 flags 0\n"
                 "C 150000000..150000000 step 49975 flags 0\n"},
        ReadCase{"a refused line moves no sibling",
                 "Air\t118MHz-137MHz\n\tLow\t30MHz\n\t\tUnder low\t120MHz\n\tTower\t118.1MHz\n", 2,
                 "Air 118000000..137000000 step 49975 flags 0\n"
                 "  Tower 118100000..118100000 step 49975 flags 0\n"},
        ReadCase{"climbing back several levels",
                 "A\t1MHz-9MHz\n\tB\t2MHz-8MHz\n\t\tC\t3MHz\n\tD\t4MHz\nE\t10MHz\n", 5,
                 "A 1000000..9000000 step 49975 flags 0\n"
                 "  B 2000000..8000000 step 49975 flags 0\n"
                 "    C 3000000..3000000 step 49975 flags 0\n"
                 "  D 4000000..4000000 step 49975 flags 0\n"
                 "E 10000000..10000000 step 49975 flags 0\n"},
        ReadCase{"a last line without a line feed", "A\t145MHz", 1,
                 "A 145000000..145000000 step 49975 flags 0\n"}),
    NamedBy<&ReadCase::What>{});

// Lines the reading had to change: each says what and where, and no control byte changes the
// tree's shape (no name cut, no entry lost, no depth moved).
struct NotedCase {
    const char* What;
    // A std::string and not a char pointer, because it carries its length and so keeps NUL bytes
    // in the middle.
    std::string Text;
    const char* Want; // Dump of the entries read
    // Compared as a whole, so order and wording count; an empty list means that the reading must
    // stay silent.
    std::vector<std::string> Notes;
};
void PrintTo(const NotedCase& c, std::ostream* os) {
    *os << c.What;
}

class Noted : public ::testing::TestWithParam<NotedCase> {};

TEST_P(Noted, ReadsWhatItCanAndSaysWhatItChanged) {
    const NotedCase& c = GetParam();
    std::unique_ptr<FreqEntry> root = EmptyRoot();
    std::vector<std::string> notes;
    ReadFreqText(*root, c.Text, &notes);
    EXPECT_EQ(Dump(*root), c.Want);
    EXPECT_EQ(notes, c.Notes);
}

using namespace std::string_literals;
// The s suffix keeps what follows a NUL, which a plain literal would lose on its way into a
// std::string. A control byte in a name becomes U+FFFD, one elsewhere is dropped, so 121.5 and MHz
// with a byte 27 between them still read as 121.5 MHz. The third row has one byte of code 1 and
// two of code 27: three bytes, but only two codes in the note. Carriage returns at the line end
// are not counted.
INSTANTIATE_TEST_SUITE_P(
    FreqFile, Noted,
    ::testing::Values(
        NotedCase{"a NUL in a name",
                  "Guard\0ian\t121.5MHz\tAM\n"s,
                  "Guard\uFFFDian 121500000..121500000 step 49975 flags 2\n",
                  {"line 1: 1 control byte (code 0): 1 is shown as \uFFFD in the name"}},
        NotedCase{"a NUL in the indentation",
                  "Air\t118MHz-137MHz\tAM\n\0\tTower\t118.1MHz\nGuard\t121.5MHz\tAM\n"s,
                  "Air 118000000..137000000 step 49975 flags 2\n"
                  "  Tower 118100000..118100000 step 49975 flags 2\n"
                  "Guard 121500000..121500000 step 49975 flags 2\n",
                  {"line 2: 1 control byte (code 0): 1 is left out around it"}},
        NotedCase{"control bytes between and inside fields",
                  "Guard\x01\t121.5\x1b"
                  "MHz\tA\x1bM\r\n"s,
                  "Guard\uFFFD 121500000..121500000 step 49975 flags 2\n",
                  {"line 1: 3 control bytes (codes 1, 27): 1 is shown as \uFFFD in the name, "
                   "2 are left out around it"}},
        NotedCase{"carriage returns at the line end say nothing",
                  "Tower\t118.1MHz\r\r\n"s,
                  "Tower 118100000..118100000 step 49975 flags 0\n",
                  {}},
        NotedCase{"a line too deep stops the reading",
                  "A\t144MHz-146MHz\n\t\tB\t145MHz\nC\t150MHz\n"s,
                  "A 144000000..146000000 step 49975 flags 0\n",
                  {"line 2: it lies more than one level below the line above it: the reading "
                   "stopped there, and the rest of the file was not read"}},
        NotedCase{"a refused line is told, not the lines below it",
                  "Air\t118MHz-137MHz\n\tLow\t30MHz\n\t\tUnder low\t120MHz\n\tTower\t118.1MHz\n"s,
                  "Air 118000000..137000000 step 49975 flags 0\n"
                  "  Tower 118100000..118100000 step 49975 flags 0\n",
                  {"line 2: no entry made (its range lies outside its folder's, or its folder is "
                   "a single frequency); the lines below it make none either"}}),
    NamedBy<&NotedCase::What>{});

TEST(FreqFileRead, ManyChangedLinesAreToldUpToABound) {
    std::string text;
    // Name and frequency differ from line to line, so no entry replaces an earlier one and the
    // count below can be exact. Every line holds one byte of code 1 and is therefore worth a note.
    for (std::size_t i = 0; i < MaxReadNotes + 50; ++i)
        text += Numbered("Ch\x7f\x01", long(i)) + "\t" + std::to_string(400 + i) + "MHz\n";
    std::unique_ptr<FreqEntry> root = EmptyRoot();
    std::vector<std::string> notes;
    EXPECT_EQ(ReadFreqText(*root, text, &notes), int(MaxReadNotes + 50));
    // The one note above the bound is the closing line that sums up the rest: MaxReadNotes + 50
    // changed lines less MaxReadNotes told ones leaves 50.
    ASSERT_EQ(notes.size(), MaxReadNotes + 1);
    EXPECT_EQ(notes.front(), "line 1: 1 control byte (code 1): 1 is shown as \uFFFD in the name");
    EXPECT_EQ(notes.back(), "and 50 more lines like these");
    EXPECT_EQ(root->GetChild(0)->GetName(), "Ch\x7f\uFFFD0") << "DEL is no control byte";
}

TEST(FreqFileRead, SwitchesAndModesOfTheWriterReadBack) {
    std::unique_ptr<FreqEntry> root = EmptyRoot();
    // The two tabs after 145MHz count as one separator, which the reader needs since the writer
    // pads its columns with several. The dot sets no switch, so State ends up with the bare mode
    // 5. A step of 50Hz is taken, unlike the 5Hz in the HandWritten rows.
    ReadFreqText(*root, "All\t145MHz\t\tLSB\tTAMS\t50Hz\nState\t146MHz\tCW\t.\t100kHz\n");
    EXPECT_EQ(root->GetChild(0)->GetFlags(), 4 | FlagAttn | FlagAuto | FlagMute | FlagSquelch);
    EXPECT_EQ(root->GetChild(0)->GetStep(), 50);
    EXPECT_EQ(root->GetChild(1)->GetFlags(), 5);
}

TEST(FreqFileRead, LongNamesAreCutAtACharacterBoundaryAndTheLineStillRead) {
    std::string name;
    // Two bytes for each character make a name of 200 bytes. The 188 bytes expected below are 94
    // whole characters, and the fields behind the cut name must still be found.
    for (int i = 0; i < 100; ++i)
        name += "\xc3\xa9";
    std::unique_ptr<FreqEntry> root = EmptyRoot();
    EXPECT_EQ(ReadFreqText(*root, name + "\t145MHz\tNFM\tS\t12.5kHz\n"), 1);
    const FreqEntry* e = root->GetChild(0);
    EXPECT_EQ(e->GetName(), name.substr(0, 188));
    EXPECT_EQ(e->GetMinFreq(), 145 * MHz);
    EXPECT_EQ(e->GetFlags(), 1 | FlagSquelch);
}

TEST(FreqFileRead, ReadingTwiceReplacesSingleFrequenciesAndDoublesRanges) {
    std::unique_ptr<FreqEntry> root = EmptyRoot();
    const char* text = "Single\t145MHz\nRange\t144MHz-146MHz\n\tInside\t145MHz\n";
    EXPECT_EQ(ReadFreqText(*root, text), 3);
    // Kept only to compare addresses: the second reading takes this entry out of the tree, so it
    // must not be dereferenced after that.
    const FreqEntry* firstSingle = root->GetChild(0);
    EXPECT_EQ(ReadFreqText(*root, text), 3);
    EXPECT_THAT(ChildNames(*root), ::testing::ElementsAre("Single", "Range", "Range"));
    EXPECT_NE(root->GetChild(0), firstSingle) << "replaced, not kept";
    // Exactly one child: the second reading puts its Inside under the Range it has just made and
    // does not gather both under one folder.
    EXPECT_THAT(ChildNames(*root->GetChild(2)), ::testing::ElementsAre("Inside"));
}

class FreqFileReadFile : public FileTest {};

TEST_F(FreqFileReadFile, MissingFileAddsNothing) {
    std::unique_ptr<FreqEntry> root = EmptyRoot();
    EXPECT_EQ(ReadFreqFile(*root, Folder / "missing.frq"), 0);
    // This path exists, unlike the one before, so the reader must cope with something that is
    // there but has no text to read.
    EXPECT_EQ(ReadFreqFile(*root, Folder), 0) << "a folder";
    EXPECT_EQ(root->GetFirstChild(), nullptr);
}

// A hand-edited list with NUL bytes in it, from disk: they lose no entry and make no
// folder of a station; what was changed is told by line.
TEST_F(FreqFileReadFile, NulBytesOnDiskChangeNoShapeAndAreTold) {
    const std::filesystem::path file = Folder / "nul.frq";
    // The third line has a NUL before its tab and another in its name. The first is dropped, so
    // the tab still makes one level and the entry stays beside Tower under Air; the second turns
    // into U+FFFD. Both are told in one note, because notes go by line.
    WriteText(file, "Air\0band\t118MHz-137MHz\tAM\t.\t25kHz\n"
                    "\tTower\t118.1MHz\tAM\t.\t25kHz\n"
                    "\0\tGu\0ard\t121.5MHz\tAM\t.\t25kHz\n"
                    "\tGround\t121.9MHz\tAM\t.\t25kHz\n"s);
    std::unique_ptr<FreqEntry> root = EmptyRoot();
    FreqFileReport report;
    EXPECT_EQ(ReadFreqFile(*root, file, &report), 4);
    EXPECT_EQ(Dump(*root), "Air\uFFFDband 118000000..137000000 step 25000 flags 2\n"
                           "  Tower 118100000..118100000 step 25000 flags 2\n"
                           "  Gu\uFFFDard 121500000..121500000 step 25000 flags 2\n"
                           "  Ground 121900000..121900000 step 25000 flags 2\n");
    EXPECT_EQ(report.Notes,
              (std::vector<std::string>{
                  "line 1: 1 control byte (code 0): 1 is shown as \uFFFD in the name",
                  "line 3: 2 control bytes (code 0): 1 is shown as \uFFFD in the name, 1 is left "
                  "out around it"}));
}

TEST_F(FreqFileReadFile, ReadsCarriageReturnsAndLongLinesFromDisk) {
    std::string longName(400, 'x');
    std::filesystem::path file = Folder / "hand.frq";
    WriteText(file, "Air\t118MHz-137MHz\tAM\r\n\t" + longName + "\t118.1MHz\tAM\tT\t25kHz\r\n");
    std::unique_ptr<FreqEntry> root = EmptyRoot();
    EXPECT_EQ(ReadFreqFile(*root, file), 2);
    // Air gives no step and takes 49975 from the root, while the station has its own. Cutting its
    // 400 characters to MaxNameBytes must not disturb the fields after them: AM with T gives 2 +
    // 256 = 258.
    EXPECT_EQ(Dump(*root), "Air 118000000..137000000 step 49975 flags 2\n  " +
                               std::string(MaxNameBytes, 'x') +
                               " 118100000..118100000 step 25000 flags 258\n");
}

} // namespace
