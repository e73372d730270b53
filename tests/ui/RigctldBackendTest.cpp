// A radio through Hamlib's rigctld as the receiver: the address, mode and level rules, the
// receiver against a real `rigctld -m 1` (Hamlib's dummy radio), and the window on it and on
// `rigctld -m 5002` (Hamlib's own AR8000 driver) driving ar8000-sim: tune, gauge, a short
// search and a scan, the AR8000 page and the switches greyed.
#include "CaseName.h"
#include "WindowFixture.h"

#include "SearchPageProbe.h"

#include "ChildProcess.h"
#include "RigctldProcess.h"

#include "AboutPage.h"
#include "MemoryPage.h"
#include "RigctldReceiver.h"
#include "ScanPage.h"
#include "SearchPage.h"
#include "TunePage.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>

TEST(RigctldRules, AddressesModesAndLevels) {
    const struct {
        const char* Text;
        bool Rigctld;
        const char* Host;
        int Port;
    } addresses[] = {
        {"rigctl://127.0.0.1:4532", true, "127.0.0.1", 4532},
        {"rigctl://radio.local:4600", true, "radio.local", 4600},
        {"rigctl://somehost", true, "somehost", 4532},
        {"rigctl://:4533", true, "127.0.0.1", 4533},
        {"rigctl://host:0", false, "", 0},
        {"rigctl://host:99999", false, "", 0},
        {"rigctl://host:45x", false, "", 0},
        {"/dev/ttyUSB0", false, "", 0},
        {"COM1", false, "", 0},
    };
    for (const auto& a : addresses) {
        const auto parsed = ParseRigctldAddress(a.Text);
        ASSERT_EQ(parsed.has_value(), a.Rigctld) << a.Text;
        if (!parsed) continue;
        EXPECT_EQ(parsed->Host, a.Host) << a.Text;
        EXPECT_EQ(parsed->Port, a.Port) << a.Text;
    }
    // Every modulation goes out as a Hamlib mode that comes back as the same modulation.
    for (int m = 0; m < 6; ++m) {
        ASSERT_NE(HamlibModeOf(m), nullptr) << m;
        EXPECT_EQ(ModulationOfHamlibMode(HamlibModeOf(m)), m) << HamlibModeOf(m);
    }
    EXPECT_EQ(HamlibModeOf(6), nullptr);
    EXPECT_EQ(ModulationOfHamlibMode("CWR"), 5);
    EXPECT_EQ(ModulationOfHamlibMode("RTTY"), -1);
    const int levels[][2] = {{-100, 0}, {-54, 0}, {0, 29}, {60, 63}, {200, 63}};
    for (const auto& l : levels)
        EXPECT_EQ(LevelOfStrength(l[0]), l[1]) << l[0];
}

TEST(RigctldReceiverTest, TunesReadsAndComesBackAfterRigctldRestarts) {
    auto server = std::make_unique<Rigctld>();
    ASSERT_TRUE(server->Up()) << "rigctld did not start (Debian package libhamlib-utils)";
    std::vector<std::string> boxes;
    RigctldReceiver r(server->Address(), [&](const char* t) { boxes.emplace_back(t); });
    ASSERT_TRUE(r.IsOpen());
    ASSERT_TRUE(r.Refresh());
    EXPECT_TRUE(r.IsStateKnown());
    // The dummy radio's receive ranges, from its state.
    EXPECT_LT(r.MinFrequency(), 1000000);
    EXPECT_GT(r.MaxFrequency(), 1000000000);

    EXPECT_TRUE(r.SetFrequency(145500000));
    EXPECT_TRUE(r.SetModulation(1));
    EXPECT_TRUE(r.SetStep(12500));
    ASSERT_TRUE(r.Refresh()); // read back from rigctld
    EXPECT_EQ(r.GetFrequency(), 145500000);
    EXPECT_EQ(r.GetFlags() & ModulationMask, 1);
    EXPECT_TRUE(r.StepOnce(true));
    EXPECT_TRUE(r.StepOnce(true));
    EXPECT_TRUE(r.StepOnce(false));
    ASSERT_TRUE(r.Refresh());
    EXPECT_EQ(r.GetFrequency(), 145512500);
    const int level = r.GetLevel();
    EXPECT_GE(level, 0);
    EXPECT_LE(level, 63);
    char answer[250];
    r.Command("\\get_freq", answer, sizeof answer);
    EXPECT_STREQ(answer, "Frequency: 145512500");
    r.Command("\\set_freq x", answer, sizeof answer);
    EXPECT_EQ(std::string(answer), "RPRT -1") << answer;
    EXPECT_FALSE(r.SetFrequency(10)); // below the radio's range: nothing sent
    EXPECT_EQ(r.GetError(), ErrFrequency);
    EXPECT_EQ(boxes.back(), "Bad frequency supplied.");

    // rigctld goes away: the link is lost; it comes back on its port: reconnected.
    const int port = server->Port;
    server.reset();
    EXPECT_FALSE(r.Refresh());
    EXPECT_TRUE(r.IsLinkLost());
    EXPECT_FALSE(r.Reconnect());
    server = std::make_unique<Rigctld>(port);
    ASSERT_TRUE(server->Up());
    EXPECT_TRUE(r.Reconnect());
    EXPECT_FALSE(r.IsLinkLost());
    EXPECT_TRUE(r.Refresh());
}

