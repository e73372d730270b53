// The Freqs page's commands: double-click, Scan, Load, Save, Save As and the exit question.
#include "FreqsFixture.h"

#include "FreqsPageProbe.h"

#include "IniFile.h"

#include "ScanPage.h"
#include "SearchPageProbe.h"

#include <QApplication>

#include <algorithm>
#include <functional>

namespace {

// Gives the position of the first logged command that starts with prefix; rfind(prefix, 0)
// compares at position 0 only, so a match further inside a command does not count. With no match
// the result is log.size(), one past the last valid index.
size_t IndexOf(const std::vector<std::string>& log, std::string_view prefix) {
    auto at = std::find_if(log.begin(), log.end(),
                           [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
    return static_cast<size_t>(at - log.begin());
}

TEST_F(FreqsTest, DoubleClickTunesOnTheEntrysOwnStep) {
    MainWindow& w = OpenFreqs();
    Tune(145500000, 25000); // a 25 kHz step would round 145.6125 MHz to 145.625 MHz
    // Tune has logged commands of its own; cleared here, the log holds only what the double-click
    // sends.
    Log.clear();
    DoubleClick("R1");
    Settle();
    EXPECT_EQ(Sim->GetFrequency(), 145612500);
    EXPECT_EQ(Sim->GetStep(), 12500);
    // The mask drops the other flag bits, so only modulation and mute are compared; 1 is the
    // modulation shown as NFM below.
    EXPECT_EQ(Sim->GetFlags() & (ModulationMask | FlagMute), 1 | FlagMute);
    // The order matters because the step still in force is 25 kHz, and 145612500 / 25000 = 5824.5
    // is not a whole number of steps, while 145612500 / 12500 = 11649 is.
    EXPECT_LT(IndexOf(Log, "ST"), IndexOf(Log, "RF"));
    // Current is the page that drives the receiver, currentWidget the page on view; a double-click
    // moves the first and leaves the user on the Freqs page.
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
    // Not even a step or mode command may go out: an entry that is refused must leave the receiver
    // as it was, not half set.
    EXPECT_TRUE(Log.empty());
    EXPECT_EQ(w.Current, w.TuneSheet);
    // The entry must not end up as a search either, so both the state and the button's caption are
    // checked.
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
    // Each range gets a window of its own, so the search started by one case cannot be mistaken
    // for that of the next.
    for (const auto& c : cases) {
        MainWindow& w = OpenFreqs();
        // Sets a step that differs from both entries' steps; the step found afterwards can then
        // only come from the entry.
        Tune(145500000, 12500);
        DoubleClick(c.Entry);
        Settle();
        SCOPED_TRACE(c.Entry);
        EXPECT_EQ(w.Current, w.SearchSheet);
        EXPECT_EQ(w.PageControl->currentWidget(), w.FreqSheet);
        EXPECT_EQ(Probe(w.SearchSheet).SearchStart()->text().toStdString(), "Stop");
        EXPECT_EQ(Probe(w.SearchSheet).SearchEnabled, 1);
        EXPECT_EQ(Probe(w.SearchSheet).SearchStep, c.StepHz);
        // The limits must be taken over exactly. On the entry's own grid they fit: 531000 / 9000 =
        // 59 and 1602000 / 9000 = 178, whereas 531000 / 12500 = 42.48 would be moved down to 42
        // steps, 525000 Hz.
        EXPECT_EQ(Probe(w.SearchSheet).SearchMin, c.MinHz);
        EXPECT_EQ(Probe(w.SearchSheet).SearchMax, c.MaxHz);
        // The sweep keeps the receiver busy on the engine thread: read what it last told.
        EXPECT_EQ(w.Engine().State().StepHz, c.StepHz);
        // 2 is AM, the modulation of both entries.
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
    // Walks one level only: the channels lie directly in the scan list, without the folder they
    // came from.
    for (FreqEntry* e = w.Db.ScanList().GetFirstChild(); e; e = e->GetNext())
        channels.push_back(e->GetMinFreq());
    // Two single frequencies are expected although the folder also holds the range SSB: a range is
    // not a channel to scan. The comparison covers the order as well.
    EXPECT_EQ(channels, (std::vector<int32_t>{145612500, 145500000}));
    EXPECT_EQ(w.Current, w.ScanSheet);
    EXPECT_EQ(w.PageControl->currentWidget(), w.FreqSheet);
}

TEST_F(FreqsTest, SaveWritesTheFileLastLoadedOrSaved) {
    FreqsPageProbe f(*OpenFreqs().FreqSheet);
    Select("Calling");
    f.FreqAttn()->click();
    f.FreqSaveMenu()->trigger();
    // Kept as the reference for the rest of the test: Save As must write the same bytes, and this
    // file must still hold them after a later Save to the other file.
    const std::string saved = ReadFile("Tunerix.frq");
    EXPECT_NE(saved.find("Calling"), std::string::npos);
    // The T between modulation and step is the click on FreqAttn; the files written by these tests
    // have a dot there for an entry without flags.
    EXPECT_NE(saved.find("145.5MHz\t\tNFM\tT\t12.5kHz"), std::string::npos);
    EXPECT_EQ(Status(), "Saved " + std::to_string(SampleEntries) + " entries to " +
                            (Dir / "Tunerix.frq").string());
    // A successful save makes the present tree the one that later changes are measured against.
    EXPECT_FALSE(f.FreqsChanged());

    // Save As: the dialog as the user sees it, then Save goes on writing that file.
    NextFile = (Dir / "other.frq").string();
    f.FreqSaveAsMenu()->trigger();
    EXPECT_EQ(Dialogs, std::vector<std::string>{"Save Frequencies As..."});
    EXPECT_EQ(f.FreqSaveAsDialog->nameFilters(),
              (QStringList{"Frequency Files (*.frq)", "All Files (*)"}));
    // Nothing changed between the two saves, so the second file must equal the first byte for
    // byte.
    EXPECT_EQ(ReadFile("other.frq"), saved);
    Select("Tower");
    f.FreqMute()->click();
    f.FreqSaveMenu()->trigger();
    // This half shows that Save has moved away from the first file, the next check that it now
    // writes the second. A Save that wrote both would fail here.
    EXPECT_EQ(ReadFile("Tunerix.frq"), saved);
    EXPECT_NE(ReadFile("other.frq").find("\tTower\t\t\t\t118.1MHz\t\tAM\tTM\t25kHz"),
              std::string::npos);

    NextFile.clear(); // cancelled: nothing written
    f.FreqSaveAsMenu()->trigger();
    // The dialog did open a second time; the empty NextFile is the user cancelling it, which is no
    // error and so brings no message.
    EXPECT_EQ(Dialogs.size(), 2u);
    EXPECT_TRUE(Messages.empty());
}

TEST_F(FreqsTest, FailedSaveNamesFileAndReasonAndKeepsTheOldFile) {
    FreqsPageProbe f(*OpenFreqs().FreqSheet);
    // An ordinary file named "plain" stands where the target path needs a folder, so opening
    // plain/x.frq fails whatever rights the test runs with.
    WriteFile("plain", "not a folder");
    Select("Calling");
    f.FreqAttn()->click();
    const std::string target = (Dir / "plain" / "x.frq").string();
    NextFile = target;
    f.FreqSaveAsMenu()->trigger();
    // ASSERT, because the next lines read Messages[0], which does not exist if no message was
    // shown.
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_NE(Messages[0].find(target), std::string::npos);
    EXPECT_NE(Messages[0].find("Not a directory"), std::string::npos);
    // The change has reached no file yet, so it must still count as unsaved; otherwise the exit
    // question would not come and the change would be lost.
    EXPECT_TRUE(f.FreqsChanged());
    EXPECT_EQ(ReadFile("Tunerix.frq"), SampleTree);
    // A failed Save As must not change the file Save writes to. The attenuator flag set above
    // therefore lands in Tunerix.frq, which the next line looks for.
    f.FreqSaveMenu()->trigger(); // still the file it was
    EXPECT_NE(ReadFile("Tunerix.frq").find("\tT\t"), std::string::npos);
}

TEST_F(FreqsTest, LoadReplacesTheTree) {
    WriteFile("small.frq",
              "Marine\t156MHz-162MHz\tNFM\t.\t25kHz\n\tCh16\t156.8MHz\tNFM\t.\t25kHz\n");
    MainWindow& w = OpenFreqs();
    FreqsPageProbe f(*w.FreqSheet);
    EXPECT_TRUE(f.FreqList()->isExpanded(Item(&w.Db.Root()))); // the file read at start-up shows
    // The pointer is kept to show further down that the very same entry is still held for pasting
    // after the tree around it has been replaced.
    FreqEntry* held = Select("Tower");
    f.FreqCutMenu()->trigger();
    // Must be set before the Load: the cut counts as an unsaved change, so the question comes
    // first and its answer decides whether the file dialog opens.
    Answer = QMessageBox::Discard;
    NextFile = (Dir / "small.frq").string();
    f.Page.FreqLoadMenuClick();
    EXPECT_EQ(Questions.size(), 1u); // the cut changed the tree
    EXPECT_EQ(Dialogs, std::vector<std::string>{"Load Frequencies From..."});
    EXPECT_EQ(Find("Airband"), nullptr);
    ASSERT_NE(Find("Ch16"), nullptr);
    // Marine is the root's only child, so the file has replaced the old folders and was not added
    // to them.
    EXPECT_EQ(w.Db.Root().GetFirstChild()->GetNext(), nullptr);
    // The entry selected before went with the old tree; the selection falls back to the root,
    // which is there in any tree.
    EXPECT_EQ(f.SelectedEntry, &w.Db.Root());
    EXPECT_EQ(w.Db.HuntFolder(), nullptr);
    // A cut entry no longer belongs to the tree, so replacing the tree must not destroy it: Paste
    // still has Tower to offer.
    EXPECT_EQ(f.CutEntry(), held);
    // Marine and Ch16 make two; the root is not counted.
    EXPECT_EQ(Status(), "Loaded 2 entries from " + NextFile);
    EXPECT_TRUE(f.FreqList()->isExpanded(Item(&w.Db.Root())));

    // Save now writes the loaded file; a second load does not double the ranges.
    Answer = QMessageBox::Save;
    // Answered with Save, this first writes the tree to small.frq and then reads the same file
    // back, so Marine must still be there once, not twice.
    f.Page.FreqLoadMenuClick();
    EXPECT_EQ(Questions.size(), 2u); // a load is unsaved work too
    EXPECT_NE(ReadFile("small.frq").find("\tCh16\t"), std::string::npos);
    EXPECT_EQ(w.Db.Root().GetFirstChild()->GetNext(), nullptr);

    // A file that cannot be read leaves the tree and says so.
    NextFile = (Dir / "missing.frq").string();
    // The name is not there to be read, so the tree of the previous load has to survive: the new
    // file must be read successfully before the old tree is given up.
    f.Page.FreqLoadMenuClick();
    ASSERT_NE(Find("Ch16"), nullptr);
    EXPECT_EQ(Status(), "Could not read " + NextFile + ": it is not there");
}

// Undone, a Load gives back the file Save writes with the tree: the tree read at start-up
// must not be written over the file loaded, nor the loaded one read at the next start.
TEST_F(FreqsTest, AnUndoneLoadSavesToTheFileTheTreeCameFrom) {
    // Kept as a string because the file is compared with it byte for byte after the undo and the
    // Save.
    const std::string small =
        "Marine\t156MHz-162MHz\tNFM\t.\t25kHz\n\tCh16\t156.8MHz\tNFM\t.\t25kHz\n";
    WriteFile("small.frq", small);
    MainWindow& w = OpenFreqs();
    FreqsPageProbe f(*w.FreqSheet);
    // The path Save used before the Load; the undo must bring back exactly this one.
    const std::filesystem::path started = f.FreqFilePath;
    NextFile = (Dir / "small.frq").string();
    f.Page.FreqLoadMenuClick();
    ASSERT_NE(Find("Ch16"), nullptr);
    EXPECT_EQ(f.FreqFilePath, Dir / "small.frq");
    // The key goes to the list, so the list is given the focus first, as when the user works in
    // the tree.
    f.FreqList()->setFocus();
    QTest::keyClick(f.FreqList(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_NE(Find("Tower"), nullptr);
    // Path and tree belong to one undo step. If only the tree came back, the Save below would
    // write the start-up tree over small.frq.
    EXPECT_EQ(f.FreqFilePath, started);
    f.FreqSaveMenu()->trigger();
    EXPECT_EQ(ReadFile("small.frq"), small);
    EXPECT_NE(ReadFile("Tunerix.frq").find("\tTower\t"), std::string::npos);
    EXPECT_TRUE(Messages.empty());
    // Redone, the loaded file is Save's again.
    QTest::keyClick(f.FreqList(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(f.FreqFilePath, Dir / "small.frq");
}

TEST_F(FreqsTest, LoadCancelledByTheQuestionShowsNoDialog) {
    FreqsPageProbe f(*OpenFreqs().FreqSheet);
    Select("Calling");
    f.FreqMute()->click();
    // The question comes before the file dialog, so Cancel ends the command there: one question,
    // no dialog, and the tree stays.
    Answer = QMessageBox::Cancel;
    f.Page.FreqLoadMenuClick();
    EXPECT_EQ(Questions.size(), 1u);
    EXPECT_TRUE(Dialogs.empty());
    EXPECT_NE(Find("Calling"), nullptr);
}

TEST_F(FreqsTest, ClosingWithUnsavedChangesAsks) {
    // Closed says whether the window goes, Saved whether the new entry is in the file afterwards.
    // Cancel and Discard both write nothing and differ only in the window.
    const struct {
        int Answer;
        bool Closed;
        bool Saved;
    } cases[] = {{QMessageBox::Cancel, false, false},
                 {QMessageBox::Discard, true, false},
                 {QMessageBox::Save, true, true}};
    for (const auto& c : cases) {
        MainWindow& w = OpenFreqs();
        // The fixture's list carries on from one case to the next, and the comparison below
        // expects exactly one question.
        Questions.clear();
        Answer = c.Answer;
        Select("Calling");
        Probe(w.FreqSheet).FreqNewMenu()->trigger();
        w.close();
        SCOPED_TRACE(c.Answer);
        EXPECT_EQ(Questions, std::vector<std::string>{"Save changes to «Tunerix.frq»?"});
        EXPECT_EQ(w.isVisible(), !c.Closed);
        // The left side is true when the text was found; it must match Saved in both directions,
        // so an unwanted write fails as much as a missing one.
        EXPECT_EQ(ReadFile("Tunerix.frq").find("New Entry") != std::string::npos, c.Saved);
        // After Cancel the window is still open; it has to be gone before the next case opens its
        // own.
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
    // Each folder name has 200 characters, below the usual limit of 255 for a single name, while
    // together they make 401 characters before the file name is added: only the whole path is
    // long.
    const std::string longFolder = std::string(200, 'd') + "/" + std::string(200, 'e');
    // The last but one name is spelt as UTF-8 bytes. A hex escape runs on as long as hex digits
    // follow, so a letter from a to f right after one would be swallowed; the letters used here
    // end it.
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
        // Needed for the long path only; for the other names the parent is Dir itself, which is
        // there already, and the call does nothing.
        std::filesystem::create_directories(path.parent_path());
        MainWindow& w = OpenFreqs();
        FreqsPageProbe f(*w.FreqSheet);
        Select("Calling");
        // The first of two new entries, written by Save As. The second, under Airband, is written
        // only by the Save at exit, so finding both after the restart shows that both writes went
        // to this path.
        f.FreqNewMenu()->trigger();
        NextFile = path.string();
        f.FreqSaveAsMenu()->trigger();
        Select("Tower");
        f.FreqNewMenu()->trigger(); // unsaved: the exit question names the file
        Questions.clear();
        Answer = QMessageBox::Save;
        w.close();
        // The question gives the file name without its folders: for the long path it is just
        // deep.frq.
        EXPECT_EQ(Questions, std::vector<std::string>{"Save changes to \xc2\xab" +
                                                      path.filename().string() + "\xc2\xbb?"});
        Close();
        EXPECT_EQ(ReadFile("Tunerix.frq"), SampleTree); // the default file is left alone

        // Nothing here tells the second window which file to read; it can only know from the
        // settings the first one left behind.
        MainWindow& again = Open();
        EXPECT_EQ(Probe(again.FreqSheet).FreqFilePath, path);
        EXPECT_EQ(Probe(again.FreqSheet).FreqFileName()->text().toStdString(),
                  path.filename().string());
        EXPECT_EQ(Status(), "Frequencies from " + path.filename().string());
        EXPECT_NE(Find("Calling"), nullptr);
        // The search starts inside the folder, since a plain search for "New Entry" could not tell
        // the two new entries apart.
        EXPECT_NE(Find("New Entry", Find("2m amateur band")->GetFirstChild()), nullptr);
        EXPECT_NE(Find("New Entry", Find("Airband")->GetFirstChild()), nullptr);
        // Reading the remembered file at start is not a change, so closing this window needs no
        // question.
        EXPECT_FALSE(Probe(again.FreqSheet).FreqsChanged());
        Close();
        std::filesystem::remove(path);
    }
}

TEST_F(FreqsTest, TheFileLoadedIsTheFileTheNextStartReads) {
    WriteFile("loaded.frq", "Marine\t156MHz-162MHz\tNFM\t.\t25kHz\n");
    MainWindow& w = OpenFreqs();
    NextFile = (Dir / "loaded.frq").string();
    // Used at exit: a load counts as unsaved work, so the question comes. Discard writes no
    // frequencies, yet the loaded file's name must still be remembered.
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
    // Written before the window opens, because the remembered name is read at start.
    WriteFile("Tunerix.ini", "[General]\nFrqFile=\"" + gone + "\"\n");
    MainWindow& w = OpenFreqs();
    EXPECT_NE(Find("Tower"), nullptr);
    // The path follows the file really read, so that a Save would write the default file and not
    // bring the missing one into being.
    EXPECT_EQ(Probe(w.FreqSheet).FreqFilePath, Dir / "Tunerix.frq");
    EXPECT_EQ(Probe(w.FreqSheet).FreqFileName()->text().toStdString(), "Tunerix.frq");
    EXPECT_EQ(Status(),
              gone + " is not there: read " + (Dir / "Tunerix.frq").string() + " instead");
    w.close();
    // Falling back is not a change by the user; the tree equals its file, so there is nothing to
    // ask.
    EXPECT_TRUE(Questions.empty());
    Close();
    // The old name stays in the settings, so the file is read again at a later start if it has
    // come back by then.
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

// A folder of 50 entries: 45 channels and a folder of 4.
std::string FiftyEntries() {
    // A line's leading tabs give its depth: none for Fifty, one for its channels and Inner, two
    // for what Inner holds. The text has 51 lines, as Fifty is not among the 50 entries below it.
    std::string text = "Fifty\t430MHz-440MHz\tNFM\t.\t25kHz\n";
    // The highest channel is 430000000 + 44 * 25000 = 431100000 Hz, inside the folder's range.
    // Whole Hz need no rounding when read back.
    for (int c = 0; c < 45; ++c)
        text += "\tCh " + std::to_string(c) + "\t" + std::to_string(430000000 + c * 25000) +
                "Hz\tNFM\t.\t25kHz\n";
    text += "\tInner\t438MHz-439MHz\tNFM\t.\t25kHz\n";
    for (int c = 0; c < 4; ++c)
        text += "\t\tIn " + std::to_string(c) + "\t" + std::to_string(438000000 + c * 25000) +
                "Hz\tNFM\t.\t25kHz\n";
    return text;
}

// Delete, from the key and from the menu, takes the folder and all it holds; Ctrl+Z brings
// every entry back as it was saved, Ctrl+Shift+Z and Ctrl+Y delete it again.
TEST_F(FreqsTest, DeleteOfAFolderOf50EntriesIsUndoneAndRedone) {
    for (const bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "Del key" : "menu");
        MainWindow& w = OpenFreqs(SampleTree + FiftyEntries());
        FreqsPageProbe f(*w.FreqSheet);
        Activate();
        // The focus is set again before each key, since a command in between may have moved it
        // away from the list.
        auto press = [&](int key, Qt::KeyboardModifiers modifiers = {}) {
            f.FreqList()->setFocus();
            QTest::keyClick(f.FreqList(), static_cast<Qt::Key>(key), modifiers);
        };
        // The root is never deleted.
        press(Qt::Key_Delete);
        // Emitted by hand because the menu is not opened here; the items are enabled or disabled
        // at this signal.
        f.FreqMenu()->aboutToShow();
        EXPECT_FALSE(f.FreqDeleteMenu()->isEnabled());
        // Neither the key nor the menu may leave an empty step behind, which Undo would then
        // offer.
        EXPECT_EQ(f.Db.History().count(), 0);

        FreqEntry* fifty = Select("Fifty");
        ASSERT_EQ(fifty->CountBelow(), 50u);
        // The whole tree as file text; comparing texts catches any lost field, flag or change of
        // order after the undo.
        const std::string saved = TreeText("before.frq");
        if (byKey) {
            press(Qt::Key_Delete);
        } else {
            f.FreqMenu()->aboutToShow();
            ASSERT_TRUE(f.FreqDeleteMenu()->isEnabled());
            f.FreqDeleteMenu()->trigger();
        }
        EXPECT_EQ(Find("Fifty"), nullptr);
        EXPECT_EQ(Find("In 2"), nullptr);
        // fifty still points to a living object here: the undo step keeps the deleted folder,
        // which is why it may be used again below.
        EXPECT_FALSE(Item(fifty).isValid());
        EXPECT_EQ(Status(), "Deleted Fifty and the 50 entries it held; Undo brings them back");
        EXPECT_EQ(f.SelectedEntry, &w.Db.Root());
        EXPECT_TRUE(f.FreqsChanged());
        EXPECT_EQ(f.FreqUndoMenu()->text(), "Undo Delete Fifty");
        const std::string deleted = TreeText("deleted.frq");
        // A file has one line per entry, so the count shows that all 51 lines went and none of the
        // sample's did.
        EXPECT_EQ(std::count(deleted.begin(), deleted.end(), '\n'), SampleEntries);

        press(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(TreeText("undone.frq"), saved);
        // The same object comes back, not a copy, so pointers to the entry taken before the delete
        // are valid in the tree again.
        EXPECT_EQ(Find("Fifty"), fifty);
        // 46 rows directly below: 45 channels and Inner. Inner's own four lie one level deeper.
        EXPECT_EQ(NodeNames(fifty).size(), 46u) << "its rows are back in the tree";
        EXPECT_FALSE(f.FreqsChanged()) << "as it was read";
        EXPECT_EQ(f.FreqRedoMenu()->text(), "Redo Delete Fifty");
        press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(TreeText("redone.frq"), deleted);
        EXPECT_TRUE(f.FreqsChanged());
        press(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(TreeText("undone.frq"), saved);
        press(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(TreeText("redone.frq"), deleted);
        Close();
    }
}

// Each change the user makes on the page is one step, named in the Undo item; undone, the
// tree is as saved before it, byte for byte; redone, as after it.
TEST_F(FreqsTest, EachChangeIsOneUndoStep) {
    WriteFile("chirp-list.csv", "Location,Name,Frequency,Mode\n1,Repeater,145.775000,FM\n");
    WriteFile("small.frq", "Marine\t156MHz-162MHz\tNFM\t.\t25kHz\n");
    // The lambdas below capture this variable by reference; the loop points it at the probe of the
    // window just opened, so they must not run before that.
    FreqsPageProbe* f = nullptr;
    auto rename = [&](const char* entry, const char* name) {
        f->FreqList()->edit(Item(Select(entry)));
        QLineEdit* editor = Editor();
        // An ASSERT inside a lambda leaves the lambda only; the test goes on with the next line
        // after the call.
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, QString::fromUtf8(name));
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents(); // the editor commits from the event loop
    };
    auto cut = [&](const char* entry) {
        Select(entry);
        f->FreqCutMenu()->trigger();
    };
    // First prepares the tree before the steps are counted. For Paste Tower the cut is already one
    // step, so the paste must raise the count from 1 to 2 and its undo must lead back to the tree
    // without Tower.
    const struct {
        const char* Step;
        std::function<void()> First; // what comes before, if anything
        std::function<void()> Change;
    } cases[] = {
        {"Edit Calling", nullptr,
         [&] {
             Select("Calling");
             f->FreqAttn()->click();
         }},
        {"Edit Airband", nullptr,
         [&] {
             Select("Airband");
             PickItem(f->FreqStep(), "12.5kHz");
         }},
        {"Rename R1", nullptr, [&] { rename("R1", "Alpha repeater"); }},
        {"New entry", nullptr,
         [&] {
             Select("Airband");
             f->FreqNewMenu()->trigger();
         }},
        {"Cut Tower", nullptr, [&] { cut("Tower"); }},
        {"Paste Tower", [&] { cut("Tower"); },
         [&] {
             Select("Empty band");
             f->FreqPasteMenu()->trigger();
         }},
        {"Delete 2m amateur band", nullptr,
         [&] {
             Select("2m amateur band");
             f->FreqDeleteMenu()->trigger();
         }},
        {"Import chirp-list.csv", nullptr,
         [&] {
             Select("Calling");
             NextFile = (Dir / "chirp-list.csv").string();
             f->FreqImportMenu()->trigger();
         }},
        {"Load small.frq", nullptr,
         [&] {
             NextFile = (Dir / "small.frq").string();
             f->FreqLoadMenu()->trigger();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Step);
        FreqsPageProbe probe(*OpenFreqs().FreqSheet);
        f = &probe;
        if (c.First) c.First();
        // True only for the case with a First: after undoing the paste the cut is still unsaved,
        // so the undo has to restore this value and not simply false.
        const bool changedBefore = f->FreqsChanged();
        const int steps = f->Db.History().count();
        const std::string before = TreeText("before.frq");
        c.Change();
        // Exactly one more: a command that changes several entries, such as an import or a load,
        // must still be undone by a single Undo.
        EXPECT_EQ(f->Db.History().count(), steps + 1);
        EXPECT_TRUE(f->FreqsChanged());
        const std::string after = TreeText("after.frq");
        EXPECT_NE(after, before);
        EXPECT_EQ(f->FreqUndoMenu()->text().toStdString(), std::string("Undo ") + c.Step);

        f->FreqUndoMenu()->trigger();
        EXPECT_EQ(TreeText("undone.frq"), before);
        EXPECT_EQ(f->FreqsChanged(), changedBefore);
        EXPECT_EQ(f->FreqRedoMenu()->text().toStdString(), std::string("Redo ") + c.Step);
        // Undo may take away the very entry that was selected, as with New entry; the selection
        // must then move to one that is in the tree.
        EXPECT_TRUE(f->Db.InTree(f->SelectedEntry)) << "the panel shows a living entry";
        f->FreqRedoMenu()->trigger();
        EXPECT_EQ(TreeText("redone.frq"), after);
        EXPECT_TRUE(f->Db.InTree(f->SelectedEntry));
        Close();
    }
}

// The exit question asks only when the tree differs from what was read or last saved, however
// the user got there by undoing and redoing.
TEST_F(FreqsTest, TheExitQuestionAsksOnlyWhenSomethingIsUnsaved) {
    enum Act { Change, Save, Undo, Redo };
    // Asks compares the tree with the file, not with the number of steps. After Change, Save, Undo
    // the file holds the change and the tree does not, so the question is due although all was
    // undone.
    const struct {
        const char* Name;
        std::vector<Act> Acts;
        bool Asks;
    } cases[] = {
        {"undone back to what was read", {Change, Change, Undo, Undo}, false},
        {"undone back to what was saved", {Change, Save, Change, Undo}, false},
        {"undone past the save", {Change, Save, Undo}, true},
        {"redone after the undo", {Change, Undo, Redo}, true},
        {"undone, then another change", {Change, Undo, Change}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        MainWindow& w = OpenFreqs();
        FreqsPageProbe f(*w.FreqSheet);
        int made = 0;
        for (Act a : c.Acts) {
            if (a == Change) {
                // Successive changes go to different entries, first Calling and then Tower. Two
                // clicks on the mute of one entry would cancel each other and leave a tree equal
                // to its file.
                Select(made++ % 2 ? "Tower" : "Calling");
                f.FreqMute()->click();
            }
            if (a == Save) f.FreqSaveMenu()->trigger();
            if (a == Undo) f.FreqUndoMenu()->trigger();
            if (a == Redo) f.FreqRedoMenu()->trigger();
        }
        Questions.clear();
        // With Cancel the window stays open exactly when the question was asked, so the visibility
        // checked below confirms the count.
        Answer = QMessageBox::Cancel;
        w.close();
        EXPECT_EQ(Questions.size(), c.Asks ? 1u : 0u);
        EXPECT_EQ(w.isVisible(), c.Asks);
        Close();
    }
}

} // namespace

// A popup menu shows no tool tips: each item's hint goes to the status bar while hovered.
TEST_F(FreqsTest, MenuHintsGoToTheStatusBar) {
    MainWindow& w = OpenFreqs();
    const FreqsPageProbe f(*w.FreqSheet);
    for (const QAction* a : {f.FreqNewMenu(), f.FreqCutMenu(), f.FreqPasteMenu(), f.FreqScanMenu(),
                             f.FreqLoadMenu(), f.FreqSaveMenu(), f.FreqSaveAsMenu()}) {
        // Qt returns an action's own text as its tool tip when none was set, but an empty status
        // tip; both checks together demand a hint that was really given.
        EXPECT_FALSE(a->statusTip().isEmpty()) << a->text().toStdString();
        EXPECT_EQ(a->statusTip(), a->toolTip());
    }
    EXPECT_EQ(f.FreqNewMenu()->statusTip(), "Create new entry");
}
