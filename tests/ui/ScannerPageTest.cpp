// The AR8000 page, acted on through its buttons against the simulated receiver's memory.
#include "WindowFixture.h"

#include "SearchPageProbe.h"

#include "FreqEntry.h"
#include "FreqsPageProbe.h"
#include "LockoutDialog.h"
#include "Lockouts.h"
#include "MemoryPage.h"
#include "ScanPageProbe.h"
#include "SearchPage.h"

#include <QListWidget>
#include <QMenu>
#include <QStatusBar>
#include <QTreeView>
#include <QUndoStack>

#include <mutex>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// The status text as the status bar last painted it; goes with the bar. Painted on the GUI
// thread, read by the receiver's observer on the engine thread.
class PaintWatch : public QObject {
public:
    // The bar is passed as QObject parent, so Qt deletes the watch together with the bar and no
    // test has to. As an event filter it sees the bar's events before the bar handles them.
    explicit PaintWatch(QStatusBar* bar) : QObject(bar), Bar(bar) { bar->installEventFilter(this); }
    std::string Painted() const {
        // The observer calls this from the engine thread, where the status bar itself must not be
        // touched. It gets a copy made under the lock, so a paint at the same moment cannot change
        // the string while it is read.
        std::lock_guard<std::mutex> hold(Lock);
        return Text;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            // The message is taken when the paint event arrives, not when it is set. A text that
            // was set but replaced before the bar repainted is therefore not recorded, which is
            // what lets the tests tell a shown status from a merely assigned one.
            std::lock_guard<std::mutex> hold(Lock);
            Text = Bar->currentMessage().toStdString();
        }
        // Returning false hands the event on to the bar; true would swallow it, and the bar would
        // stop painting and handling its other events.
        return false;
    }

private:
    QStatusBar* Bar;
    // Mutable because Painted() is const and still has to lock.
    mutable std::mutex Lock;
    // Guarded by Lock, and empty until the bar's first paint after the watch was installed.
    std::string Text;
};

// Collects the names of the direct children in sibling order, without going deeper. A null parent
// gives an empty list, so a folder that was not made fails as a plain mismatch instead of a crash.
Lines Names(const FreqEntry* parent) {
    Lines names;
    for (const FreqEntry* c = parent ? parent->GetFirstChild() : nullptr; c; c = c->GetNext())
        names.push_back(c->GetName());
    return names;
}

// The rows below parent, every folder's rows made.
int CountRows(const QAbstractItemModel& model, const QModelIndex& parent) {
    // A row counts as one plus everything below it: two folders of three entries each give 2 * (1
    // + 3) = 8. Children are asked for under column 0, where a tree model keeps them.
    int n = 0;
    for (int i = 0; i < model.rowCount(parent); ++i)
        n += 1 + CountRows(model, model.index(i, 0, parent));
    return n;
}

// The empty index stands for the model's invisible root, so top-level rows are included. Counting
// through the view's model shows whether the Freqs page followed a change, which the database's
// own names cannot tell.
int TreeItems(const QTreeView* tree) {
    return CountRows(*tree->model(), {});
}

// "<name> on Mar 4 1999 at 09:30"
bool IsTimestamped(const std::string& text, const std::string& name) {
    // The pattern describes what follows the name, leading space included, and checks only the
    // shape of the date, so the result does not depend on the clock. It is static because building
    // a regex is slow.
    static const std::regex stamp(" on [A-Z][a-z]{2} [0-9]{1,2} [0-9]{4} at [0-9]{2}:[0-9]{2}");
    // The prefix test has to come first: substr throws when the name is longer than the text.
    // regex_match must consume the whole rest, so "Scan Bank #B on ..." does not pass for the name
    // "Scan Bank".
    return text.starts_with(name) && std::regex_match(text.substr(name.size()), stamp);
}

// The initializers are positional, so the order of SimChannel's members matters here. The tag is
// given before the step and modulation to let most callers leave those two at their defaults.
SimChannel Channel(int freqHz, const char* tag, int stepHz = 12500, int modulation = 1) {
    return {true, {freqHz, stepHz, modulation, false, false}, false, tag};
}

// The frequency inside the tuning part stays 0, since a range is described by its two limits. The
// modulation comes after the tag, so a caller that needs another one writes it last, as the "Air"
// case does with 2.
SimRange Range(int lowHz, int highHz, int stepHz, const char* tag, int modulation = 1) {
    return {true, lowHz, highHz, {0, stepHz, modulation, false, false}, tag};
}

// A receiver that signs off when it goes, as the serial one does, so that the log shows
// where the sign-off falls among the last commands.
class SigningOffSim : public BoxedSim {
public:
    using BoxedSim::BoxedSim;
    // The derived destructor runs before the base's, so the simulator is still whole when it takes
    // this command. That makes EX the last entry a closing window leaves in the log.
    ~SigningOffSim() override { Command("EX", nullptr, 0); }
};