TEST(RigctldReceiverTest, NobodyListeningIsToldWithTheFix) {
    RigctldReceiver r({"127.0.0.1", FreePort()});
    EXPECT_FALSE(r.IsOpen());
    EXPECT_FALSE(r.Refresh());
    const std::string problem = r.ConnectProblem();
    EXPECT_NE(problem.find("Could not reach rigctld at 127.0.0.1:"), std::string::npos) << problem;
    EXPECT_NE(problem.find("rigctld -m"), std::string::npos) << problem;
}

// The radio behind rigctld: Hamlib's dummy, or Hamlib's AR8000 driver on ar8000-sim.
struct Radio {
    const char* Name;
    bool OnSimulator;
};

class RigctldWindowTest : public WindowTest, public ::testing::WithParamInterface<Radio> {};

// The whole window on the radio: the Tune page tunes and reads the gauge, a search sweeps
// by absolute retunes, a scan visits its channels; what the radio lacks is greyed.
TEST_P(RigctldWindowTest, TheWindowWorksARadioThroughRigctld) {
    std::unique_ptr<SimProcess> sim;
    std::vector<std::string> radio = {"-m", "1"};
    if (GetParam().OnSimulator) {
        sim = std::make_unique<SimProcess>(std::vector<std::string>{"--baud", "9600"});
        ASSERT_FALSE(sim->DevicePath().empty()) << "ar8000-sim did not start";
        // A time-out for a loaded machine: Hamlib gives the receiver 200 ms by default.
        radio = {"-m", "5002", "-r", sim->DevicePath(), "-s", "9600", "-C", "timeout=3000"};
    }
    Rigctld server(radio);
    ASSERT_TRUE(server.Up());
    WriteFile("Tunerix.ini", "[General]\nPort=" + server.Url() + "\nScans=20\n");
    Window =
        std::make_unique<MainWindow>(MakeSerialReceiver, [this](const char* text) { OnBox(text); });
    MainWindow& w = *Window;
    w.show();
    Settle();
    ASSERT_TRUE(w.IsConnected())
        << Control<QLabel>(w.AboutSheet, "Connection")->text().toStdString();
    EXPECT_TRUE(Boxes.empty());
    EXPECT_FALSE(w.PageControl->isTabEnabled(w.PageControl->indexOf(w.ScannerSheet)));
    EXPECT_FALSE(Control<QCheckBox>(w.TuneSheet, "Attenuator")->isEnabled());
    EXPECT_FALSE(Control<QCheckBox>(w.SearchSheet, "Squelch")->isEnabled());

    Control<QLineEdit>(w.TuneSheet, "Frequency")->setText("118.1M");
    Control<QPushButton>(w.TuneSheet, "ENT")->click();
    Settle();
    EXPECT_EQ(w.Engine().State().FreqHz, 118100000);
    EXPECT_EQ(Display(), "118.10000MHz   [NFM]");
    w.TuneSheet->PollLevel();
    Settle();
    EXPECT_GT(Control<QProgressBar>(w.TuneSheet, "Signal strength")->value(),
              0); // level + 1: a reading came

    SearchPageProbe s(*w.SearchSheet);
    ASSERT_TRUE(s.Page.SetSearchRange(145000000, 145100000));
    ClickTab(&s.Page);
    w.SearchTimer->stop();
    w.StepByHand();
    s.SearchUp()->click();
    Settle();
    std::vector<int32_t> seen;
    for (int i = 0; i < 12; ++i) {
        w.Engine().StepNow();
        Settle();
        seen.push_back(s.SearchFreq);
    }
    // Up by the step from the middle, round past the top to the bottom edge.
    EXPECT_EQ(seen.front(), 145062500);
    EXPECT_NE(std::find(seen.begin(), seen.end(), 145000000), seen.end());
    for (int32_t hz : seen)
        EXPECT_EQ(hz % 12500, 0) << hz;

    auto group = std::make_unique<FreqEntry>();
    for (int32_t hz : {144100000, 144200000, 144300000}) {
        auto c = std::make_unique<FreqEntry>();
        c->Store("Ch", hz, hz, 12500, 1);
        group->Adopt(std::move(c));
    }
    w.ScanSheet->AddToScanList(group.get());
    ClickTab(w.ScanSheet);
    Press(w.ScanSheet, "Scan/Stop");
    std::vector<int32_t> visited;
    for (int i = 0; i < 3; ++i) {
        w.Engine().StepNow();
        Settle();
        visited.push_back(w.Engine().State().FreqHz);
    }
    std::sort(visited.begin(), visited.end());
    EXPECT_EQ(visited, (std::vector<int32_t>{144100000, 144200000, 144300000}));
    EXPECT_TRUE(Boxes.empty()) << Boxes.front();
}

INSTANTIATE_TEST_SUITE_P(Radios, RigctldWindowTest,
                         ::testing::Values(Radio{"Dummy", false},
                                           Radio{"AR8000OnTheSimulator", true}),
                         NamedBy<&Radio::Name>{});
