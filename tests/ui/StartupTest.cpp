// Start-up, page changes and exit of the main window, with the settings file.
#include "WindowFixture.h"

#include "SearchPageProbe.h"

#include "AboutPage.h"
#include "ActivityPage.h"
#include "ConsolePage.h"
#include "FreqText.h"
#include "FreqsPageProbe.h"
#include "IniFile.h"
#include "MemoryPage.h"
#include "ScanPageProbe.h"
#include "SearchPage.h"
#include "StatusLine.h"
#include "WindowPlace.h"

#include <QGuiApplication>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <functional>

namespace {

int IndexOf(const std::vector<std::string>& log, const std::string& command) {
    auto at = std::find(log.begin(), log.end(), command);
    return at == log.end() ? -1 : static_cast<int>(at - log.begin());
}

TEST_F(WindowTest, ConnectedStartShowsTheTunePageAndRunsTheTimer) {
    MainWindow& w = Open();
    EXPECT_TRUE(w.IsConnected());
    EXPECT_EQ(w.Current, w.TuneSheet);
    EXPECT_EQ(w.PageControl->currentWidget(), w.TuneSheet);
    EXPECT_EQ(Display(), "145.50000MHz   [NFM]");
    EXPECT_TRUE(w.SearchTimer->isActive());
    EXPECT_EQ(w.SearchTimer->interval(), 50); // as fast as the line allows: ticks of 50 ms
    EXPECT_EQ(w.windowTitle().toStdString(), "Tunerix 1.0 for Linux");
    EXPECT_EQ(Control<QLabel>(w.AboutSheet, "Title")->text(), w.windowTitle());
    EXPECT_TRUE(Control<QLabel>(w.AboutSheet, "Compiled on")->text().startsWith("compiled on "));
    const TunePage& t = *w.TuneSheet;
    EXPECT_EQ(Control<QLineEdit>(&t, "Frequency")->text().toStdString(), "M");
    EXPECT_EQ(Control<QProgressBar>(&t, "Signal strength")->maximum(), 64);
    EXPECT_EQ(t.Settings().FreqHz, 145500000);
    EXPECT_EQ(t.Settings().StepHz, 12500);
    EXPECT_EQ(Control<QComboBox>(&t, "Step")->currentText().toStdString(), "12.5kHz");
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(w.FreqSheet->RootEntry(), &w.Db.Root());
    EXPECT_EQ(w.Db.Root().GetName(), "All Frequencies");
    EXPECT_EQ(Probe(w.FreqSheet).FreqList()->model()->rowCount(), 1);
}

TEST_F(WindowTest, WithoutAnswerItStaysOnAboutAndWritesOnlyGeneralKeys) {
    WriteFile("Tunerix.ini", "[Search]\nStep=25000\n");
    MainWindow& w = Open(/*silent=*/true);
    EXPECT_FALSE(w.IsConnected());
    EXPECT_EQ(w.Current, nullptr);
    EXPECT_EQ(w.PageControl->currentWidget(), w.AboutSheet);
    EXPECT_EQ(Display(), "NO CONNECTION");
    EXPECT_FALSE(w.SearchTimer->isActive());
    // One message in the window, with the cause and what to do, and no box before it.
    EXPECT_TRUE(Boxes.empty());
    const std::string told = Control<QLabel>(w.AboutSheet, "Connection")->text().toStdString();
    EXPECT_TRUE(told.starts_with("No answer from the receiver.")) << told;
    EXPECT_EQ(w.StatusBar->currentMessage().toStdString(), told);
    for (QWidget* sheet :
         std::initializer_list<QWidget*>{w.TuneSheet, w.SearchSheet, w.ScanSheet, w.FreqSheet}) {
        ClickTab(sheet);
        EXPECT_EQ(w.PageControl->currentWidget(), w.AboutSheet);
    }
    EXPECT_EQ(Display(), "NO CONNECTION");
    Log.clear();
    Close();                  // joins the engine: Log is complete
    EXPECT_TRUE(Log.empty()); // no settings are given back
    IniFile ini(Dir / "Tunerix.ini");
    EXPECT_EQ(ini.ReadInt({"General", "Speed"}, -1), 9600);
    EXPECT_EQ(ini.ReadString({"General", "Port"}, ""), PlantedPort); // the one proposed
    EXPECT_EQ(ini.ReadInt({"Search", "Step"}, -1), 25000);           // as it was: not rewritten
    EXPECT_EQ(ini.ReadInt({"Search", "Freq"}, -1), -1);
    EXPECT_EQ(ini.ReadInt({"Scan", "Mute"}, -1), -1);
}

// A first start opens the first stable port of the device folder; without one it opens
// nothing and asks for a port. An old file's COMn is still read as it was.
TEST_F(WindowTest, AFirstStartProposesTheFirstStablePortOrAsksForOne) {
    const std::string adapterA = "usb-FTDI_FT232R_USB_UART_A1-if00-port0";
    const std::string adapterB = "usb-Prolific_PL2303-if00-port0";
    const struct {
        const char* Name;
        const char* Ini;
        std::vector<std::string> Links; // in the folder's serial/by-id
        bool Folder;                    // the device folder is there
        std::string Opened;             // under serial/by-id, or as it stands; "": nothing
    } cases[] = {
        {"two adapters", "", {adapterB, adapterA}, true, adapterA},
        {"none chosen before", "[General]\nPort=\n", {adapterB}, true, adapterB},
        {"no adapter", "", {}, true, ""},
        {"no device folder", "", {}, false, ""},
        {"an old file's port", "[General]\nPort=COM1\n", {adapterA}, true, "COM1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::filesystem::path dev = Dir / (std::string("dev-") + c.Name);
        if (c.Folder) std::filesystem::create_directories(dev / "serial/by-id");
        for (const std::string& link : c.Links)
            std::filesystem::create_symlink(dev / "ttyUSB0", dev / "serial/by-id" / link);
        setenv("TUNERIX_DEV_DIR", dev.c_str(), 1);
        WriteFile("Tunerix.ini", c.Ini);
        Port.clear();
        Sim = nullptr;
        MainWindow& w = Open();
        const std::string expected = c.Opened.empty() || c.Opened.starts_with("COM")
                                         ? c.Opened
                                         : (dev / "serial/by-id" / c.Opened).string();
        EXPECT_EQ(Port, expected);
        QComboBox* box = Control<QComboBox>(w.AboutSheet, "Port");
        EXPECT_EQ(box->currentText().toStdString(), expected);
        if (!expected.empty()) {
            EXPECT_TRUE(w.IsConnected());
            Close();
            continue;
        }
        // Nothing was opened, and the window says what to do, where the port is chosen.
        EXPECT_EQ(Sim, nullptr);
        EXPECT_FALSE(w.IsConnected());
        EXPECT_EQ(w.PageControl->currentWidget(), w.AboutSheet);
        EXPECT_EQ(Display(), "NO CONNECTION");
        EXPECT_FALSE(box->lineEdit()->placeholderText().isEmpty());
        const QString told = Control<QLabel>(w.AboutSheet, "Connection")->text();
        EXPECT_TRUE(told.startsWith("No port is chosen")) << told.toStdString();
        EXPECT_TRUE(told.contains("press Connect")) << told.toStdString();
        EXPECT_EQ(w.StatusBar->currentMessage(), told);
        // Whole, even in the smallest window: the page scrolls rather than cut it.
        QLabel* label = Control<QLabel>(w.AboutSheet, "Connection");
        EXPECT_TRUE(label->wordWrap());
        w.resize(w.minimumSizeHint());
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return label->isVisible() && label->height() >= label->heightForWidth(label->width());
        })) << label->height()
            << " < " << label->heightForWidth(label->width());
        EXPECT_TRUE(Control<QPushButton>(w.AboutSheet, "Connect")->isEnabled());
        // Connect with the box still empty opens nothing either; a typed port connects.
        Control<QPushButton>(w.AboutSheet, "Connect")->click();
        Settle();
        EXPECT_EQ(Sim, nullptr);
        EXPECT_EQ(Control<QLabel>(w.AboutSheet, "Connection")->text(), told);
        TypeInto(box, "/dev/ttyUSB3");
        Control<QPushButton>(w.AboutSheet, "Connect")->click();
        Settle();
        EXPECT_EQ(Port, "/dev/ttyUSB3");
        EXPECT_TRUE(w.IsConnected());
        Close();
        EXPECT_TRUE(Boxes.empty()) << Boxes.front();
    }
}