// Tests open the page, press a button, let the transfer finish, and then compare three things: the
// commands in Seen, the simulated memory and the database. Seen is filled on the engine thread
// without a lock, so it is read or cleared only while the engine is settled.
class ScannerPageTest : public WindowTest {
protected:
    MainWindow& OpenPage() {
        MainWindow& w = Open();
        // A scan or search made current here steps only when asked: the receiver, and the
        // log its observer writes, stay still between requests.
        w.StepByHand();
        // Only a window on the screen paints; a repaint then paints at once.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        Settle(); // the display timer may have asked for a level meanwhile
        // Made before the observer is set, because the observer dereferences Watch on the first
        // command it sees. The status bar owns it, so a window opened later in the same test needs
        // a new one.
        Watch = new PaintWatch(w.StatusBar);
        // Every command the receiver gets, with the status text showing at that moment.
        Sim->Model().SetObserver([this](std::string_view command, const auto&) {
            // The command arrives as a view, so it is copied into a string that can outlast the
            // call.
            Seen.emplace_back(std::string(command), Watch->Painted());
        });
        ClickTab(w.ScannerSheet);
        // Drops whatever showing the page caused, so that counts and first entries in a test refer
        // to its own button presses.
        Seen.clear();
        return w;
    }
    // Presses a button of the page and lets the transfer it starts run to its end.
    void Click(QPushButton* button) {
        button->click();
        Settle();
    }
    // The status shown with each command that starts with prefix.
    std::vector<std::pair<std::string, std::string>> SeenWith(const std::string& prefix) const {
        // Returns copies in the order the commands were sent, so a later Seen.clear() leaves the
        // result intact. The match is by prefix: "SR" finds SRA through SRJ, while "MXd" narrows
        // the writes to a single bank.
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& s : Seen)
            if (s.first.starts_with(prefix)) out.push_back(s);
        return out;
    }
    // The message in force now, read on the GUI thread; the texts in Seen are the painted ones
    // from the moment of a command.
    std::string Status() const { return Window->StatusBar->currentMessage().toStdString(); }
    // A reference into the simulator, so tests can plant or inspect channels without sending a
    // command, and Seen does not grow from it.
    SimMemory& Memory() { return Sim->Model().Memory(); }
    int ScanCount() const { return int(Names(&Window->Db.ScanList()).size()); }

    // Builds and shows the window on a receiver that signs off, logging into Log.
    MainWindow& OpenSigningOff() {
        // The factory has to be replaced before Open(), which builds the receiver. This way of
        // opening sets neither Watch nor the observer: Seen stays empty, and the test reads Log
        // instead.
        MakeSim = [](const char* lineEnd, ErrorBoxFn box) -> std::unique_ptr<BoxedSim> {
            return std::make_unique<SigningOffSim>(lineEnd, std::move(box));
        };
        return Open();
    }

    PaintWatch* Watch = nullptr; // lives as long as the window
    // The command first, then the status text painted when it was received.
    std::vector<std::pair<std::string, std::string>> Seen;
};

// What the simulator's bank A holds at the start, in channel order. Whole lists are compared, so
// the order counts, and the six names are also where "Saved 6 channels" comes from.
const Lines BankA = {"Calling", "R0", "R1", "R2", "R3", "Ch16"};
const Lines BankB = {"Tower", "Guard", "Apprch", "Volmet"};

