// Looking is not doing: showing a page sends the receiver nothing and leaves the search or
// scan running; starting something on a page (ENT, the arrows, Start, Scan) takes the
// receiver with that page's own settings; the frequency display, the status bar and the
// tabs say what the receiver does; the last page shown comes back at the next start.
#include "SearchScanFixture.h"

#include "AboutPage.h"
#include "ActivityPage.h"
#include "ConsolePage.h"
#include "FreqsPage.h"
#include "IniFile.h"
#include "MemoryPage.h"
#include "UpDownPair.h"

#include <QLabel>
#include <QStatusBar>
#include <QToolButton>

#include <functional>

namespace {

// The level as the status bar says it: "level 6 %".
std::string LevelText(int percent) {
    return " · level " + std::to_string(percent) + " %";
}

} // namespace

class ShowingTest : public SearchScanTest {
protected:
    struct Page {
        const char* Name; // as the settings file names it
        QWidget* Sheet;
    };
    std::vector<Page> Pages() const {
        const MainWindow& w = *Window;
        return {{"Tune", w.TuneSheet},     {"Freqs", w.FreqSheet},    {"Scan", w.ScanSheet},
                {"Search", w.SearchSheet}, {"Console", w.TermSheet},  {"Activity", w.ActivitySheet},
                {"About", w.AboutSheet},   {"AR8000", w.ScannerSheet}};
    }
    // The folder "Repeaters" of three channels 12.5 kHz apart.
    static std::unique_ptr<FreqEntry> Repeaters() {
        auto folder = Group({145600000, 145612500, 145625000});
        folder->Store("Repeaters", 145600000, 145625000, 12500, 1);
        return folder;
    }
    // The search over 144–146 MHz, started on its page.
    void StartSearching() {
        ASSERT_TRUE(Window->SearchSheet->SetSearchRange(144000000, 146000000));
        ClickTab(Window->SearchSheet);
        Press(Window->SearchSheet, "Start/Stop");
        ASSERT_EQ(Window->Current, Window->SearchSheet);
    }
    // The scan of "Repeaters", started on its page.
    void StartScanning() {
        Window->ScanSheet->AddToScanList(Repeaters().get());
        ClickTab(Window->ScanSheet);
        Press(Window->ScanSheet, "Scan/Stop");
        ASSERT_EQ(Window->Current, Window->ScanSheet);
    }
    bool Marked(QWidget* sheet) const {
        return !Window->PageControl->tabIcon(Window->PageControl->indexOf(sheet)).isNull();
    }
    // The receiver's commands that change something: all but the readings of its status,
    // its muting and its level.
    std::vector<std::string> Changes() const {
        std::vector<std::string> out;
        for (const std::string& c : Sim->Model().Commands())
            if (c != "RX" && c != "MC" && c != "LM") out.push_back(c);
        return out;
    }
};

// Every tab in turn while the search or the scan runs: the receiver hears nothing, the
// activity stays current and goes on at its next turn.
TEST_F(ShowingTest, TabSwitchesDuringAnActivitySendNothing) {
    const struct {
        const char* What;
        std::function<void()> Start;
        ReceiverClient* (*Owner)(MainWindow&);
    } activities[] = {
        {"search", [this] { StartSearching(); },
         [](MainWindow& w) -> ReceiverClient* { return w.SearchSheet; }},
        {"scan", [this] { StartScanning(); },
         [](MainWindow& w) -> ReceiverClient* { return w.ScanSheet; }},
    };
    for (const auto& a : activities) {
        SCOPED_TRACE(a.What);
        MainWindow& w = OpenStill();
        a.Start();
        Step();
        for (const Page& p : Pages()) {
            Sim->Model().ClearCommands();
            ClickTab(p.Sheet);
            EXPECT_EQ(w.PageControl->currentWidget(), p.Sheet) << p.Name;
            EXPECT_TRUE(Sim->Model().Commands().empty())
                << p.Name << ": " << Sim->Model().Commands().front();
            EXPECT_EQ(w.Current, a.Owner(w)) << p.Name;
        }
        const int32_t before = Sim->GetFrequency();
        Step();
        EXPECT_NE(Sim->GetFrequency(), before) << "the activity does not go on";
        Close();
    }
}

