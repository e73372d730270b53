// The Freqs page's commands: double-click, Scan, Load, Save, Save As and the exit question.
#include "FreqsFixture.h"

#include "FreqsPageProbe.h"

#include "IniFile.h"

#include "ScanPage.h"
#include "SearchPageProbe.h"

#include <QApplication>

#include <algorithm>

namespace {

size_t IndexOf(const std::vector<std::string>& log, std::string_view prefix) {
    auto at = std::find_if(log.begin(), log.end(),
                           [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
    return static_cast<size_t>(at - log.begin());
}

TEST_F(FreqsTest, DoubleClickTunesOnTheEntrysOwnStep) {
    MainWindow& w = OpenFreqs();
    Tune(145500000, 25000); // a 25 kHz step would round 145.6125 MHz to 145.625 MHz
    Log.clear();
    DoubleClick("R1");
    Settle();
    EXPECT_EQ(Sim->GetFrequency(), 145612500);
    EXPECT_EQ(Sim->GetStep(), 12500);
    EXPECT_EQ(Sim->GetFlags() & (ModulationMask | FlagMute), 1 | FlagMute);
    EXPECT_LT(IndexOf(Log, "ST"), IndexOf(Log, "RF"));
    EXPECT_EQ(w.Current, w.TuneSheet);
    EXPECT_EQ(w.PageControl->currentWidget(), w.FreqSheet);
    EXPECT_EQ(Display(), "145.61250MHz   [NFM]");
    EXPECT_EQ(w.TuneSheet->Settings().FreqHz, 145612500);
}

TEST_F(FreqsTest, DoubleClickOutsideTheReceiverDoesNothing) {
    MainWindow& w = OpenFreqs();
    Log.clear();
    DoubleClick("High"); // 1.96 GHz: the database takes it, the receiver does not
    Settle();
    EXPECT_TRUE(Log.empty());
    EXPECT_EQ(w.Current, w.TuneSheet);
    EXPECT_EQ(Probe(w.SearchSheet).SearchEnabled, 0);
    EXPECT_EQ(Probe(w.SearchSheet).SearchStart()->text().toStdString(), "Start");
}

TEST_F(FreqsTest, DoubleClickOnARangeSearchesItOnItsOwnStep) {
    const struct {
        const char* Entry;
        int32_t MinHz, MaxHz, StepHz;
    } cases[] = {
        {"Airband", 118000000, 137000000, 25000},
        {"MW", 531000, 1602000, 9000}, // on the 12.5 kHz grid it would start at 525 kHz
    };
    for (const auto& c : cases) {
        MainWindow& w = OpenFreqs();
        Tune(145500000, 12500);
        DoubleClick(c.Entry);
        Settle();
        SCOPED_TRACE(c.Entry);
        EXPECT_EQ(w.Current, w.SearchSheet);
        EXPECT_EQ(w.PageControl->currentWidget(), w.FreqSheet);
        EXPECT_EQ(Probe(w.SearchSheet).SearchStart()->text().toStdString(), "Stop");
        EXPECT_EQ(Probe(w.SearchSheet).SearchEnabled, 1);
        EXPECT_EQ(Probe(w.SearchSheet).SearchStep, c.StepHz);
        EXPECT_EQ(Probe(w.SearchSheet).SearchMin, c.MinHz);
        EXPECT_EQ(Probe(w.SearchSheet).SearchMax, c.MaxHz);
        // The sweep keeps the receiver busy on the engine thread: read what it last told.
        EXPECT_EQ(w.Engine().State().StepHz, c.StepHz);
        EXPECT_EQ(w.Engine().State().Flags & ModulationMask, 2);
        Close();
    }
}

TEST_F(FreqsTest, ScanAddsTheSubtreeAndMakesScanningCurrent) {
    MainWindow& w = OpenFreqs();
    Select("2m amateur band");
    Probe(w.FreqSheet).FreqScanMenu()->trigger();
    Settle();
    std::vector<int32_t> channels;
    for (FreqEntry* e = w.Db.ScanList().GetFirstChild(); e; e = e->GetNext())
        channels.push_back(e->GetMinFreq());
    EXPECT_EQ(channels, (std::vector<int32_t>{145612500, 145500000}));
    EXPECT_EQ(w.Current, w.ScanSheet);
    EXPECT_EQ(w.PageControl->currentWidget(), w.FreqSheet);
}

TEST_F(FreqsTest, SaveWritesTheFileLastLoadedOrSaved) {
    FreqsPageProbe f(*OpenFreqs().FreqSheet);
    Select("Calling");
    f.FreqAttn()->click();
    f.FreqSaveMenu()->trigger();
    const std::string saved = ReadFile("Tunerix.frq");
    EXPECT_NE(saved.find("Calling"), std::string::npos);
    EXPECT_NE(saved.find("145.5MHz\t\tNFM\tT\t12.5kHz"), std::string::npos);
    EXPECT_EQ(Status(), "Saved " + std::to_string(SampleEntries) + " entries to " +
                            (Dir / "Tunerix.frq").string());
    EXPECT_FALSE(f.FreqsChanged());

    // Save As: the dialog as the user sees it, then Save goes on writing that file.
    NextFile = (Dir / "other.frq").string();
    f.FreqSaveAsMenu()->trigger();
    EXPECT_EQ(Dialogs, std::vector<std::string>{"Save Frequencies As..."});
    EXPECT_EQ(f.FreqSaveAsDialog->nameFilters(),
              (QStringList{"Frequency Files (*.frq)", "All Files (*)"}));
    EXPECT_EQ(ReadFile("other.frq"), saved);
    Select("Tower");
    f.FreqMute()->click();
    f.FreqSaveMenu()->trigger();
    EXPECT_EQ(ReadFile("Tunerix.frq"), saved);
    EXPECT_NE(ReadFile("other.frq").find("\tTower\t\t\t\t118.1MHz\t\tAM\tTM\t25kHz"),
              std::string::npos);

    NextFile.clear(); // cancelled: nothing written
    f.FreqSaveAsMenu()->trigger();
    EXPECT_EQ(Dialogs.size(), 2u);
    EXPECT_TRUE(Messages.empty());
}

TEST_F(FreqsTest, FailedSaveNamesFileAndReasonAndKeepsTheOldFile) {
    FreqsPageProbe f(*OpenFreqs().FreqSheet);
    WriteFile("plain", "not a folder");
    Select("Calling");
    f.FreqAttn()->click();
    const std::string target = (Dir / "plain" / "x.frq").string();
    NextFile = target;
    f.FreqSaveAsMenu()->trigger();
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_NE(Messages[0].find(target), std::string::npos);
    EXPECT_NE(Messages[0].find("Not a directory"), std::string::npos);
    EXPECT_TRUE(f.FreqsChanged());
    EXPECT_EQ(ReadFile("Tunerix.frq"), SampleTree);
    f.FreqSaveMenu()->trigger(); // still the file it was
    EXPECT_NE(ReadFile("Tunerix.frq").find("\tT\t"), std::string::npos);
}

TEST_F(FreqsTest, LoadReplacesTheTree) {
    WriteFile("small.frq",
              "Marine\t156MHz-162MHz\tNFM\t.\t25kHz\n\tCh16\t156.8MHz\tNFM\t.\t25kHz\n");
    MainWindow& w = OpenFreqs();
    FreqsPageProbe f(*w.FreqSheet);
    EXPECT_TRUE(f.FreqList()->isExpanded(Item(&w.Db.Root()))); // the file read at start-up shows
    FreqEntry* held = Select("Tower");
    f.FreqCutMenu()->trigger();
    Answer = QMessageBox::Discard;
    NextFile = (Dir / "small.frq").string();
    f.Page.FreqLoadMenuClick();
    EXPECT_EQ(Questions.size(), 1u); // the cut changed the tree
    EXPECT_EQ(Dialogs, std::vector<std::string>{"Load Frequencies From..."});
    EXPECT_EQ(Find("Airband"), nullptr);
    ASSERT_NE(Find("Ch16"), nullptr);
    EXPECT_EQ(w.Db.Root().GetFirstChild()->GetNext(), nullptr);
    EXPECT_EQ(f.SelectedEntry, &w.Db.Root());
    EXPECT_EQ(w.Db.HuntFolder(), nullptr);
    EXPECT_EQ(f.CutEntry(), held);
    EXPECT_EQ(Status(), "Loaded 2 entries from " + NextFile);
    EXPECT_TRUE(f.FreqList()->isExpanded(Item(&w.Db.Root())));

    // Save now writes the loaded file; a second load does not double the ranges.
    Answer = QMessageBox::Save;
    f.Page.FreqLoadMenuClick();
    EXPECT_EQ(Questions.size(), 2u); // a load is unsaved work too
    EXPECT_NE(ReadFile("small.frq").find("\tCh16\t"), std::string::npos);
    EXPECT_EQ(w.Db.Root().GetFirstChild()->GetNext(), nullptr);

    // A file that cannot be read leaves the tree and says so.
    NextFile = (Dir / "missing.frq").string();
    f.Page.FreqLoadMenuClick();
    ASSERT_NE(Find("Ch16"), nullptr);
    EXPECT_EQ(Status(), "Could not read " + NextFile + ": it is not there");
}

TEST_F(FreqsTest, LoadCancelledByTheQuestionShowsNoDialog) {
    FreqsPageProbe f(*OpenFreqs().FreqSheet);
    Select("Calling");
    f.FreqMute()->click();
    Answer = QMessageBox::Cancel;
    f.Page.FreqLoadMenuClick();
    EXPECT_EQ(Questions.size(), 1u);
    EXPECT_TRUE(Dialogs.empty());
    EXPECT_NE(Find("Calling"), nullptr);
}

TEST_F(FreqsTest, ClosingWithUnsavedChangesAsks) {
    const struct {
        int Answer;
        bool Closed;
        bool Saved;
    } cases[] = {{QMessageBox::Cancel, false, false},
                 {QMessageBox::Discard, true, false},
                 {QMessageBox::Save, true, true}};
    for (const auto& c : cases) {
        MainWindow& w = OpenFreqs();
        Questions.clear();
        Answer = c.Answer;
        Select("Calling");
        Probe(w.FreqSheet).FreqNewMenu()->trigger();
        w.close();
        SCOPED_TRACE(c.Answer);
        EXPECT_EQ(Questions, std::vector<std::string>{"Save changes to «Tunerix.frq»?"});
        EXPECT_EQ(w.isVisible(), !c.Closed);
        EXPECT_EQ(ReadFile("Tunerix.frq").find("New Entry") != std::string::npos, c.Saved);
        Close();
    }
}

TEST_F(FreqsTest, ClosingWithoutChangesDoesNotAsk) {
    MainWindow& w = OpenFreqs();
    Select("Calling"); // looking changes nothing
    Select("R1");
    w.close();
    EXPECT_TRUE(Questions.empty());
    EXPECT_FALSE(w.isVisible());
}

// The next start reads the file last saved, whatever its name: the settings hold it as it is
// (blanks at either end, quotes, characters the settings file uses, a path far beyond 255).
TEST_F(FreqsTest, TheFileSavedIsTheFileTheNextStartReads) {
    const std::string longFolder = std::string(200, 'd') + "/" + std::string(200, 'e');
    const struct {
        std::string Name;
    } cases[] = {
        {"saved.frq"},
        {" blanks at both ends .frq "},
        {"\"quoted\""},
        {"'single'"},
        {"semi;colon [x] key=value #.frq"},
        {"\xc3\xbcml\xc3\xa4ut \xc2\xabx\xc2\xbb.frq"},
        {longFolder + "/deep.frq"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::filesystem::path path = Dir / c.Name;
        std::filesystem::create_directories(path.parent_path());
        MainWindow& w = OpenFreqs();
        FreqsPageProbe f(*w.FreqSheet);
        Select("Calling");
        f.FreqNewMenu()->trigger();
        NextFile = path.string();
        f.FreqSaveAsMenu()->trigger();
        Select("Tower");
        f.FreqNewMenu()->trigger(); // unsaved: the exit question names the file
        Questions.clear();
        Answer = QMessageBox::Save;
        w.close();
        EXPECT_EQ(Questions, std::vector<std::string>{"Save changes to \xc2\xab" +
                                                      path.filename().string() + "\xc2\xbb?"});
        Close();
        EXPECT_EQ(ReadFile("Tunerix.frq"), SampleTree); // the default file is left alone

        MainWindow& again = Open();
        EXPECT_EQ(Probe(again.FreqSheet).FreqFilePath, path);
        EXPECT_EQ(Probe(again.FreqSheet).FreqFileName()->text().toStdString(),
                  path.filename().string());
        EXPECT_EQ(Status(), "Frequencies from " + path.filename().string());
        EXPECT_NE(Find("Calling"), nullptr);
        EXPECT_NE(Find("New Entry", Find("2m amateur band")->GetFirstChild()), nullptr);
        EXPECT_NE(Find("New Entry", Find("Airband")->GetFirstChild()), nullptr);
        EXPECT_FALSE(Probe(again.FreqSheet).FreqsChanged());
        Close();
        std::filesystem::remove(path);
    }
}

TEST_F(FreqsTest, TheFileLoadedIsTheFileTheNextStartReads) {
    WriteFile("loaded.frq", "Marine\t156MHz-162MHz\tNFM\t.\t25kHz\n");
    MainWindow& w = OpenFreqs();
    NextFile = (Dir / "loaded.frq").string();
    Answer = QMessageBox::Discard;
    Probe(w.FreqSheet).FreqLoadMenu()->trigger();
    w.close();
    Close();
    Open();
    EXPECT_EQ(Probe(Window->FreqSheet).FreqFilePath, Dir / "loaded.frq");
    EXPECT_NE(Find("Marine"), nullptr);
    EXPECT_EQ(Find("Tower"), nullptr);
}

// A remembered file that has gone: the default file is read and the status bar says so; the
// remembered name is kept and nothing is written until the user saves.
TEST_F(FreqsTest, AFileThatHasGoneFallsBackToTheDefault) {
    const std::string gone = (Dir / "gone.frq").string();
    WriteFile("Tunerix.ini", "[General]\nFrqFile=\"" + gone + "\"\n");
    MainWindow& w = OpenFreqs();
    EXPECT_NE(Find("Tower"), nullptr);
    EXPECT_EQ(Probe(w.FreqSheet).FreqFilePath, Dir / "Tunerix.frq");
    EXPECT_EQ(Probe(w.FreqSheet).FreqFileName()->text().toStdString(), "Tunerix.frq");
    EXPECT_EQ(Status(),
              gone + " is not there: read " + (Dir / "Tunerix.frq").string() + " instead");
    w.close();
    EXPECT_TRUE(Questions.empty());
    Close();
    EXPECT_EQ(IniFile(Dir / "Tunerix.ini").ReadString({"General", "FrqFile"}, "", 4096), gone);
    EXPECT_EQ(ReadFile("Tunerix.frq"), SampleTree);
    EXPECT_FALSE(std::filesystem::exists(gone));
}

TEST_F(FreqsTest, ClosingAfterASaveDoesNotAsk) {
    MainWindow& w = OpenFreqs();
    FreqsPageProbe f(*w.FreqSheet);
    Select("R1");
    f.FreqAttn()->click();
    f.FreqSaveMenu()->trigger();
    w.close();
    EXPECT_TRUE(Questions.empty());
    EXPECT_FALSE(w.isVisible());
}

} // namespace

// A popup menu shows no tool tips: each item's hint goes to the status bar while hovered.
TEST_F(FreqsTest, MenuHintsGoToTheStatusBar) {
    MainWindow& w = OpenFreqs();
    const FreqsPageProbe f(*w.FreqSheet);
    for (const QAction* a : {f.FreqNewMenu(), f.FreqCutMenu(), f.FreqPasteMenu(), f.FreqScanMenu(),
                             f.FreqLoadMenu(), f.FreqSaveMenu(), f.FreqSaveAsMenu()}) {
        EXPECT_FALSE(a->statusTip().isEmpty()) << a->text().toStdString();
        EXPECT_EQ(a->statusTip(), a->toolTip());
    }
    EXPECT_EQ(f.FreqNewMenu()->statusTip(), "Create new entry");
}