TEST_F(ScannerPageTest, ThePageHasItsBoxesAndButtons) {
    MainWindow& w = OpenPage();
    MemoryPage& m = *w.ScannerSheet;
    const struct {
        QPushButton* button;
        const char* caption;
        const char* hint;
    } buttons[] = {
        {Control<QPushButton>(&m, "Save Search To This Range"), "Save Search To This Range",
         "Save search parameters to selected range"},
        {Control<QPushButton>(&m, "Set This Range To Search"), "Set This Range To Search",
         "Start searching through selected range"},
        {Control<QPushButton>(&m, "Download All Ranges"), "Download All Ranges",
         "Download all search ranges"},
        {Control<QPushButton>(&m, "Save Scan To This Bank"), "Save Scan To This Bank",
         "Save scanned frequencies to selected bank"},
        {Control<QPushButton>(&m, "Set This Bank To Scan"), "Set This Bank To Scan",
         "Scan frequencies from selected bank"},
        {Control<QPushButton>(&m, "Add This Bank To Scan"), "Add This Bank To Scan",
         "Add frequencies from selected bank to scan"},
        {Control<QPushButton>(&m, "Download This Bank"), "Download This Bank",
         "Download contents of selected bank"},
        {Control<QPushButton>(&m, "Clear This Bank"), "Clear This Bank", "Clear selected bank"},
        {Control<QPushButton>(&m, "Download All Banks"), "Download All Banks",
         "Download all banks (takes long time!)"},
        {Control<QPushButton>(&m, "Clear All Banks"), "Clear All Banks", "Clear all banks"},
    };
    // The lookup is by accessible name, and the assertion stops the test before a missing button
    // is dereferenced.
    for (const auto& b : buttons) {
        ASSERT_NE(b.button, nullptr) << b.caption;
        EXPECT_EQ(b.button->text().toStdString(), b.caption);
        EXPECT_EQ(b.button->toolTip().toStdString(), b.hint) << b.caption;
        EXPECT_TRUE(m.isAncestorOf(b.button)) << b.caption;
    }
    const struct {
        QComboBox* box;
        const char* prefix;
    } boxes[] = {{Control<QComboBox>(&m, "Current Search Range"), "Range #"},
                 {Control<QComboBox>(&m, "Current Scan Bank"), "Bank #"}};
    for (const auto& b : boxes) {
        // Twenty entries: indexes 0 to 9 are the letters A to J and 10 to 19 are a to j. Checking
        // both ends of both halves catches a shifted or swapped half.
        ASSERT_EQ(b.box->count(), 20);
        EXPECT_FALSE(b.box->isEditable());
        EXPECT_EQ(b.box->currentIndex(), 0);
        const std::string p = b.prefix;
        EXPECT_EQ(b.box->itemText(0).toStdString(), p + "A");
        EXPECT_EQ(b.box->itemText(9).toStdString(), p + "J");
        EXPECT_EQ(b.box->itemText(10).toStdString(), p + "a");
        EXPECT_EQ(b.box->itemText(19).toStdString(), p + "j");
    }
    // The locked-out panel lists the program's lockouts, with Unlock for the selected ones.
    for (QLabel* label : m.findChildren<QLabel*>())
        EXPECT_NE(label->text(), "Not implemented yet");
    QListWidget* lockouts = Control<QListWidget>(&m, "Lockouts");
    QPushButton* unlock = Control<QPushButton>(&m, "Unlock");
    ASSERT_NE(lockouts, nullptr);
    ASSERT_NE(unlock, nullptr);
    EXPECT_EQ(lockouts->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(lockouts->count(), 0);
    EXPECT_FALSE(unlock->isEnabled());
    EXPECT_FALSE(unlock->toolTip().isEmpty());
}

// The panel follows every change of the lockouts, wherever it was made; its Unlock goes the
// lockouts box's way: saved, and the scan and the box follow.
TEST_F(ScannerPageTest, TheLockoutPanelListsTheLockoutsAndUnlocks) {
    MainWindow& w = OpenPage();
    MemoryPage& m = *w.ScannerSheet;
    QListWidget* panel = Control<QListWidget>(&m, "Lockouts");
    QPushButton* unlock = Control<QPushButton>(&m, "Unlock");
    // The scan list has to be filled before the lockout, since the scan page's menu acts on its
    // current line; row 1 of bank A is R0.
    Click(Control<QPushButton>(&m, "Add This Bank To Scan")); // scanning, behind this page
    ASSERT_EQ(Names(&w.Db.ScanList()), BankA);
    // R0 (145.6 MHz) locked out from the scan list, a stretch from the search display.
    Probe(w.ScanSheet).ScanList()->setCurrentRow(1);
    Probe(w.ScanSheet).ScanLockMenu()->trigger();
    QMenu* menu = w.SearchSheet->LockoutMenu(145025000, 145050000);
    ASSERT_FALSE(menu->actions().isEmpty());
    menu->actions()[0]->trigger();
    // R0 was locked out first, yet the stretch is expected above it: the lines go by frequency,
    // not by the order in which they were made.
    const std::vector<std::string> both = {"145.025MHz - 145.05MHz   145.025 - 145.05 MHz",
                                           "145.6MHz   R0"};
    auto lines = [](const QListWidget* list) {
        std::vector<std::string> out;
        for (int i = 0; i < list->count(); ++i)
            out.push_back(list->item(i)->text().toStdString());
        return out;
    };
    EXPECT_EQ(lines(panel), both);
    // Runs twelve steps over the six channels, two full passes, so a channel in the scan's turn
    // comes up wherever the scan happened to stand. The log is cleared first, or a tuning from
    // before the lockout would count.
    auto scanTunes = [&](const char* rf) {
        Seen.clear();
        for (size_t i = 0; i < 2 * BankA.size(); ++i) {
            w.Engine().StepNow();
            Settle();
        }
        return !SeenWith(rf).empty();
    };
    EXPECT_FALSE(scanTunes("RF0145600000"));

    // With the box open while the panel's Unlock is pressed, both lists have to lose the line, not
    // just the one that was clicked.
    Probe(w.SearchSheet).LockoutsButton()->click(); // the box open beside the panel
    ASSERT_NE(w.LockoutBox, nullptr);
    EXPECT_EQ(lines(w.LockoutBox->LockoutList), both);
    panel->item(1)->setSelected(true);
    EXPECT_TRUE(unlock->isEnabled());
    unlock->click();
    Settle();
    EXPECT_EQ(lines(panel), std::vector<std::string>{both[0]});
    EXPECT_EQ(lines(w.LockoutBox->LockoutList), std::vector<std::string>{both[0]});
    EXPECT_FALSE(unlock->isEnabled());
    EXPECT_TRUE(scanTunes("RF0145600000"));
    // A second object loads the file from disk, which proves that the unlock was saved and not
    // merely applied in memory. The size check below keeps two empty lists from passing as equal.
    Lockouts saved(Dir / LockoutFileName);
    saved.Load();
    EXPECT_EQ(saved.Ranges(), w.LockedOut.Ranges());
    ASSERT_EQ(saved.Ranges().size(), 1u);

    // Unlocked in the box: the panel follows; read again at the next start.
    w.LockoutBox->LockoutList->item(0)->setSelected(true);
    w.LockoutBox->UnlockClick();
    EXPECT_EQ(panel->count(), 0);
    // Equal limits make a lockout of a single frequency, which is listed as "146MHz" and not as a
    // stretch. It is added behind the pages' backs, so LockoutsChanged() has to be called by hand.
    w.Db.LockedOut().Add({146000000, 146000000, "Birdie"});
    w.LockoutsChanged();
    Close();
    OpenPage();
    // The old window went with Close(), and w, m and panel with it, so the panel is looked up
    // again through Window.
    EXPECT_EQ(lines(Control<QListWidget>(Window->ScannerSheet, "Lockouts")),
              std::vector<std::string>{"146MHz   Birdie"});
}

// Ten ranges are asked for, A to J, and the ones that hold something become entries of one new
// folder. A range without a tag is named after its letter, as "Bank #D" shows.
TEST_F(ScannerPageTest, DownloadAllRangesMakesOneFolderOfTheRangesThatCame) {
    MainWindow& w = OpenPage();
    MemoryPage& m = *w.ScannerSheet;
    Memory().Range(BankIndex('D')) = Range(430000000, 440000000, 12500, "");
    Memory().Range(BankIndex('a')) = Range(50000000, 54000000, 12500, "6m"); // not covered
    // New folders go to the end of the tree, so the old count is also the index of the folder
    // about to appear.
    const int before = int(Names(&w.Db.Root()).size());
    Click(Control<QPushButton>(&m, "Download All Ranges"));
    const Lines folders = Names(&w.Db.Root());
    ASSERT_EQ(int(folders.size()), before + 1);
    EXPECT_TRUE(IsTimestamped(folders.back(), "Search Ranges")) << folders.back();
    EXPECT_EQ(Names(w.Db.Root().GetChild(before)), (Lines{"Airband", "2m Band", "Bank #D"}));
    const auto asked = SeenWith("SR");
    ASSERT_EQ(asked.size(), 10u);
    EXPECT_EQ(asked.front().first, "SRA");
    EXPECT_EQ(asked.back().first, "SRJ");
    for (const auto& a : asked)
        EXPECT_EQ(a.second, "Downloading search ranges...") << a.first;
    EXPECT_EQ(Status(), "Ready");

    for (int i = 0; i < SimRangeCount; ++i)
        Memory().Range(i) = SimRange{};
    // Counted after the first download, whose folder stays in the tree; the second download must
    // leave both the database and the view as they are now.
    const int items = TreeItems(Probe(w.FreqSheet).FreqList());
    Click(Control<QPushButton>(&m, "Download All Ranges"));
    EXPECT_EQ(int(Names(&w.Db.Root()).size()), before + 1) << "no folder for no range";
    EXPECT_EQ(TreeItems(Probe(w.FreqSheet).FreqList()), items) << "its node is gone too";
    EXPECT_EQ(Status(), "Ready");
}

// Repeating a download adds a second folder even when both carry the same time stamp; nothing is
// merged or replaced.
TEST_F(ScannerPageTest, DownloadThisBankTwiceGivesTwoFolders) {
    MainWindow& w = OpenPage();
    MemoryPage& m = *w.ScannerSheet;
    PickItem(Control<QComboBox>(&m, "Current Scan Bank"), "Bank #B");
    Click(Control<QPushButton>(&m, "Download This Bank"));
    Click(Control<QPushButton>(&m, "Download This Bank"));
    const Lines folders = Names(&w.Db.Root());
    ASSERT_GE(folders.size(), 2u);
    // Counts back from the end of the tree: 1 is the newest folder, 2 the one before it.
    for (int k : {1, 2}) {
        const FreqEntry* folder = w.Db.Root().GetChild(int(folders.size()) - k);
        EXPECT_TRUE(IsTimestamped(folder->GetName(), "Scan Bank #B")) << folder->GetName();
        EXPECT_EQ(Names(folder), BankB);
    }
    const auto asked = SeenWith("MA");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0],
              (std::pair<std::string, std::string>{"MAB", "Downloading scan bank #B..."}));
    EXPECT_EQ(Status(), "Ready");

    PickItem(Control<QComboBox>(&m, "Current Scan Bank"), "Bank #c");
    // The bank is still asked for, since its emptiness is known only from the answer. The row
    // count then shows that no leftover node stays in the Freqs page's tree.
    const int items = TreeItems(Probe(w.FreqSheet).FreqList());
    Click(Control<QPushButton>(&m, "Download This Bank"));
    EXPECT_EQ(SeenWith("MA").back().first, "MAc");
    EXPECT_EQ(Names(&w.Db.Root()), folders) << "an empty bank leaves no folder";
    EXPECT_EQ(TreeItems(Probe(w.FreqSheet).FreqList()), items);
}