// While the scan runs, the Tune and Search pages' boxes and switches change those pages'
// settings only; each page gives them to the receiver when the user starts something there.
TEST_F(ShowingTest, ControlsOfAPageThatDoesNotDriveTheReceiverChangeItsSettingsOnly) {
    MainWindow& w = OpenStill();
    StartScanning();
    SearchPageProbe s(*w.SearchSheet);
    ASSERT_TRUE(s.Page.SetSearchRange(144010000, 146010000));
    TunePage& t = *w.TuneSheet;
    Sim->Model().ClearCommands();

    ClickTab(w.TuneSheet);
    PickItem(Control<QComboBox>(&t, "Step"), "25kHz");
    Control<QCheckBox>(&t, "Attenuator")->click();
    Control<QComboBox>(&t, "Modulation")->setCurrentIndex(2); // AM
    ClickTab(w.SearchSheet);
    TypeInto(s.StepInput2(), "100kHz");
    QTest::keyClick(s.StepInput2()->lineEdit(), Qt::Key_Return);
    s.ModeInput2()->setCurrentIndex(0); // WFM
    s.CheckSquelch2()->click();
    Settle();
    EXPECT_TRUE(Changes().empty()) << Changes().front();
    EXPECT_EQ(w.Current, w.ScanSheet);
    EXPECT_EQ(t.Settings().StepHz, 25000);
    EXPECT_EQ(t.Settings().Flags & (ModulationMask | FlagAttn), 2 | FlagAttn);
    EXPECT_TRUE(Control<QCheckBox>(&t, "Attenuator")->isChecked());
    EXPECT_EQ(s.Page.Settings().StepHz, 100000);
    EXPECT_EQ(s.Page.Settings().Flags & (ModulationMask | FlagSquelch), 0 | FlagSquelch);
    EXPECT_EQ(s.StepInput2()->currentText().toStdString(), "100kHz");
    // The range follows the page's own step at once.
    EXPECT_EQ(s.SearchMin, 144000000);
    EXPECT_EQ(s.SearchMax, 146000000);

    // A step the receiver cannot take is refused where the user looks, and nothing changes.
    TypeInto(s.StepInput2(), "2MHz");
    QTest::keyClick(s.StepInput2()->lineEdit(), Qt::Key_Return);
    Settle();
    EXPECT_EQ(s.Page.Settings().StepHz, 100000);
    EXPECT_EQ(s.StepInput2()->currentText().toStdString(), "100kHz");
    EXPECT_TRUE(w.StatusBar->currentMessage().startsWith(QStringLiteral("\"2MHz\" is not a step")))
        << w.StatusBar->currentMessage().toStdString();
    EXPECT_TRUE(Changes().empty());

    // ENT on the Tune page: the Tune settings, then the typed frequency; the scan ends.
    ClickTab(w.TuneSheet);
    Control<QLineEdit>(&t, "Frequency")->setText(QStringLiteral("145.5M"));
    Control<QPushButton>(&t, "ENT")->click();
    Settle();
    EXPECT_EQ(w.Current, w.TuneSheet);
    EXPECT_EQ(Sim->GetFrequency(), 145500000);
    EXPECT_EQ(Sim->GetStep(), 25000);
    EXPECT_EQ(Sim->GetFlags() & (ModulationMask | FlagAttn), 2 | FlagAttn);
    EXPECT_EQ(Control<QPushButton>(w.ScanSheet, "Scan/Stop")->text().toStdString(), "Scan");

    // Start on the Search page: the Search settings, from the range's middle.
    Press(w.SearchSheet, "Start/Stop");
    EXPECT_EQ(w.Current, w.SearchSheet);
    EXPECT_EQ(Sim->GetFrequency(), 145000000);
    EXPECT_EQ(Sim->GetStep(), 100000);
    EXPECT_EQ(Sim->GetFlags() & (ModulationMask | FlagAttn | FlagSquelch), 0 | FlagSquelch);
    Step();
    EXPECT_EQ(Sim->GetFrequency(), 145100000);
}