// Where the window opens on the screens there are (their free areas, the primary first).
TEST(WindowPlace, KeptWhileItsTopIsOnAScreenElseFittedToThePrimary) {
    const QRect laptop(0, 0, 1280, 770), wide(1280, 0, 1920, 1050), small(0, 0, 800, 600);
    const struct {
        const char* Name;
        QRect Saved;
        QList<QRect> Screens;
        QRect Expected;
    } cases[] = {
        {"on the screen", {100, 50, 1000, 650}, {laptop}, {100, 50, 1000, 650}},
        {"on the second screen", {1500, 100, 1200, 800}, {laptop, wide}, {1500, 100, 1200, 800}},
        {"second screen gone", {1500, 100, 1200, 700}, {laptop}, {40, 47, 1200, 700}},
        {"gone, larger than the screen", {1500, 100, 1600, 900}, {laptop}, {8, 32, 1264, 730}},
        {"top just on", {-800, 700, 1000, 400}, {laptop}, {-800, 700, 1000, 400}},
        {"only a sliver on", {-995, 100, 1000, 400}, {laptop}, {140, 197, 1000, 400}},
        {"above the screen", {100, -300, 1000, 400}, {laptop}, {140, 197, 1000, 400}},
        {"nothing saved", {}, {laptop}, {90, 47, 1100, 700}},
        {"nothing saved, small screen", {}, {small}, {8, 32, 784, 560}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlaceOnScreens(c.Saved, c.Screens), c.Expected) << c.Name;
    EXPECT_EQ(DefaultWindowSize(laptop), QSize(1100, 700));
    EXPECT_EQ(DefaultWindowSize(QRect(0, 0, 1920, 1050)), QSize(1100, 700));
    EXPECT_EQ(DefaultWindowSize(small), QSize(800, 600));
}

QRect FreeArea() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Two windows in a row on one settings folder: the second opens where the first was left,
// at its size, maximised or not, with the Search page's splitter where it was dragged.
TEST_F(WindowTest, TheWindowReopensAsItWasLeft) {
    const QRect free = FreeArea();
    const QRect place(free.left() + 30, free.top() + 40, free.width() - 100, free.height() - 90);
    MainWindow& w = Open();
    w.setGeometry(place);
    ClickTab(w.SearchSheet);
    w.SearchSheet->ShowWaterfall(150);
    ASSERT_EQ(w.SearchSheet->WaterfallHeight(), 150);
    Close();
    IniFile ini(Dir / "Tunerix.ini");
    EXPECT_EQ(ini.ReadInt({"Window", "Width"}, -1), place.width());
    EXPECT_EQ(ini.ReadInt({"Window", "Maximised"}, -1), 0);
    EXPECT_EQ(ini.ReadInt({"Window", "SearchSplit"}, -1), 150);

    MainWindow& again = Open();
    EXPECT_EQ(again.geometry(), place);
    EXPECT_FALSE(again.isMaximized());
    ClickTab(again.SearchSheet);
    EXPECT_EQ(again.SearchSheet->WaterfallHeight(), 150);
    again.showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return again.isMaximized(); }));
    Close();

    MainWindow& third = Open();
    EXPECT_TRUE(third.isMaximized());
    EXPECT_EQ(third.normalGeometry(), place); // where it goes back to
}