TEST_F(ScannerPageTest, DownloadAllBanksKeepsTheBanksWithChannels) {
    MainWindow& w = OpenPage();
    // Emptied directly in the memory, so bank A is asked for like the others but must not get a
    // folder. Bank E gains its channel in slot 3, not in the first one.
    Memory().ClearBank(BankIndex('A'));
    Memory().Channel(BankIndex('E'), 3) = Channel(446006250, "PMR1", 6250);
    Memory().Channel(BankIndex('e'), 0) = Channel(446018750, "PMR2", 6250); // not covered
    Click(Control<QPushButton>(w.ScannerSheet, "Download All Banks"));
    const FreqEntry* top = w.Db.Root().GetChild(int(Names(&w.Db.Root()).size()) - 1);
    EXPECT_TRUE(IsTimestamped(top->GetName(), "Scan Banks")) << top->GetName();
    EXPECT_EQ(Names(top), (Lines{"Bank #B", "Bank #E"}));
    EXPECT_EQ(Names(top->GetChild(0)), BankB);
    EXPECT_EQ(Names(top->GetChild(1)), Lines{"PMR1"});

    const auto asked = SeenWith("MA");
    ASSERT_EQ(asked.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        const char letter = char('A' + i);
        EXPECT_EQ(asked[i].first, std::string("MA") + letter);
        EXPECT_EQ(asked[i].second, std::string("Downloading scan bank #") + letter + "...");
    }
    EXPECT_EQ(Status(), "Ready");
}