// What starts something on another page takes the receiver from what ran: that stops, and
// the page's own settings go to the receiver first (the search: the middle of 144–146 MHz;
// the Tune page: 145.5 MHz from start-up, a step up; the scan: its first channel).
TEST_F(ShowingTest, StartingOnAnotherPageTakesTheReceiver) {
    const struct {
        const char* What;
        std::function<void()> Running;
        std::function<void(MainWindow&)> Act;
        ReceiverClient* (*Owner)(MainWindow&);
        int32_t FreqHz; // where the receiver is then, after one turn of a scan
    } cases[] = {
        {"Start on the Search page while scanning", [this] { StartScanning(); },
         [this](MainWindow& w) { Press(w.SearchSheet, "Start/Stop"); },
         [](MainWindow& w) -> ReceiverClient* { return w.SearchSheet; }, 145000000},
        {"Search up while scanning", [this] { StartScanning(); },
         [this](MainWindow& w) { Press(w.SearchSheet, "Search up"); },
         [](MainWindow& w) -> ReceiverClient* { return w.SearchSheet; }, 145000000},
        {"Scan while searching", [this] { StartSearching(); },
         [this](MainWindow& w) {
             w.ScanSheet->AddToScanList(Repeaters().get());
             Press(w.ScanSheet, "Scan/Stop");
             Step();
         },
         [](MainWindow& w) -> ReceiverClient* { return w.ScanSheet; }, 145612500},
        {"Scan on the Freqs page while searching", [this] { StartSearching(); },
         [this](MainWindow& w) {
             ClickTab(w.FreqSheet);
             auto folder = Repeaters();
             emit w.FreqSheet->ScanRequested(folder.get());
             Settle();
             EXPECT_EQ(w.PageControl->currentWidget(), w.FreqSheet) << "scanned behind it";
             Step();
         },
         [](MainWindow& w) -> ReceiverClient* { return w.ScanSheet; }, 145612500},
        {"an arrow on the Tune page while searching", [this] { StartSearching(); },
         [this](MainWindow& w) {
             ClickTab(w.TuneSheet);
             Control<UpDownPair>(w.TuneSheet, "Manual tuning")->RightArrow->click();
             Settle();
         },
         [](MainWindow& w) -> ReceiverClient* { return w.TuneSheet; }, 145512500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        MainWindow& w = OpenStill();
        ASSERT_TRUE(w.SearchSheet->SetSearchRange(144000000, 146000000));
        c.Running();
        Step();
        c.Act(w);
        EXPECT_EQ(w.Current, c.Owner(w));
        EXPECT_EQ(Sim->GetFrequency(), c.FreqHz);
        if (c.Owner(w) != w.SearchSheet) {
            EXPECT_EQ(Probe(w.SearchSheet).SearchStart()->text().toStdString(), "Start");
        }
        if (c.Owner(w) != w.ScanSheet) {
            EXPECT_EQ(Control<QPushButton>(w.ScanSheet, "Scan/Stop")->text().toStdString(), "Scan");
        }
        Close();
    }
}

// The frequency display's second line and the status bar's corner, whichever page is shown,
// and the mark on the tab of the page that drives the receiver.
TEST_F(ShowingTest, TheDisplayAndTheStatusBarSayWhatTheReceiverDoes) {
    const struct {
        const char* What;
        std::function<void()> Start;
        const char* Doing;
        std::function<std::string(int level)> Progress; // after one turn, at level
        QWidget* (*Owner)(MainWindow&);
    } cases[] = {
        {"tuned", [] {}, "Tuned", [](int) { return std::string("Tuned"); },
         [](MainWindow& w) -> QWidget* { return w.TuneSheet; }},
        {"searching", [this] { StartSearching(); }, "Searching 144–146 MHz",
         [](int level) { return "Searching 145.0125 MHz" + LevelText((level + 1) * 100 / 64); },
         [](MainWindow& w) -> QWidget* { return w.SearchSheet; }},
        {"scanning", [this] { StartScanning(); }, "Scanning Repeaters",
         [](int level) { return "Scanning #2 (Ch1)" + LevelText(level * 100 / 64); },
         [](MainWindow& w) -> QWidget* { return w.ScanSheet; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        MainWindow& w = OpenStill();
        AddStation(145012500, 30);
        AddStation(145612500, 40);
        c.Start();
        EXPECT_EQ(w.DoingDisplay->text().toStdString(), c.Doing);
        Step();
        const int level = Sim->Model().Level();
        for (QWidget* shown :
             std::initializer_list<QWidget*>{w.AboutSheet, w.TuneSheet, c.Owner(w)}) {
            ClickTab(shown);
            EXPECT_EQ(w.DoingDisplay->text().toStdString(), c.Doing);
            EXPECT_EQ(w.ProgressDisplay->text().toStdString(), c.Progress(level));
            for (const Page& p : Pages())
                EXPECT_EQ(Marked(p.Sheet), p.Sheet == c.Owner(w)) << p.Name;
        }
        Close();
    }
}

// The search the settings file says ran at the last exit starts the first time its page is
// shown (at once when that is the page shown last), unless the user started something else
// first; leaving the page does not stop it.
TEST_F(ShowingTest, ASearchOnAtTheLastExitStartsWhenItsPageIsFirstShown) {
    const struct {
        const char* What;
        const char* Ini;
        std::function<void(MainWindow&)> Before;
        bool Runs;
    } cases[] = {
        {"the Search tab", "", [](MainWindow&) {}, true},
        {"the page shown last", "[Window]\nPage=Search\n", [](MainWindow&) {}, true},
        {"after a tune", "",
         [this](MainWindow& w) {
             Control<QLineEdit>(w.TuneSheet, "Frequency")->setText(QStringLiteral("145.5M"));
             Control<QPushButton>(w.TuneSheet, "ENT")->click();
             Settle();
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        WriteFile("Tunerix.ini", std::string("[Search]\nEnabled=1\nMinFreq=144000000\n"
                                             "MaxFreq=146000000\nStep=12500\n") +
                                     c.Ini);
        MainWindow& w = OpenStill();
        c.Before(w);
        ClickTab(w.ScanSheet);
        ClickTab(w.SearchSheet);
        SearchPageProbe s(*w.SearchSheet);
        Sim->Model().ClearCommands();
        Step();
        if (!c.Runs) {
            EXPECT_EQ(w.Current, w.TuneSheet);
            EXPECT_EQ(s.SearchStart()->text().toStdString(), "Start");
            EXPECT_TRUE(Sim->Model().Commands().empty());
            Close();
            continue;
        }
        EXPECT_EQ(w.Current, w.SearchSheet);
        EXPECT_EQ(s.SearchStart()->text().toStdString(), "Stop");
        EXPECT_EQ(Sim->GetFrequency(), 145012500); // one step up from the middle
        ClickTab(w.TuneSheet);
        Step();
        EXPECT_EQ(w.Current, w.SearchSheet);
        EXPECT_EQ(Sim->GetFrequency(), 145025000);
        Close();
        EXPECT_EQ(IniFile(Dir / "Tunerix.ini").ReadInt({"Search", "Enabled"}, -1), 1);
    }
}

// The page shown at the exit is shown at the next start, once connected; the Tune page keeps
// the receiver, and showing it sends nothing.
TEST_F(ShowingTest, TheLastPageShownComesBackAtTheNextStart) {
    OpenStill();
    const size_t pages = Pages().size();
    Close();
    for (size_t i = 0; i < pages; ++i) {
        OpenStill();
        const std::string name = Pages()[i].Name;
        SCOPED_TRACE(name);
        ClickTab(Pages()[i].Sheet);
        Close();
        EXPECT_EQ(IniFile(Dir / "Tunerix.ini").ReadString({"Window", "Page"}, ""), name);
        MainWindow& w = OpenStill();
        EXPECT_EQ(w.PageControl->currentWidget(), Pages()[i].Sheet);
        EXPECT_EQ(w.Current, w.TuneSheet);
        EXPECT_TRUE(Marked(w.TuneSheet));
        EXPECT_TRUE(Changes().empty()) << Changes().front();
        Close();
    }
    // A name of no page is the Tune page; without a receiver the window stays on About and
    // the remembered page is kept for a start that connects.
    WriteFile("Tunerix.ini", "[Window]\nPage=Nowhere\n");
    MainWindow& w = OpenStill();
    EXPECT_EQ(w.PageControl->currentWidget(), w.TuneSheet);
    Close();
    WriteFile("Tunerix.ini", "[Window]\nPage=Scan\n");
    MainWindow& silent = Open(/*silent=*/true);
    EXPECT_EQ(silent.PageControl->currentWidget(), silent.AboutSheet);
    Close();
    EXPECT_EQ(IniFile(Dir / "Tunerix.ini").ReadString({"Window", "Page"}, ""), "Scan");
}