// The settings' splitter height wins over the Search page's own key: it is written also in
// a session without a receiver.
TEST_F(WindowTest, TheWindowsSplitterKeyComesBeforeThePagesOwn) {
    WriteFile("Tunerix.ini", "[Search]\nWaterfall=90\n[Window]\nSearchSplit=0\n");
    MainWindow& w = Open();
    ClickTab(w.SearchSheet);
    EXPECT_EQ(w.SearchSheet->WaterfallHeight(), 0);
    EXPECT_FALSE(Probe(w.SearchSheet).WaterfallBox()->isChecked());
}

// Without saved geometry the window opens at the default size, as much as the screen
// allows, centred; a place saved on a screen that has gone is not restored off-screen.
TEST_F(WindowTest, TheWindowOpensOnTheScreen) {
    const QRect free = FreeArea();
    MainWindow& w = Open();
    EXPECT_EQ(w.size(), PlaceOnScreens({}, {free}).size().expandedTo(w.minimumSizeHint()));
    EXPECT_TRUE(free.contains(w.frameGeometry()));
    const QRect away(QPoint(free.right() + 2000, free.bottom() + 1000), w.size());
    Close();
    WriteFile("Tunerix.ini", "[Window]\nLeft=" + std::to_string(away.left()) +
                                 "\nTop=" + std::to_string(away.top()) +
                                 "\nWidth=" + std::to_string(away.width()) +
                                 "\nHeight=" + std::to_string(away.height()) + "\n");
    MainWindow& back = Open();
    EXPECT_EQ(back.size(), away.size());
    EXPECT_TRUE(free.contains(back.frameGeometry()));
}