// A download into the tree is one undo step named after its folder; undo takes the folder
// away (from the Freqs page's tree too), redo gives it back whole; nothing read, no step.
TEST_F(ScannerPageTest, ADownloadIntoTheTreeIsOneUndoStep) {
    const struct {
        const char* Button;
        const char* Folder; // the name before its time stamp
        Lines Shown;        // the folder's entries
    } downloads[] = {
        {"Download All Ranges", "Search Ranges", {"Airband", "2m Band"}},
        {"Download This Bank", "Scan Bank #B", BankB},
        {"Download All Banks", "Scan Banks", {"Bank #A", "Bank #B"}},
    };
    MainWindow& w = OpenPage();
    MemoryPage& m = *w.ScannerSheet;
    PickItem(Control<QComboBox>(&m, "Current Scan Bank"), "Bank #B");
    QUndoStack& history = w.Db.History();
    for (const auto& d : downloads) {
        // Taken anew for each download, because the folders of the earlier ones remain in the tree
        // after their redo.
        const Lines tree = Names(&w.Db.Root());
        const int rows = TreeItems(Probe(w.FreqSheet).FreqList());
        const int steps = history.count();
        Click(Control<QPushButton>(&m, d.Button));
        ASSERT_EQ(history.count(), steps + 1) << d.Button;
        // The tree's old size is the index of the appended folder.
        const FreqEntry* folder = w.Db.Root().GetChild(int(tree.size()));
        ASSERT_NE(folder, nullptr) << d.Button;
        EXPECT_TRUE(IsTimestamped(folder->GetName(), d.Folder)) << folder->GetName();
        EXPECT_EQ(Names(folder), d.Shown) << d.Button;
        EXPECT_EQ(history.undoText().toStdString(), "Download " + folder->GetName());
        const Lines downloaded = Names(&w.Db.Root());
        const int shown = TreeItems(Probe(w.FreqSheet).FreqList());
        EXPECT_GT(shown, rows) << d.Button;

        history.undo();
        EXPECT_EQ(Names(&w.Db.Root()), tree) << d.Button;
        EXPECT_EQ(TreeItems(Probe(w.FreqSheet).FreqList()), rows) << d.Button;
        // The redo also prepares the next round: pushing onto a QUndoStack drops undone steps, so
        // with one step left undone the count would stay at 1 instead of rising to 2. Comparing
        // with the downloaded names, time stamp included, shows that the same folder returned.
        history.redo();
        EXPECT_EQ(Names(&w.Db.Root()), downloaded) << d.Button;
        EXPECT_EQ(Names(w.Db.Root().GetChild(int(tree.size()))), d.Shown) << d.Button;
        EXPECT_EQ(TreeItems(Probe(w.FreqSheet).FreqList()), shown) << d.Button;
    }

    Memory().ClearBank(BankIndex('B'));
    const int steps = history.count();
    Click(Control<QPushButton>(&m, "Download This Bank"));
    EXPECT_EQ(history.count(), steps) << "an empty bank: no step";
}

