// Start-up, page changes and exit of the main window, with the settings file.
#include "WindowFixture.h"

#include "IniFile.h"
#include "WinEntry.h"

#include <QProgressBar>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <functional>

namespace {

int IndexOf(const std::vector<std::string>& log, const std::string& command) {
    auto at = std::find(log.begin(), log.end(), command);
    return at == log.end() ? -1 : static_cast<int>(at - log.begin());
}

TEST_F(WindowTest, ConnectedStartShowsTheTunePageAndRunsTheTimer) {
    TMain& w = Open();
    EXPECT_TRUE(w.IsConnected());
    EXPECT_EQ(w.CurrentPage, w.TuneSheet);
    EXPECT_EQ(w.PageControl->currentWidget(), w.TuneSheet);
    EXPECT_EQ(Display(), "145.50000MHz   [NFM]");
    EXPECT_TRUE(w.SearchTimer->isActive());
    EXPECT_EQ(w.SearchTimer->interval(), 100);
    EXPECT_EQ(w.windowTitle().toStdString(), "Tunerix 1.0 for Linux");
    EXPECT_EQ(w.TitleLabel->text(), w.windowTitle());
    EXPECT_TRUE(w.CompiledOn->text().startsWith("compiled on "));
    EXPECT_EQ(w.FreqInput->text().toStdString(), "M");
    EXPECT_EQ(w.LevelGauge->maximum(), 64);
    EXPECT_EQ(w.TuneFreq, 145500000);
    EXPECT_EQ(w.TuneStep, 12500);
    EXPECT_EQ(w.StepInput->currentText().toStdString(), "12.5kHz");
    EXPECT_TRUE(Boxes.empty());
    ASSERT_NE(w.RootEntry, nullptr);
    EXPECT_EQ(w.RootEntry->GetName(), "All Frequencies");
    EXPECT_EQ(w.FreqList->topLevelItemCount(), 1);
}

TEST_F(WindowTest, WithoutAnswerItStaysOnAboutAndWritesOnlyGeneralKeys) {
    WriteFile("Tunerix.ini", "[Search]\nStep=25000\n");
    TMain& w = Open(/*silent=*/true);
    EXPECT_FALSE(w.IsConnected());
    EXPECT_EQ(w.CurrentPage, w.AboutSheet);
    EXPECT_EQ(w.PageControl->currentWidget(), w.AboutSheet);
    EXPECT_EQ(Display(), "NO CONNECTION");
    EXPECT_FALSE(w.SearchTimer->isActive());
    EXPECT_EQ(Boxes, std::vector<std::string>{"Error receiving data from the scanner."});
    for (QWidget* sheet : {w.TuneSheet, w.SearchSheet, w.ScanSheet, w.FreqSheet}) {
        ClickTab(sheet);
        EXPECT_EQ(w.PageControl->currentWidget(), w.AboutSheet);
    }
    EXPECT_EQ(Display(), "NO CONNECTION");
    Log.clear();
    Close();
    EXPECT_TRUE(Log.empty()); // no settings are given back
    IniFile ini(Dir / "Tunerix.ini");
    EXPECT_EQ(ini.ReadInt({"General", "Speed"}, -1), 9600);
    EXPECT_EQ(ini.ReadString({"General", "Port"}, ""), "COM1");
    EXPECT_EQ(ini.ReadInt({"Search", "Step"}, -1), 25000); // as it was: not rewritten
    EXPECT_EQ(ini.ReadInt({"Search", "Freq"}, -1), -1);
    EXPECT_EQ(ini.ReadInt({"Scan", "Mute"}, -1), -1);
}

// What start-up makes of the settings file: one row per file content.
struct SettingCase {
    const char* Ini;
    const char* What;
    std::function<std::string(TMain&, const std::string& port, int baud, const std::string& le)>
        Observe;
    const char* Expected;
};

std::string Num(long v) {
    return std::to_string(v);
}

TEST_F(WindowTest, SettingsKeysGiveTheirValues) {
    const SettingCase cases[] = {
        {"", "port", [](TMain&, auto& p, int, auto&) { return p; }, "COM1"},
        {"", "baud", [](TMain&, auto&, int b, auto&) { return Num(b); }, "9600"},
        {"", "line end", [](TMain&, auto&, int, auto& le) { return le; }, "\r\n"},
        {"[General]\nLineFeed=0\n", "line end", [](TMain&, auto&, int, auto& le) { return le; },
         "\r"},
        {"[General]\nLineFeed=0\n", "CR+LF box",
         [](TMain& w, auto&, int, auto&) { return Num(w.CheckCRLF->isChecked()); }, "0"},
        {"[General]\nPort=COM7\n", "port", [](TMain&, auto& p, int, auto&) { return p; }, "COM7"},
        {"[General]\nPort=COM7\n", "port shown",
         [](TMain& w, auto&, int, auto&) { return w.PortSelect->currentText().toStdString(); },
         "COM7"},
        {"[General]\nPort=COM3\n", "port shown",
         [](TMain& w, auto&, int, auto&) { return Num(w.PortSelect->currentIndex()); }, "2"},
        {"[General]\nSpeed=19200\n", "baud", [](TMain&, auto&, int b, auto&) { return Num(b); },
         "19200"},
        {"[General]\nSpeed=19200\n", "speed shown",
         [](TMain& w, auto&, int, auto&) { return w.SpeedSelect->currentText().toStdString(); },
         "19200"},
        {"", "timer", [](TMain& w, auto&, int, auto&) { return Num(w.SearchTimer->interval()); },
         "100"},
        {"[General]\nScans=0\n", "timer",
         [](TMain& w, auto&, int, auto&) { return Num(w.SearchTimer->interval()); }, "1000"},
        {"[general]\nSCANS=50\n", "speed",
         [](TMain& w, auto&, int, auto&) { return Num(w.ScanSearchSpeed->value()); }, "20"},
        {"[General]\nScans=3 steps\n", "timer",
         [](TMain& w, auto&, int, auto&) { return Num(w.SearchTimer->interval()); }, "333"},
        {"[General]\nHints=1\n", "hints",
         [](TMain& w, auto&, int, auto&) { return Num(w.CheckHints->isChecked()); }, "1"},
        {"[Search]\nHunt=100\n", "hunt",
         [](TMain& w, auto&, int, auto&) { return Num(w.HuntLevel); }, "65"},
        {"[Search]\nHunt=100\n", "hunt label",
         [](TMain& w, auto&, int, auto&) { return w.HuntThresholdDisplay->text().toStdString(); },
         "Don't Hunt"},
        {"[Search]\nDecay=99\n", "decay",
         [](TMain& w, auto&, int, auto&) { return Num(w.DecayRate); }, "10"},
        {"[Search]\nModulation=7\n", "modulation",
         [](TMain& w, auto&, int, auto&) { return Num(w.SearchFlags & ModulationMask); }, "1"},
        {"[Search]\nModulation=3\n", "modulation",
         [](TMain& w, auto&, int, auto&) { return Num(w.SearchFlags & ModulationMask); }, "3"},
        {"[Search]\nMute=1\nSquelch=1\n", "mute/squelch",
         [](TMain& w, auto&, int, auto&) { return Num(w.SearchFlags & (FlagMute | FlagSquelch)); },
         "2048"},
        {"[Search]\nSquelch=1\nMute=1\n", "mute/squelch",
         [](TMain& w, auto&, int, auto&) { return Num(w.SearchFlags & (FlagMute | FlagSquelch)); },
         "2048"},
        {"[Search]\nAttn=1\nAuto=1\n", "attn/auto",
         [](TMain& w, auto&, int, auto&) { return Num(w.SearchFlags & (FlagAttn | FlagAuto)); },
         "768"},
        {"[Search]\nStep=10\n", "step",
         [](TMain& w, auto&, int, auto&) { return Num(w.SearchStep); }, "12500"},
        {"[Search]\nStep=25000\n", "step",
         [](TMain& w, auto&, int, auto&) { return Num(w.SearchStep); }, "25000"},
        {"[Search]\nDirection=5\n", "direction",
         [](TMain& w, auto&, int, auto&) { return Num(w.SearchDirection[0]); }, "30"},
        {"[Search]\nDirection=0\n", "direction",
         [](TMain& w, auto&, int, auto&) { return Num(w.SearchDirection[0]); }, "31"},
        {"[Search]\nEnabled=1\n", "start caption",
         [](TMain& w, auto&, int, auto&) { return w.SearchStart->text().toStdString(); }, "Stop"},
        {"", "start caption",
         [](TMain& w, auto&, int, auto&) { return w.SearchStart->text().toStdString(); }, "Start"},
        {"", "range",
         [](TMain& w, auto&, int, auto&) { return Num(w.SearchMin) + ".." + Num(w.SearchMax); },
         "139250000..151750000"},
        {"[Search]\nMinFreq=144000000\nMaxFreq=146000000\n", "range boxes",
         [](TMain& w, auto&, int, auto&) {
             return (w.MinFreqInput->text() + ".." + w.MaxFreqInput->text()).toStdString();
         },
         "144MHz..146MHz"},
        {"[Search]\nMinFreq=144000000\nMaxFreq=146000000\nFreq=100000000\n", "search freq",
         [](TMain& w, auto&, int, auto&) { return Num(w.SearchFreq); }, "145000000"},
        {"[Search]\nMinFreq=144000000\nMaxFreq=144025000\n", "refused range",
         [](TMain& w, auto&, int, auto&) { return Num(w.SearchMin) + ".." + Num(w.SearchMax); },
         "139250000..151750000"},
        // The lower edge is clamped to 100 kHz, then moved up onto the step grid.
        {"[Search]\nStep=999950\n", "wide range",
         [](TMain& w, auto&, int, auto&) { return Num(w.SearchMin) + ".." + Num(w.SearchMax); },
         "999950..644967750"},
        {"[Scan]\nMute=1\n", "scan mute",
         [](TMain& w, auto&, int, auto&) { return Num(w.ScanMuteMenu->isChecked()); }, "1"},
    };
    for (const SettingCase& c : cases) {
        WriteFile("Tunerix.ini", c.Ini);
        TMain& w = Open();
        EXPECT_EQ(c.Observe(w, Port, Baud, LineEnd), c.Expected) << c.Ini << " -> " << c.What;
        Close();
    }
}

TEST_F(WindowTest, ExitWritesEveryKeyAndKeepsTheOtherLines) {
    WriteFile("Tunerix.ini", "; kept\n[general]\nColour=blue\nport=COM7\n[Other]\nx=1\n");
    TMain& w = Open();
    w.ScanSearchSpeed->setValue(5);
    w.CheckHints->click();
    Close();
    const std::string text = ReadFile("Tunerix.ini");
    for (const char* line : {"; kept", "Colour=blue", "[Other]", "x=1"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    IniFile ini(Dir / "Tunerix.ini");
    const struct {
        IniKey Key;
        int Value;
    } ints[] = {{{"General", "Scans"}, 5},
                {{"General", "Hints"}, 1},
                {{"General", "LineFeed"}, 1},
                {{"General", "Speed"}, 9600},
                {{"Search", "Step"}, 12500},
                {{"Search", "MinFreq"}, 139250000},
                {{"Search", "MaxFreq"}, 151750000},
                {{"Search", "Freq"}, 145500000},
                {{"Search", "Modulation"}, 1},
                {{"Search", "Attn"}, 0},
                {{"Search", "Decay"}, 4},
                {{"Search", "Hunt"}, 1},
                {{"Search", "Direction"}, 1},
                {{"Search", "Enabled"}, 0},
                {{"Scan", "Mute"}, 0}};
    for (const auto& k : ints)
        EXPECT_EQ(ini.ReadInt(k.Key, -1), k.Value) << k.Key.Section << "/" << k.Key.Name;
    EXPECT_EQ(ini.ReadString({"General", "Port"}, ""), "COM7"); // the configured port stays
}

// 500 steps either side of 1950 MHz pass 32 bits: the range is clamped, not wrapped.
TEST_F(WindowTest, DefaultSearchRangeNearTheTopDoesNotOverflow) {
    Prepare = [](SimReceiver& sim) {
        sim.State().Tuning.FreqHz = 1950000000;
        sim.State().Tuning.StepHz = 999950;
    };
    TMain& w = Open();
    EXPECT_EQ(w.SearchStep, 999950);
    EXPECT_EQ(w.SearchMin, 1449927500);
    EXPECT_EQ(w.SearchMax, 1949902500);
}

// A 12.5 kHz channel must not land on the 25 kHz grid of the other page's step.
TEST_F(WindowTest, PageChangeAppliesTheStepBeforeTheFrequency) {
    TMain& w = Open();
    Tune(145612500, 12500);
    EXPECT_EQ(w.TuneFreq, 145612500);
    ClickTab(w.SearchSheet);
    EXPECT_EQ(w.CurrentPage, w.SearchSheet);
    PickItem(w.StepInput2, "25kHz");
    EXPECT_EQ(w.Receiver->GetStep(), 25000);
    Log.clear();
    ClickTab(w.TuneSheet);
    EXPECT_EQ(w.CurrentPage, w.TuneSheet);
    EXPECT_EQ(w.Receiver->GetFrequency(), 145612500);
    EXPECT_EQ(w.Receiver->GetStep(), 12500);
    int step = IndexOf(Log, "ST012500"), freq = IndexOf(Log, "RF0145612500");
    EXPECT_GE(step, 0);
    EXPECT_LT(step, freq);
    EXPECT_EQ(Display(), "145.61250MHz   [NFM]");

    // The exit gives the receiver the Tune page's settings in the same order.
    ClickTab(w.SearchSheet);
    Log.clear();
    Close();
    step = IndexOf(Log, "ST012500"), freq = IndexOf(Log, "RF0145612500");
    EXPECT_GE(step, 0);
    EXPECT_LT(step, freq);
}

TEST_F(WindowTest, SearchTabTunesToTheMiddleOfTheRange) {
    WriteFile("Tunerix.ini", "[Search]\nMinFreq=144000000\nMaxFreq=146000000\nStep=12500\n");
    TMain& w = Open();
    ClickTab(w.SearchSheet);
    EXPECT_EQ(w.Receiver->GetFrequency(), 145000000);
    EXPECT_EQ(Display(), "145.00000MHz   [NFM]");
    EXPECT_EQ(w.StepInput2->currentText().toStdString(), "12.5kHz");
}

TEST_F(WindowTest, PagesWithoutReceiverSettingsSendNothing) {
    TMain& w = Open();
    Log.clear();
    ClickTab(w.ScanSheet);
    EXPECT_EQ(w.CurrentPage, w.ScanSheet);
    for (QWidget* sheet : {w.FreqSheet, w.TermSheet, w.AboutSheet, w.ScannerSheet}) {
        ClickTab(sheet);
        EXPECT_EQ(w.CurrentPage, w.ScanSheet);
    }
    EXPECT_TRUE(Log.empty());
}

// Once start-up is over, a silent line shows no box; refused values still do.
TEST_F(WindowTest, AfterStartUpOnlyLinkErrorsAreSilent) {
    TMain& w = Open();
    Sim->Model().SetSilent(true);
    w.FreqInput->setText("145M");
    w.TuneEnterButton->click();
    EXPECT_EQ(w.Receiver->GetError(), ErrReceive);
    EXPECT_TRUE(Boxes.empty());
    Sim->Model().SetSilent(false);
    w.TuneEnterButton->click(); // "M": 0 Hz
    EXPECT_EQ(Boxes, std::vector<std::string>{"Bad frequency supplied."});
}

// A close that arrives while an error box is open waits until the box's handler returned.
class CloseInBoxTest : public WindowTest {
protected:
    void OnBox(const char* text) override {
        WindowTest::OnBox(text);
        Window->close();
        ReceiverDuringBox = Window->Receiver != nullptr;
        VisibleDuringBox = Window->isVisible();
    }
    bool ReceiverDuringBox = false, VisibleDuringBox = false;
};

TEST_F(CloseInBoxTest, ClosingDuringABoxIsPostponed) {
    TMain& w = Open();
    w.TuneEnterButton->click(); // "M" reads as 0 Hz: refused with a box
    EXPECT_EQ(Boxes, std::vector<std::string>{"Bad frequency supplied."});
    EXPECT_TRUE(ReceiverDuringBox);
    EXPECT_TRUE(VisibleDuringBox);
    EXPECT_EQ(w.FreqInput->text().toStdString(), "M"); // the handler ran to its end
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }, 10000));
    EXPECT_EQ(w.Receiver, nullptr); // shut down once the handler had returned
}

} // namespace