// What start-up makes of the settings file: one row per file content.
struct SettingCase {
    const char* Ini;
    const char* What;
    std::function<std::string(MainWindow&, const std::string& port, int baud,
                              const std::string& le)>
        Observe;
    const char* Expected;
};

std::string Num(long v) {
    return std::to_string(v);
}

TEST_F(WindowTest, SettingsKeysGiveTheirValues) {
    const SettingCase cases[] = {
        {"", "baud", [](MainWindow&, auto&, int b, auto&) { return Num(b); }, "9600"},
        {"", "line end", [](MainWindow&, auto&, int, auto& le) { return le; }, "\r\n"},
        {"[General]\nLineFeed=0\n", "line end",
         [](MainWindow&, auto&, int, auto& le) { return le; }, "\r"},
        {"[General]\nLineFeed=0\n", "CR+LF box",
         [](MainWindow& w, auto&, int, auto&) {
             return Num(Control<QCheckBox>(w.AboutSheet, "Use CR+LF")->isChecked());
         },
         "0"},
        {"[General]\nPort=COM7\n", "port", [](MainWindow&, auto& p, int, auto&) { return p; },
         "COM7"},
        {"[General]\nPort=COM7\n", "port shown",
         [](MainWindow& w, auto&, int, auto&) {
             return Control<QComboBox>(w.AboutSheet, "Port")->currentText().toStdString();
         },
         "COM7"},
        {"[General]\nPort=COM3\n", "port kept",
         [](MainWindow& w, auto&, int, auto&) { return w.AboutSheet->PortValue(); }, "COM3"},

        {"[General]\nSpeed=19200\n", "baud",
         [](MainWindow&, auto&, int b, auto&) { return Num(b); }, "19200"},
        {"[General]\nSpeed=19200\n", "speed shown",
         [](MainWindow& w, auto&, int, auto&) {
             return Control<QComboBox>(w.AboutSheet, "Speed")->currentText().toStdString();
         },
         "19200"},
        // A new settings file: as fast as the line allows.
        {"", "timer",
         [](MainWindow& w, auto&, int, auto&) { return Num(w.SearchTimer->interval()); }, "50"},
        {"", "speed shown",
         [](MainWindow& w, auto&, int, auto&) {
             return Control<QLabel>(w.AboutSheet, "Steps per second")->text().toStdString();
         },
         "As fast as the line allows"},
        {"[General]\nScans=0\n", "timer",
         [](MainWindow& w, auto&, int, auto&) { return Num(w.SearchTimer->interval()); }, "1000"},
        {"[general]\nSCANS=50\n", "speed",
         [](MainWindow& w, auto&, int, auto&) {
             return Num(Control<QScrollBar>(w.AboutSheet, "Scan and search speed")->value());
         },
         "20"},
        {"[General]\nScans=21\n", "fastest speed",
         [](MainWindow& w, auto&, int, auto&) {
             return Control<QLabel>(w.AboutSheet, "Steps per second")->text().toStdString();
         },
         "As fast as the line allows"},
        {"[General]\nScans=21\n", "timer at the fastest speed",
         [](MainWindow& w, auto&, int, auto&) { return Num(w.SearchTimer->interval()); }, "50"},
        {"[General]\nScans=22\n", "past the fastest speed",
         [](MainWindow& w, auto&, int, auto&) {
             return Num(Control<QScrollBar>(w.AboutSheet, "Scan and search speed")->value());
         },
         "20"},
        {"", "settle time",
         [](MainWindow& w, auto&, int, auto&) {
             return Num(Control<QSpinBox>(w.AboutSheet, "Settle time after a retune")->value());
         },
         "10"},
        {"[General]\nSettleMs=35\n", "settle time",
         [](MainWindow& w, auto&, int, auto&) {
             return Num(Control<QSpinBox>(w.AboutSheet, "Settle time after a retune")->value());
         },
         "35"},
        {"[General]\nSettleMs=-5\n", "settle time",
         [](MainWindow& w, auto&, int, auto&) {
             return Num(Control<QSpinBox>(w.AboutSheet, "Settle time after a retune")->value());
         },
         "0"},
        {"[General]\nScans=3 steps\n", "timer",
         [](MainWindow& w, auto&, int, auto&) { return Num(w.SearchTimer->interval()); }, "333"},
        {"[General]\nHints=1\n", "hints",
         [](MainWindow& w, auto&, int, auto&) {
             return Num(Control<QCheckBox>(w.AboutSheet, "Show hints")->isChecked());
         },
         "1"},
        {"", "hints", // on for a new user
         [](MainWindow& w, auto&, int, auto&) {
             return Num(Control<QCheckBox>(w.AboutSheet, "Show hints")->isChecked());
         },
         "1"},
        {"[General]\nHints=0\n", "hints",
         [](MainWindow& w, auto&, int, auto&) {
             return Num(Control<QCheckBox>(w.AboutSheet, "Show hints")->isChecked());
         },
         "0"},
        {"", "hunt",
         [](MainWindow& w, auto&, int, auto&) { return Num(Probe(w.SearchSheet).HuntLevel); },
         "65"},
        {"[Search]\nHunt=1\n", "hunt",
         [](MainWindow& w, auto&, int, auto&) { return Num(Probe(w.SearchSheet).HuntLevel); }, "1"},
        {"[Search]\nHunt=100\n", "hunt",
         [](MainWindow& w, auto&, int, auto&) { return Num(Probe(w.SearchSheet).HuntLevel); },
         "65"},
        {"[Search]\nHunt=100\n", "hunt label",
         [](MainWindow& w, auto&, int, auto&) {
             return Probe(w.SearchSheet).HuntThresholdDisplay()->text().toStdString();
         },
         "Don't Hunt"},
        {"[Search]\nDecay=99\n", "decay",
         [](MainWindow& w, auto&, int, auto&) { return Num(Probe(w.SearchSheet).DecayRate); },
         "10"},
        {"[Search]\nModulation=7\n", "modulation",
         [](MainWindow& w, auto&, int, auto&) {
             return Num(Probe(w.SearchSheet).SearchFlags & ModulationMask);
         },
         "1"},
        {"[Search]\nModulation=3\n", "modulation",
         [](MainWindow& w, auto&, int, auto&) {
             return Num(Probe(w.SearchSheet).SearchFlags & ModulationMask);
         },
         "3"},
        {"[Search]\nMute=1\nSquelch=1\n", "mute/squelch",
         [](MainWindow& w, auto&, int, auto&) {
             return Num(Probe(w.SearchSheet).SearchFlags & (FlagMute | FlagSquelch));
         },
         "2048"},
        {"[Search]\nSquelch=1\nMute=1\n", "mute/squelch",
         [](MainWindow& w, auto&, int, auto&) {
             return Num(Probe(w.SearchSheet).SearchFlags & (FlagMute | FlagSquelch));
         },
         "2048"},
        {"[Search]\nAttn=1\nAuto=1\n", "attn/auto",
         [](MainWindow& w, auto&, int, auto&) {
             return Num(Probe(w.SearchSheet).SearchFlags & (FlagAttn | FlagAuto));
         },
         "768"},
        {"[Search]\nStep=10\n", "step",
         [](MainWindow& w, auto&, int, auto&) { return Num(Probe(w.SearchSheet).SearchStep); },
         "12500"},
        {"[Search]\nStep=25000\n", "step",
         [](MainWindow& w, auto&, int, auto&) { return Num(Probe(w.SearchSheet).SearchStep); },
         "25000"},
        {"[Search]\nDirection=5\n", "direction",
         [](MainWindow& w, auto&, int, auto&) {
             return Num(Probe(w.SearchSheet).SearchDirection[0]);
         },
         "30"},
        {"[Search]\nDirection=0\n", "direction",
         [](MainWindow& w, auto&, int, auto&) {
             return Num(Probe(w.SearchSheet).SearchDirection[0]);
         },
         "31"},
        {"[Search]\nEnabled=1\n", "start caption",
         [](MainWindow& w, auto&, int, auto&) {
             return Probe(w.SearchSheet).SearchStart()->text().toStdString();
         },
         "Stop"},
        {"", "start caption",
         [](MainWindow& w, auto&, int, auto&) {
             return Probe(w.SearchSheet).SearchStart()->text().toStdString();
         },
         "Start"},
        {"", "range",
         [](MainWindow& w, auto&, int, auto&) {
             return Num(Probe(w.SearchSheet).SearchMin) + ".." +
                    Num(Probe(w.SearchSheet).SearchMax);
         },
         "139250000..151750000"},
        {"[Search]\nMinFreq=144000000\nMaxFreq=146000000\n", "range boxes",
         [](MainWindow& w, auto&, int, auto&) {
             return (Probe(w.SearchSheet).MinFreqInput()->text() + ".." +
                     Probe(w.SearchSheet).MaxFreqInput()->text())
                 .toStdString();
         },
         "144MHz..146MHz"},
        {"[Search]\nMinFreq=144000000\nMaxFreq=146000000\nFreq=100000000\n", "search freq",
         [](MainWindow& w, auto&, int, auto&) { return Num(Probe(w.SearchSheet).SearchFreq); },
         "145000000"},
        {"[Search]\nMinFreq=144000000\nMaxFreq=144025000\n", "refused range",
         [](MainWindow& w, auto&, int, auto&) {
             return Num(Probe(w.SearchSheet).SearchMin) + ".." +
                    Num(Probe(w.SearchSheet).SearchMax);
         },
         "139250000..151750000"},
        // The lower edge is clamped to 100 kHz, then moved up onto the step grid.
        {"[Search]\nStep=999950\n", "wide range",
         [](MainWindow& w, auto&, int, auto&) {
             return Num(Probe(w.SearchSheet).SearchMin) + ".." +
                    Num(Probe(w.SearchSheet).SearchMax);
         },
         "999950..644967750"},
        {"[Scan]\nMute=1\n", "scan mute",
         [](MainWindow& w, auto&, int,
            auto&) { return Num(Probe(w.ScanSheet).ScanMuteMenu()->isChecked()); },
         "1"},
    };
    for (const SettingCase& c : cases) {
        WriteFile("Tunerix.ini", c.Ini);
        MainWindow& w = Open();
        EXPECT_EQ(c.Observe(w, Port, Baud, LineEnd), c.Expected) << c.Ini << " -> " << c.What;
        Close();
    }
}