// The scan becomes current while the AR8000 page stays in front: Current is the page the receiver
// works for, and the page control's widget is the one shown.
TEST_F(ScannerPageTest, AddThisBankToScanFillsTheScanListBehindThePage) {
    MainWindow& w = OpenPage();
    MemoryPage& m = *w.ScannerSheet;
    const Lines tree = Names(&w.Db.Root());
    Click(Control<QPushButton>(&m, "Add This Bank To Scan"));
    EXPECT_EQ(Names(&w.Db.ScanList()), BankA);
    EXPECT_EQ(w.Current, w.ScanSheet);
    EXPECT_EQ(w.PageControl->currentWidget(), w.ScannerSheet);
    EXPECT_EQ(Names(&w.Db.Root()), tree) << "the tree is not touched";
    EXPECT_EQ(SeenWith("MA").back(),
              (std::pair<std::string, std::string>{"MAA", "Downloading scan bank #A..."}));
    EXPECT_EQ(Status(), "Ready");

    PickItem(Control<QComboBox>(&m, "Current Scan Bank"), "Bank #B");
    Click(Control<QPushButton>(&m, "Add This Bank To Scan"));
    // Adding appends: the six channels of bank A stay and the four of bank B join them, ten in
    // all.
    EXPECT_EQ(ScanCount(), int(BankA.size() + BankB.size()));

    // An empty bank adds nothing, and still makes scanning current.
    w.MakeCurrent(PageId::Tune);
    PickItem(Control<QComboBox>(&m, "Current Scan Bank"), "Bank #j");
    Click(Control<QPushButton>(&m, "Add This Bank To Scan"));
    EXPECT_EQ(ScanCount(), int(BankA.size() + BankB.size()));
    EXPECT_EQ(w.Current, w.ScanSheet);
}

TEST_F(ScannerPageTest, SetThisBankToScanReplacesTheScanList) {
    MainWindow& w = OpenPage();
    MemoryPage& m = *w.ScannerSheet;
    // Bank A goes in first, since on an empty list replacing and adding would look the same.
    Click(Control<QPushButton>(&m, "Add This Bank To Scan"));
    PickItem(Control<QComboBox>(&m, "Current Scan Bank"), "Bank #B");
    Click(Control<QPushButton>(&m, "Set This Bank To Scan"));
    EXPECT_EQ(Names(&w.Db.ScanList()), BankB);
    EXPECT_EQ(w.Current, w.ScanSheet);
}

TEST_F(ScannerPageTest, SetThisRangeToSearchAlignsTheRangeAndStartsTheSearch) {
    // Limits are rounded down to the step in force, then to the range's own. In the first case
    // 118010000 / 12500 = 9440.8, so the lower limit becomes 9440 * 12500 = 118000000. In the
    // second 155016000 becomes 155012500, then 17223 * 9000 = 155007000; rounded by 9000 alone it
    // would have stayed 155016000. In the third the limits are 3.2 steps apart, too narrow to
    // search.
    const struct {
        const char* what;
        SimRange range;
        int searchStep;
        int min, max; // 0: refused
    } cases[] = {
        {"aligned to the search step in force", Range(118010000, 136990000, 12500, "Air", 2), 12500,
         118000000, 136987500},
        {"then again to the range's own step", Range(153000000, 155016000, 9000, "9k"), 12500,
         153000000, 155007000},
        {"four steps or less: refused", Range(145000000, 145040000, 12500, "Narrow"), 12500, 0, 0},
    };
    for (const auto& c : cases) {
        MainWindow& w = OpenPage();
        MemoryPage& m = *w.ScannerSheet;
        Memory().Range(BankIndex('b')) = c.range;
        PickItem(Control<QComboBox>(&m, "Current Search Range"), "Range #b");
        // The first rounding uses this step, so it is set explicitly; the search is switched off
        // so that a later 1 can only come from the button.
        Probe(w.SearchSheet).SearchStep = c.searchStep;
        Probe(w.SearchSheet).SearchEnabled = 0;
        const int oldMin = Probe(w.SearchSheet).SearchMin, oldMax = Probe(w.SearchSheet).SearchMax;
        ReceiverClient* oldPage = w.Current;
        Click(Control<QPushButton>(&m, "Set This Range To Search"));
        // Checked for the refused case as well: the range has to be read from the receiver before
        // its width can be judged.
        EXPECT_EQ(SeenWith("SR").back().first, "SRb") << c.what;
        if (c.min == 0) {
            EXPECT_EQ(Probe(w.SearchSheet).SearchMin, oldMin) << c.what;
            EXPECT_EQ(Probe(w.SearchSheet).SearchMax, oldMax) << c.what;
            EXPECT_EQ(Probe(w.SearchSheet).SearchEnabled, 0) << c.what;
            EXPECT_EQ(w.Current, oldPage) << c.what;
            Close();
            continue;
        }
        EXPECT_EQ(Probe(w.SearchSheet).SearchMin, c.min) << c.what;
        EXPECT_EQ(Probe(w.SearchSheet).SearchMax, c.max) << c.what;
        EXPECT_EQ(Probe(w.SearchSheet).SearchStep, c.range.Tuning.StepHz) << c.what;
        EXPECT_EQ(Sim->GetStep(), c.range.Tuning.StepHz) << c.what;
        // SearchFlags holds switches beside the modulation, so the mask is needed before
        // comparing.
        EXPECT_EQ(Probe(w.SearchSheet).SearchFlags & ModulationMask, c.range.Tuning.Modulation)
            << c.what;
        EXPECT_EQ(Probe(w.SearchSheet).SearchEnabled, 1) << c.what;
        EXPECT_EQ(Probe(w.SearchSheet).SearchStart()->text().toStdString(), "Stop") << c.what;
        EXPECT_EQ(w.Current, w.SearchSheet) << c.what;
        EXPECT_EQ(w.PageControl->currentWidget(), w.ScannerSheet) << c.what;
        Close();
        Seen.clear();
    }
}

