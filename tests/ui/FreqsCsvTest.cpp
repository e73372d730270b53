// The Freqs page's Import CSV and Export CSV commands, their report box, and the find box on
// a changing and on a large tree.
#include "FreqsFixture.h"

#include "FreqsPageProbe.h"

#include "CsvReportDialog.h"
#include "FreqFile.h"

#include <QApplication>
#include <QClipboard>

#include <algorithm>
#include <tuple>

namespace {

// Lines 4 and 5 cannot be imported into "2m amateur band" (144-146 MHz).
const char* const ChirpList =
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,Mode,"
    "TStep,Skip,Comment\n"
    "1,Repeater,145.775000,-,0.600000,Tone,88.5,88.5,023,NN,FM,12.50,,\n"
    "2,Packet,144.800000,,0.000000,,88.5,88.5,023,NN,AM,25.00,,\n"
    "3,Marine,156.800000,,0.000000,,88.5,88.5,023,NN,FM,25.00,,\n"
    "4,Broken,abc,,0.000000,,88.5,88.5,023,NN,FM,25.00,,\n";

// Line 7 lies below the receiver's range.
const char* const GqrxList = "# Tag name          ; color\n"
                             "Air                 ; #c0c0c0\n"
                             "\n"
                             "# Frequency ; Name ; Modulation ; Bandwidth ; Tags\n"
                             "118100000 ; Approach ; AM ; 10000 ; Air\n"
                             "162550000 ; Weather ; Narrow FM ; 10000 ; Untagged\n"
                             "5 ; Too low ; AM ; 10000 ; Air\n";

// A channel as both formats keep it, with the folder it lies in.
using Channel = std::tuple<std::string, int32_t, int, std::string>; // name, Hz, modulation, in

// Collects depth first. A range gives no channel itself but is still descended into, and each
// channel is recorded with its direct parent's name, not the folder the walk began at.
void Channels(const FreqEntry& e, std::vector<Channel>& out) {
    for (const FreqEntry* c = e.GetFirstChild(); c; c = c->GetNext()) {
        if (c->IsSingle())
            out.emplace_back(c->GetName(), c->GetMinFreq(), c->GetFlags() & ModulationMask,
                             e.GetName());
        Channels(*c, out);
    }
}

// Sorted by name first, then by the other fields, so two trees compare equal whatever order their
// entries lie in. Lists to compare with must be sorted the same way.
std::vector<Channel> ChannelsBelow(const FreqEntry& e) {
    std::vector<Channel> out;
    Channels(e, out);
    std::sort(out.begin(), out.end());
    return out;
}

// Without a line break find gives npos, and substr then returns the whole text.
std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

class FreqsCsvTest : public FreqsTest {
protected:
    // NextFile answers the file dialog the menu item opens, so it has to be set before the
    // trigger. Needs an open Window.
    void Import(const char* file) {
        NextFile = (Dir / file).string();
        Probe(Window->FreqSheet).FreqImportMenu()->trigger();
    }
};

TEST_F(FreqsCsvTest, ImportAddsAFolderNamedAfterTheFileUnderTheSelectedFolder) {
    const struct {
        const char* File;
        const char* Text;
        const char* Select; // a single frequency stands for its folder
        const char* Under;
        std::vector<Channel> Expected;
        std::string Summary;
        std::vector<std::string> Skipped; // the report's lines after the summary
    } cases[] = {
        {"chirp-list.csv",
         ChirpList,
         "Calling",
         "2m amateur band",
         {{"Packet", 144800000, 2, "chirp-list"}, {"Repeater", 145775000, 1, "chirp-list"}},
         "Imported 2 channels into «chirp-list»; 2 rows skipped",
         {"line 4: ", "line 5: "}},
        {"bookmarks.csv",
         GqrxList,
         "All Frequencies",
         "All Frequencies",
         {{"Approach", 118100000, 2, "Air"}, {"Weather", 162550000, 1, "bookmarks"}},
         "Imported 2 channels into «bookmarks»; 1 rows skipped",
         {"line 7: "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        MainWindow& w = OpenFreqs();
        FreqsPageProbe f(*w.FreqSheet);
        WriteFile(c.File, c.Text);
        Select(c.Select);
        // This filter matches nothing and hides the tree, so the import has to lift it before the
        // new folder can be in sight.
        QTest::keyClicks(f.FreqFind(), QStringLiteral("no such entry")); // a filter on
        Import(c.File);

        EXPECT_EQ(Dialogs, std::vector<std::string>{"Import Channels From..."});
        EXPECT_EQ(f.FreqImportDialog->nameFilters(),
                  (QStringList{"CSV Files (*.csv)", "All Files (*)"}));
        EXPECT_TRUE(Messages.empty());
        // The folder takes the file name without its extension: chirp-list.csv becomes chirp-list.
        const std::string folderName = std::filesystem::path(c.File).stem().string();
        FreqEntry* folder = Find(folderName);
        ASSERT_NE(folder, nullptr);
        EXPECT_EQ(folder->GetParent()->GetName(), c.Under);
        // For the gqrx file the tag Air becomes a folder inside the new one, while the row marked
        // Untagged lies directly in bookmarks.
        EXPECT_EQ(ChannelsBelow(*folder), c.Expected);
        EXPECT_EQ(f.SelectedEntry, folder);
        EXPECT_TRUE(f.FreqFind()->text().isEmpty()); // the whole tree, the folder in sight
        EXPECT_TRUE(InSight(folder));
        EXPECT_TRUE(f.FreqsChanged());
        EXPECT_EQ(ReadFile(c.File), c.Text);

        ASSERT_EQ(Reports.size(), 1u);
        EXPECT_EQ(FirstLine(Reports[0]), c.Summary);
        EXPECT_EQ(Status(), c.Summary);
        std::vector<std::string> lines;
        std::istringstream report(Reports[0]);
        for (std::string line; std::getline(report, line);)
            lines.push_back(line);
        // One line more than the skipped rows, for the summary. ASSERT keeps the loop below from
        // reading past the end of lines.
        ASSERT_EQ(lines.size(), c.Skipped.size() + 1);
        for (size_t i = 0; i < c.Skipped.size(); ++i)
            EXPECT_EQ(lines[i + 1].rfind(c.Skipped[i], 0), 0u) << lines[i + 1];
        Close();
        // The fixture's lists outlive the window; left as they are, the next case would find two
        // dialogs and two reports.
        Dialogs.clear();
        Reports.clear();
    }
}

TEST_F(FreqsCsvTest, AFailedImportSaysWhyAndLeavesTheTreeAsItWas) {
    // Calling is selected in each case, so the target is the 2m band. In outside.csv one row lies
    // at 430 MHz and the other is unreadable: with no row left the import must add no empty
    // folder.
    const struct {
        const char* File;
        const char* Text; // null: no such file
        const char* Says;
    } cases[] = {
        {"missing.csv", nullptr, "Could not import "},
        {"other.csv", "Call,Grid\nDL1ABC,JO62\n", "Nothing was imported from "},
        {"outside.csv", "Location,Name,Frequency,Mode\n1,Far,430.000000,FM\n2,Worse,oops,FM\n",
         "Nothing was imported from "},
        {"empty.csv", "", "Nothing was imported from "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        MainWindow& w = OpenFreqs();
        FreqsPageProbe f(*w.FreqSheet);
        if (c.Text) WriteFile(c.File, c.Text);
        Select("Calling");
        // The tree is compared as file text, so a changed name or field would show as well as an
        // added entry.
        const std::string before = TreeText("before.frq");
        Import(c.File);
        EXPECT_EQ(TreeText("after.frq"), before);
        EXPECT_FALSE(f.FreqsChanged());
        EXPECT_TRUE(Reports.empty());
        ASSERT_EQ(Messages.size(), 1u);
        // The path must follow the opening words directly: rfind(..., 0) accepts the text at the
        // start of the message only.
        EXPECT_EQ(Messages[0].rfind(c.Says + (Dir / c.File).string(), 0), 0u) << Messages[0];
        EXPECT_NE(Messages[0].find("the tree is unchanged"), std::string::npos);
        Close();
        Messages.clear();
    }
}

// Both formats: the channels of a folder come back as they were; its range without channels
// is reported left out.
TEST_F(FreqsCsvTest, ExportThenImportGivesTheSameChannels) {
    const struct {
        const char* Filter;
        CsvFormat Format;
    } cases[] = {
        {"CHIRP CSV (*.csv)", CsvFormat::Chirp},
        {"gqrx bookmarks (*.csv)", CsvFormat::Gqrx},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Filter);
        MainWindow& w = OpenFreqs();
        FreqsPageProbe f(*w.FreqSheet);
        Select("R1"); // its folder is exported
        NextFile = (Dir / "out.csv").string();
        // The filter picked in the dialog decides the format, as both carry the same .csv
        // extension; the written text is then examined to see that it was followed.
        NextFilter = c.Filter;
        f.FreqExportMenu()->trigger();
        EXPECT_EQ(Dialogs, std::vector<std::string>{"Export Channels As..."});
        EXPECT_EQ(f.FreqExportDialog->nameFilters(),
                  (QStringList{"CHIRP CSV (*.csv)", "gqrx bookmarks (*.csv)"}));
        EXPECT_TRUE(Messages.empty());
        EXPECT_EQ(DetectCsvFormat(ReadFile("out.csv")), c.Format);
        EXPECT_EQ(Status(), "Exported 2 channels of «2m amateur band» to " + NextFile);
        ASSERT_EQ(Reports.size(), 1u);
        // SSB is a range without channels, which neither format can hold as a channel, so the
        // report has to name it.
        EXPECT_EQ(Reports[0], "Exported 2 channels; 1 ranges left out\n"
                              "left out «SSB» 144.1MHz-144.4MHz\n");
        EXPECT_FALSE(f.FreqsChanged()); // an export changes nothing

        Select("All Frequencies");
        // The import dialog offers other filters than the export's; the name set above is not
        // among them.
        NextFilter.clear();
        Import("out.csv");
        FreqEntry* back = Find("out");
        ASSERT_NE(back, nullptr);
        std::vector<Channel> expected;
        // The expected channels are the source folder's with the folder name replaced by the new
        // one. They keep their sorted order, since the replaced field is the last one compared and
        // is now equal for all.
        for (auto [name, hz, modulation, in] : ChannelsBelow(*Find("2m amateur band")))
            expected.emplace_back(name, hz, modulation, "out");
        EXPECT_EQ(ChannelsBelow(*back), expected);
        if (c.Format == CsvFormat::Chirp) { // gqrx keeps no step
            // Searched below the imported folder, because the original R1 is still in the tree and
            // would match too.
            EXPECT_EQ(Find("R1", back)->GetStep(), 12500);
        }
        Close();
        Dialogs.clear();
        Reports.clear();
    }
}

TEST_F(FreqsCsvTest, AFailedExportSaysWhyAndWritesNothing) {
    // Three ways to fail: a folder that is not there, a folder with no single frequency to write,
    // and the database file as target, which would be overwritten with CSV.
    const struct {
        const char* Select;
        const char* File; // below Dir
        const char* Says;
    } cases[] = {
        {"Calling", "no-such-folder/out.csv", "Could not export to "},
        {"Empty band", "out.csv", "«Empty band» holds no single frequencies"},
        {"Calling", "Tunerix.frq", "the frequency database's own file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        MainWindow& w = OpenFreqs();
        FreqsPageProbe f(*w.FreqSheet);
        // Read before the export and compared after it, so that a refused export onto this file is
        // seen to have left every byte.
        const std::string database = ReadFile("Tunerix.frq");
        Select(c.Select);
        NextFile = (Dir / c.File).string();
        f.FreqExportMenu()->trigger();
        ASSERT_EQ(Messages.size(), 1u);
        EXPECT_NE(Messages[0].find(c.Says), std::string::npos) << Messages[0];
        EXPECT_TRUE(Reports.empty());
        EXPECT_EQ(ReadFile("Tunerix.frq"), database);
        // Tunerix.frq is there in any case and was compared above; for the other targets no file
        // may appear, not even an empty one.
        if (std::string(c.File) != "Tunerix.frq") {
            EXPECT_FALSE(std::filesystem::exists(Dir / c.File));
        }
        Close();
        Messages.clear();
    }
}

TEST_F(FreqsCsvTest, TheReportBoxShowsTheDetailsAndCopiesTheWholeReport) {
    MainWindow& w = OpenFreqs();
    const QString report = QStringLiteral("Imported 1 channels into «x»; 2 rows skipped\n"
                                          "line 3: unreadable frequency \"q\"\n"
                                          "line 9: missing columns\n");
    CsvReportDialog box(&w, QStringLiteral("Import of x.csv"), report);
    // The report is split at its first line break: the first line is the summary, the rest the
    // details, without the final line break.
    EXPECT_EQ(box.Summary->text(), "Imported 1 channels into «x»; 2 rows skipped");
    EXPECT_EQ(box.Details->toPlainText(),
              "line 3: unreadable frequency \"q\"\nline 9: missing columns");
    EXPECT_TRUE(box.Details->isReadOnly());
    // isVisible is true only for a widget whose window is shown, so the box must be shown before
    // the check means anything.
    box.show();
    EXPECT_TRUE(box.Details->isVisible());
    // Empties the clipboard so that the text found below can only come from the button.
    QApplication::clipboard()->clear();
    box.CopyButton->click();
    // The copy is the report as passed in, with the summary and the last line break, not what the
    // two fields show.
    EXPECT_EQ(QApplication::clipboard()->text(), report);
    box.CloseButton->click();
    EXPECT_EQ(box.result(), QDialog::Accepted);

    // A report of one line has no details, so that field stays hidden even once the box is shown.
    CsvReportDialog bare(&w, QStringLiteral("Export"), QStringLiteral("Exported 3 channels\n"));
    bare.show();
    EXPECT_FALSE(bare.Details->isVisible());
}

// Entries that arrive while the tree is filtered (a search's hit, New) follow the filter; what
// a command selects stays in sight.
TEST_F(FreqsCsvTest, EntriesAddedWhileFilteredFollowTheFilter) {
    MainWindow& w = OpenFreqs();
    FreqsPageProbe f(*w.FreqSheet);
    // Closed before the filter is set; the end of the test checks that lifting the filter closes
    // it again, though a match had opened it meanwhile.
    f.FreqList()->collapse(Item(Find("Simplex")));
    QTest::keyClicks(f.FreqFind(), QStringLiteral("tower"));
    // No waiting here: on a tree this small the filter is in force as soon as the keys are typed.
    ASSERT_TRUE(f.FreqTree->Filtering());
    EXPECT_FALSE(Item(Find("Simplex")).isValid());

    // Added as a search's hits are, one step of a pass.
    auto add = [&](const char* name, int32_t hz) {
        // New makes an entry that is not in the tree yet. Equal lower and upper limits make it a
        // single frequency, and Add takes ownership through the move; a null result means it was
        // not added.
        auto hit = f.Page.RootEntry()->New();
        hit->Store(name, hz, hz, 12500, 1);
        EXPECT_NE(f.Db.Add(*Find("Simplex"), std::move(hit), "Search hits"), nullptr);
        return Find(name);
    };
    const FreqEntry* other = add("Other", 145400000);
    EXPECT_FALSE(Item(other).isValid());
    const FreqEntry* tower = add("Tower 2", 145300000);
    // The match has to bring its hidden folder into view as well, as it can only be seen inside
    // Simplex.
    EXPECT_TRUE(InSight(tower));
    EXPECT_TRUE(Highlighted(Item(tower)));
    // Simplex is on view now, but only because of Tower 2: its entries that do not match must stay
    // hidden.
    EXPECT_FALSE(Item(other).isValid());
    EXPECT_FALSE(Item(Find("S20")).isValid());

    Select("Tower");
    f.FreqNewMenu()->trigger();
    ASSERT_EQ(f.SelectedEntry->GetName(), "New Entry");
    // "New Entry" does not contain "tower" and is shown only because the command selected it;
    // having no match, it is not highlighted.
    EXPECT_TRUE(InSight(f.SelectedEntry));
    EXPECT_FALSE(Highlighted(Item(f.SelectedEntry)));

    QTest::keyClick(f.FreqFind(), Qt::Key_Escape);
    for (const FreqEntry* e : EntriesBelow(*f.Page.RootEntry()))
        EXPECT_TRUE(Item(e).isValid()) << e->GetName();
    EXPECT_FALSE(f.FreqList()->isExpanded(Item(Find("Simplex")))); // closed as it was
}

// A tree of 30 bands of 200 channels, every hundredth a "Tower".
std::string LargeTree() {
    std::string text;
    // Each band covers 200 channels of 12.5 kHz, 2.5 MHz in all, and the next starts one step
    // above its last channel, so bands do not overlap. The last begins at 30000000 + 29 * 2500000
    // = 102500000 Hz.
    for (int b = 0; b < 30; ++b) {
        const int32_t lowHz = 30000000 + b * 200 * 12500;
        text += "Band " + std::to_string(b) + "\t" + std::to_string(lowHz) + "Hz-" +
                std::to_string(lowHz + 199 * 12500) + "Hz\tNFM\t.\t12.5kHz\n";
        for (int c = 0; c < 200; ++c) {
            // Numbered through all bands, so each band has its towers at c = 0 and c = 100: 60 in
            // 6000 channels.
            const int n = b * 200 + c;
            text += std::string("\t") + (n % 100 == 0 ? "Tower " : "Channel ") + std::to_string(n) +
                    "\t" + std::to_string(lowHz + c * 12500) + "Hz\tNFM\t.\t12.5kHz\n";
        }
    }
    return text;
}

// On a large tree the box waits for a pause in typing (Enter does not), opens only as many
// folders as can be seen, and filters a folder's items when the user opens it.
TEST_F(FreqsCsvTest, OnALargeTreeTheFindBoxWaitsAndOpensWhatCanBeSeen) {
    MainWindow& w = OpenFreqs(LargeTree());
    FreqsPageProbe f(*w.FreqSheet);
    Activate();
    f.FreqFind()->setFocus(); // as the user clicks into it: the texts are read
    // The test means something only if the tree is large enough for the box to wait; should the
    // threshold be raised above the 6030 entries here, this line says so.
    ASSERT_GE(w.Db.EntryCount(), static_cast<std::size_t>(FindDelayItems));
    const FreqEntry& root = *f.Page.RootEntry();
    // The bands, in the order the tree shows them.
    auto bands = [&] {
        std::vector<const FreqEntry*> all;
        for (const FreqEntry* b = root.GetFirstChild(); b; b = b->GetNext())
            all.push_back(b);
        return all;
    };

    QTest::keyClicks(f.FreqFind(), QStringLiteral("channel"));
    EXPECT_FALSE(f.FreqTree->Filtering()); // not one filter per key
    // Runs the event loop until the typing pause is over and the filter is applied, or fails after
    // a time limit.
    QTRY_VERIFY(f.FreqTree->Filtering());
    // 6000 channels less the 60 towers. The bands are shown but not counted, as their names do not
    // match.
    EXPECT_EQ(Status(), "5940 entries match");
    int inSight = 0, closedWithMatches = 0;
    const FreqEntry* closed = nullptr;
    for (const FreqEntry* band : bands()) {
        EXPECT_TRUE(InSight(band)) << band->GetName();
        if (!f.FreqList()->isExpanded(Item(band))) {
            ++closedWithMatches;
            closed = band;
            continue;
        }
        for (const FreqEntry* c = band->GetFirstChild(); c; c = c->GetNext())
            inSight += InSight(c) ? 1 : 0;
    }
    EXPECT_GT(inSight, 0);
    // The limit holds for all bands together, so with nearly 200 matches in each, most bands have
    // to stay closed.
    EXPECT_LE(inSight, FilterShownRows);
    // Also guards the next lines, which need closed to point to a band.
    ASSERT_GT(closedWithMatches, 0);
    f.FreqList()->expand(Item(closed)); // as a click on its arrow does
    // Opening the band must filter its items at that moment: the two towers in it stay hidden, the
    // channels appear.
    for (const FreqEntry* c = closed->GetFirstChild(); c; c = c->GetNext())
        EXPECT_EQ(InSight(c), c->GetName().rfind("Channel", 0) == 0) << c->GetName();

    // Selects the old word, so the first key typed replaces it.
    f.FreqFind()->selectAll();
    QTest::keyClicks(f.FreqFind(), QStringLiteral("tower"));
    // Enter applies the filter at once, which is why the status can be read on the next line
    // without waiting.
    QTest::keyClick(f.FreqFind(), Qt::Key_Return);
    EXPECT_EQ(Status(), "60 entries match");
    // Each band holds two: those opened show their towers alone.
    int opened = 0;
    for (const FreqEntry* band : bands()) {
        EXPECT_TRUE(InSight(band)) << band->GetName();
        if (!f.FreqList()->isExpanded(Item(band))) continue;
        ++opened;
        for (const FreqEntry* c = band->GetFirstChild(); c; c = c->GetNext())
            EXPECT_EQ(InSight(c), c->GetName().rfind("Tower", 0) == 0) << c->GetName();
    }
    // Without an open band the loop above would have compared nothing and passed.
    EXPECT_GT(opened, 0);

    QTest::keyClick(f.FreqFind(), Qt::Key_Escape);
    EXPECT_FALSE(f.FreqTree->Filtering());
    // Lifting the filter must give back the tree as it was before, with the bands that the filter
    // had left closed open again.
    for (const FreqEntry* e : EntriesBelow(root)) {
        EXPECT_TRUE(Item(e).isValid()) << e->GetName();
        if (e->GetFirstChild()) {
            EXPECT_TRUE(f.FreqList()->isExpanded(Item(e))) << e->GetName();
        }
    }
}

} // namespace