TEST_F(WindowTest, ExitWritesEveryKeyAndKeepsTheOtherLines) {
    WriteFile("Tunerix.ini", "; kept\n[general]\nColour=blue\nport=COM7\n[Other]\nx=1\n");
    MainWindow& w = Open();
    Control<QScrollBar>(w.AboutSheet, "Scan and search speed")->setValue(5);
    Control<QCheckBox>(w.AboutSheet, "Show hints")->click(); // off: they were on
    Close();
    const std::string text = ReadFile("Tunerix.ini");
    for (const char* line : {"; kept", "Colour=blue", "[Other]", "x=1"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    IniFile ini(Dir / "Tunerix.ini");
    const struct {
        IniKey Key;
        int Value;
    } ints[] = {{{"General", "Scans"}, 5},
                {{"General", "SettleMs"}, 10},
                {{"General", "Hints"}, 0},
                {{"General", "LineFeed"}, 1},
                {{"General", "Speed"}, 9600},
                {{"Search", "Step"}, 12500},
                {{"Search", "MinFreq"}, 139250000},
                {{"Search", "MaxFreq"}, 151750000},
                {{"Search", "Freq"}, 145500000},
                {{"Search", "Modulation"}, 1},
                {{"Search", "Attn"}, 0},
                {{"Search", "Decay"}, 4},
                {{"Search", "Hunt"}, 65}, // a new settings file starts without hunting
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
    MainWindow& w = Open();
    EXPECT_EQ(Probe(w.SearchSheet).SearchStep, 999950);
    EXPECT_EQ(Probe(w.SearchSheet).SearchMin, 1449927500);
    EXPECT_EQ(Probe(w.SearchSheet).SearchMax, 1949902500);
}

// A 12.5 kHz channel must not land on the 25 kHz grid of the other page's step: a tune on
// the Tune page after the Search page held the receiver gives the Tune step first.
TEST_F(WindowTest, TuningAfterAnotherPageAppliesTheStepBeforeTheFrequency) {
    MainWindow& w = Open();
    w.StepByHand(); // the search takes no turn of its own
    Tune(145612500, 12500);
    EXPECT_EQ(w.TuneSheet->Settings().FreqHz, 145612500);
    // The Search page takes the receiver, and keeps it, stopped.
    ClickTab(w.SearchSheet);
    Press(w.SearchSheet, "Start/Stop");
    Press(w.SearchSheet, "Start/Stop");
    EXPECT_EQ(w.Current, w.SearchSheet);
    PickItem(Probe(w.SearchSheet).StepInput2(), "25kHz");
    Settle();
    EXPECT_EQ(Sim->GetStep(), 25000);
    ClickTab(w.TuneSheet);
    EXPECT_EQ(w.Current, w.SearchSheet); // shown, not taken
    Log.clear();
    Control<QLineEdit>(w.TuneSheet, "Frequency")->setText("145.6125M");
    Control<QPushButton>(w.TuneSheet, "ENT")->click();
    Settle();
    EXPECT_EQ(w.Current, w.TuneSheet);
    EXPECT_EQ(Sim->GetFrequency(), 145612500);
    EXPECT_EQ(Sim->GetStep(), 12500);
    int step = IndexOf(Log, "ST012500"), freq = IndexOf(Log, "RF0145612500");
    EXPECT_GE(step, 0);
    EXPECT_LT(step, freq);
    EXPECT_EQ(Display(), "145.61250MHz   [NFM]");

    // The exit gives the receiver the Tune page's settings in the same order.
    ClickTab(w.SearchSheet);
    Press(w.SearchSheet, "Start/Stop");
    Press(w.SearchSheet, "Start/Stop");
    ASSERT_EQ(Sim->GetStep(), 25000);
    Log.clear();
    Close(); // joins the engine: Log is complete
    step = IndexOf(Log, "ST012500"), freq = IndexOf(Log, "RF0145612500");
    EXPECT_GE(step, 0);
    EXPECT_LT(step, freq);
}

TEST_F(WindowTest, SearchStartTunesToTheMiddleOfTheRange) {
    WriteFile("Tunerix.ini", "[Search]\nMinFreq=144000000\nMaxFreq=146000000\nStep=12500\n");
    MainWindow& w = Open();
    w.StepByHand(); // the search takes no turn of its own
    ClickTab(w.SearchSheet);
    EXPECT_EQ(Sim->GetFrequency(), 145500000); // only shown
    Press(w.SearchSheet, "Start/Stop");
    EXPECT_EQ(Sim->GetFrequency(), 145000000);
    EXPECT_EQ(Display(), "145.00000MHz   [NFM]");
    EXPECT_EQ(Probe(w.SearchSheet).StepInput2()->currentText().toStdString(), "12.5kHz");
}

// Showing a page is only showing: the Tune page, current since start-up, stays current.
TEST_F(WindowTest, ShowingPagesSendsNothing) {
    MainWindow& w = Open();
    w.SearchTimer->stop(); // the gauge's level readings would be commands of their own
    Log.clear();
    for (QWidget* sheet : std::initializer_list<QWidget*>{w.ScanSheet, w.SearchSheet, w.FreqSheet,
                                                          w.TermSheet, w.AboutSheet, w.ScannerSheet,
                                                          w.ActivitySheet, w.TuneSheet}) {
        ClickTab(sheet);
        EXPECT_EQ(w.PageControl->currentWidget(), sheet);
        EXPECT_EQ(w.Current, w.TuneSheet);
    }
    EXPECT_TRUE(Log.empty()) << Log.front();
}

// A line that loses the fourth byte of the receiver's first answers ("VF F0145500000 ..."):
// statuses that are an AR8000's, damaged on the way.
class DamagingSim : public BoxedSim {
public:
    DamagingSim(const char* lineEnd, ErrorBoxFn box, int damaged)
        : BoxedSim(lineEnd, std::move(box)), Left(damaged) {}
    char ReadChar() override {
        char c = BoxedSim::ReadChar();
        if (c == '\r' || c == '\n') {
            if (c == '\r' && At > 0 && Left > 0) --Left;
            At = 0;
            return c;
        }
        if (c != 0 && ++At == 4 && Left > 0) c = BoxedSim::ReadChar();
        return c;
    }

private:
    int Left; // answers still to damage
    int At = 0;
};

// Start-up while the answers come damaged: no box before the window or after it. A damaged
// first answer is read again and the receiver connects; answers damaged every time are told
// on the About page as damaged answers (not garbage, not a port in use), whole, and in the
// status bar.
TEST_F(WindowTest, DamagedAnswersAtStartUpShowNoBox) {
    const struct {
        int Damaged;
        bool Connects;
    } cases[] = {{1, true}, {19, true}, {20, false}, {60, false}}; // the opening reads 20 times
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Damaged);
        Boxes.clear();
        MakeSim = [&c](const char* lineEnd, ErrorBoxFn box) -> std::unique_ptr<BoxedSim> {
            return std::make_unique<DamagingSim>(lineEnd, std::move(box), c.Damaged);
        };
        MainWindow& w = Open();
        EXPECT_EQ(w.IsConnected(), c.Connects);
        EXPECT_TRUE(Boxes.empty()) << Boxes.front();
        QLabel* told = Control<QLabel>(w.AboutSheet, "Connection");
        const std::string text = told->text().toStdString();
        if (c.Connects) {
            EXPECT_EQ(Display(), "145.50000MHz   [NFM]");
        } else {
            EXPECT_EQ(text, "The receiver answered, but the answers were damaged: check the "
                            "speed and the cable.");
            EXPECT_EQ(w.StatusBar->currentMessage().toStdString(), text);
            // Whole: the label wraps, and is given the height its lines need.
            ClickTab(w.AboutSheet);
            EXPECT_TRUE(told->wordWrap());
            EXPECT_GE(told->height(), told->heightForWidth(told->width()));
        }
        Close();
    }
}

// A problem longer than the status bar's line wraps there, and the bar grows to show it
// whole; a short one stays on one line.
TEST_F(WindowTest, ALongProblemWrapsInTheStatusBar) {
    MainWindow& w = Open();
    w.resize(w.minimumSizeHint().width(), w.height());
    auto* bar = dynamic_cast<StatusLine*>(w.StatusBar);
    ASSERT_NE(bar, nullptr);
    const QFontMetrics metrics = bar->fontMetrics();
    const QString problem = QStringLiteral(
        "The settings could not be saved to /tmp/a/folder/that/runs/long/Tunerix.ini: the disk "
        "is full. What was set in this session is lost when Tunerix closes; free some room on "
        "the disk, then change a setting again to keep it next time.");
    const int oneLine = bar->height();
    w.ShowProblem(problem);
    const auto needed = [&] {
        const QRect room(0, 0, bar->MessageRect().width(), 10000);
        return metrics.boundingRect(room, Qt::TextWordWrap, problem).height();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->MessageRect().height() >= needed(); }))
        << bar->height() << " < " << needed();
    EXPECT_GT(needed(), metrics.height()); // more than one line: it did wrap
    EXPECT_EQ(bar->currentMessage(), problem);
    w.ShowStatus(QStringLiteral("Tuned"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->height() == oneLine; }));
}