TEST_F(ScannerPageTest, SaveSearchToThisRangeWritesTheSearchParameters) {
    MainWindow& w = OpenPage();
    MemoryPage& m = *w.ScannerSheet;
    PickItem(Control<QComboBox>(&m, "Current Search Range"), "Range #c");
    Probe(w.SearchSheet).SearchMin = 118000000;
    Probe(w.SearchSheet).SearchMax = 137000000;
    Probe(w.SearchSheet).SearchStep = 25000;
    // The flags word carries both values seen in the command below: FlagAuto comes out as AU1 and
    // the modulation 2 as MD2.
    Probe(w.SearchSheet).SearchFlags = FlagAuto | 2;
    Click(Control<QPushButton>(&m, "Save Search To This Range"));
    EXPECT_EQ(SeenWith("SE").back().first,
              "SEc SL0118000000 SU0137000000 AU1 ST025000 MD2 AT0 TTSearch");
    EXPECT_EQ(Memory().Range(BankIndex('c')).Tag, "Search");
    EXPECT_EQ(Status(), "Saved search to range #c");

    // Silenced after a successful save, so the status has to change from success to failure. The
    // failure is told in the status bar alone, without a message box.
    Sim->Model().SetSilent(true);
    Click(Control<QPushButton>(&m, "Save Search To This Range"));
    EXPECT_EQ(Status(), "Range #c was not saved: the scanner did not answer");
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(ScannerPageTest, SaveScanToThisBankWritesTheScanList) {
    MainWindow& w = OpenPage();
    MemoryPage& m = *w.ScannerSheet;
    PickItem(Control<QComboBox>(&m, "Current Scan Bank"), "Bank #d");
    // The first part depends on an empty scan list, so a list that starts with channels stops the
    // test here.
    ASSERT_EQ(w.Db.ScanList().GetFirstChild(), nullptr);
    Click(Control<QPushButton>(&m, "Save Scan To This Bank"));
    EXPECT_EQ(Status(), "The scan list is empty");
    EXPECT_TRUE(Seen.empty()) << "nothing is sent";

    PickItem(Control<QComboBox>(&m, "Current Scan Bank"), "Bank #A");
    Click(Control<QPushButton>(&m, "Add This Bank To Scan"));
    PickItem(Control<QComboBox>(&m, "Current Scan Bank"), "Bank #d");
    // Filling the scan list from bank A sent commands too; from here on the log holds just the
    // save.
    Seen.clear();
    Click(Control<QPushButton>(&m, "Save Scan To This Bank"));
    const auto written = SeenWith("MXd");
    ASSERT_EQ(written.size(), BankA.size());
    for (const auto& line : written)
        EXPECT_EQ(line.second, "Saving scan bank #d...") << line.first;
    EXPECT_EQ(Status(), "Saved 6 channels to bank #d");
    EXPECT_EQ(Memory().BankListing(BankIndex('d')).size(), BankA.size());

    // Bank d now has six channels, so saving an emptied list shows that the refusal happens before
    // anything is sent or erased.
    Probe(w.ScanSheet).ScanClearMenu()->trigger();
    Seen.clear();
    Click(Control<QPushButton>(&m, "Save Scan To This Bank"));
    EXPECT_EQ(Status(), "The scan list is empty");
    EXPECT_TRUE(Seen.empty());
    EXPECT_EQ(Memory().BankListing(BankIndex('d')).size(), BankA.size()) << "not wiped";
}

TEST_F(ScannerPageTest, ClearThisBankClearsQuietly) {
    MainWindow& w = OpenPage();
    MemoryPage& m = *w.ScannerSheet;
    PickItem(Control<QComboBox>(&m, "Current Scan Bank"), "Bank #B");
    // Clearing a single bank announces nothing, unlike clearing them all, so the status from
    // before the click must still stand.
    const std::string status = Status();
    Click(Control<QPushButton>(&m, "Clear This Bank"));
    EXPECT_EQ(SeenWith("MR").back().first, "MRB00");
    EXPECT_TRUE(Memory().BankListing(BankIndex('B')).empty());
    EXPECT_FALSE(Memory().BankListing(BankIndex('A')).empty());
    EXPECT_EQ(Status(), status);
}

TEST_F(ScannerPageTest, ClearAllBanksSendsTenClearsEachAnnounced) {
    MainWindow& w = OpenPage();
    // Bank a shares its letter with bank A but is a bank of its own; its one channel must survive,
    // as the clears stop at J.
    Memory().Channel(BankIndex('a'), 0) = Channel(145500000, "Lower");
    Click(Control<QPushButton>(w.ScannerSheet, "Clear All Banks"));
    // A bank takes two commands: MR with channel 00 selects it and MQ clears it. Ten of both, in
    // letter order, make up the whole run.
    const auto selects = SeenWith("MR");
    const auto clears = SeenWith("MQ");
    ASSERT_EQ(selects.size(), 10u);
    ASSERT_EQ(clears.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        const char letter = char('A' + i);
        const std::string announced = std::string("Clearing scan bank #") + letter + "...";
        EXPECT_EQ(selects[i].first, std::string("MR") + letter + "00");
        EXPECT_EQ(selects[i].second, announced);
        EXPECT_EQ(clears[i].second, announced);
        EXPECT_TRUE(Memory().BankListing(i).empty()) << letter;
    }
    EXPECT_EQ(Memory().BankListing(BankIndex('a')).size(), 1u);
    EXPECT_EQ(Status(), "Ready");
    EXPECT_EQ(Sim->Model().State().Mode, ModeDD) << "the mode before the clears is back";
}

// Closing while Download All Banks goes on over a receiver that stopped answering ends: the
// bank under way runs out on its own, the banks not yet asked for are never asked for, and
// the receiver gets the Tune settings back, then the sign-off.
TEST_F(ScannerPageTest, ClosingDuringDownloadAllBanksOnASilentReceiverEnds) {
    // The Search page leaves the receiver off the Tune settings, so the exit must send them.
    WriteFile("Tunerix.ini", "[Search]\nMinFreq=144000000\nMaxFreq=146000000\nStep=25000\n");
    // Reads the settings file written above, so that file has to exist before the window is built.
    MainWindow& w = OpenSigningOff();
    w.StepByHand(); // the search takes no turn of its own
    ClickTab(w.SearchSheet);
    Press(w.SearchSheet, "Start/Stop"); // the Search page takes the receiver
    Press(w.SearchSheet, "Start/Stop"); // and keeps it, stopped
    ClickTab(w.ScannerSheet);           // the receiver goes on working for the Search page
    // 145 MHz in steps of 25 kHz differs from the 145.5 MHz and 12.5 kHz expected at the end, so
    // the exit has real settings to send back.
    ASSERT_EQ(Sim->GetFrequency(), 145000000);
    ASSERT_EQ(Sim->GetStep(), 25000);
    // Silenced after the setup, which needs a receiver that answers. The log is cleared at the
    // same point, so it covers the download and the exit alone.
    Sim->Model().SetSilent(true);
    Log.clear();

    // Pressed directly and not through Click(), which would wait for the download to end before
    // the window could be closed.
    Control<QPushButton>(w.ScannerSheet, "Download All Banks")
        ->click(); // not settled: bank #A may be under way
    w.close();
    EXPECT_FALSE(w.isVisible());

    Close(); // the window's end waits for the engine's: Log is complete
    Lines sent;
    for (const std::string& c : Log)
        if (c != "RX") sent.push_back(c); // the read-back after each setting
    // Whether the engine had begun bank A before the close depends on timing, so one leading MAA
    // is accepted. A request for a later bank, such as MAB, stays in the list and fails the
    // comparison.
    if (!sent.empty() && sent.front() == "MAA") sent.erase(sent.begin()); // begun before the close
    // The order is part of the check: the Tune page's step, then its frequency, and the sign-off
    // after both.
    EXPECT_EQ(sent, (Lines{"ST012500", "RF0145500000", "EX"}));
}

} // namespace