// Once start-up is over, a silent line shows no box; refused values still do.
TEST_F(WindowTest, AfterStartUpOnlyLinkErrorsAreSilent) {
    MainWindow& w = Open();
    Sim->Model().SetSilent(true);
    Control<QLineEdit>(w.TuneSheet, "Frequency")->setText("145M");
    Control<QPushButton>(w.TuneSheet, "ENT")->click();
    Settle();
    EXPECT_EQ(Sim->GetError(), ErrReceive);
    EXPECT_EQ(w.Engine().State().Error, ErrReceive);
    EXPECT_TRUE(Boxes.empty());
    Sim->Model().SetSilent(false);
    TypeInto(Control<QComboBox>(w.TuneSheet, "Step"), "2000kHz");
    QTest::keyClick(Control<QComboBox>(w.TuneSheet, "Step")->lineEdit(), Qt::Key_Return);
    Settle();
    EXPECT_EQ(Boxes, std::vector<std::string>{"Bad frequency step supplied."});
}

// A close that arrives while an error box is open waits until the box has gone: the engine
// is still open while the box shows, and shut down only after.
class CloseInBoxTest : public WindowTest {
protected:
    void OnBox(const char* text) override {
        WindowTest::OnBox(text);
        Window->close();
        ReceiverDuringBox = Window->Engine().IsOpen();
        VisibleDuringBox = Window->isVisible();
    }
    bool ReceiverDuringBox = false, VisibleDuringBox = false;
};

TEST_F(CloseInBoxTest, ClosingDuringABoxIsPostponed) {
    MainWindow& w = Open();
    const std::string step = FreqToText(w.Engine().State().StepHz);
    TypeInto(Control<QComboBox>(w.TuneSheet, "Step"), "2000kHz"); // refused with a box
    QTest::keyClick(Control<QComboBox>(w.TuneSheet, "Step")->lineEdit(), Qt::Key_Return);
    Settle();
    EXPECT_EQ(Boxes, std::vector<std::string>{"Bad frequency step supplied."});
    EXPECT_TRUE(ReceiverDuringBox);
    EXPECT_TRUE(VisibleDuringBox);
    // The delivery ran to its end: the box shows the receiver's own step again.
    EXPECT_EQ(Control<QComboBox>(w.TuneSheet, "Step")->currentText().toStdString(), step);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }, 10000));
    EXPECT_FALSE(w.Engine().IsOpen()); // shut down once the box had gone
}

} // namespace
