// The window on the in-process simulated receiver, tuned over the network by Hamlib's own
// client: the setting reaches the receiver as a tune on the Tune page would (a running search
// stops, the status bar names the client), reads come from what the window knows, and the
// About page and the settings file hold the server's settings.
#include "RigctlClient.h"
#include "RigctldProcess.h" // FreePort
#include "SearchScanFixture.h"

#include "SearchPageProbe.h"

#include "AboutPage.h"
#include "IniFile.h"
#include "Settings.h"

#include <gmock/gmock.h>

#include <QLineEdit>
#include <QNetworkProxy>
#include <QProgressBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

class RigctlWindowTest : public SearchScanTest {
protected:
    // The settings turn the server on at a free port of the loopback address.
    void ServeFromSettings(const std::string& more = "") {
        Port = FreePort();
        WriteFile(IniFileName,
                  "[Network]\nRigctl=1\nRigctlPort=" + std::to_string(Port) + "\n" + more);
    }
    RunResult Rigctl(const std::vector<std::string>& commands) {
        RunResult r = RunRigctl(Port, commands);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        return r;
    }
    std::string StatusText() const { return Window->StatusBar->currentMessage().toStdString(); }
    int Port = 0;
};

TEST_F(RigctlWindowTest, ANetworkTuneReachesTheReceiverAndStopsASearch) {
    ServeFromSettings();
    MainWindow& w = OpenStill();
    ASSERT_TRUE(w.Network->IsListening())
        << Control<QLabel>(w.AboutSheet, "Server state")->text().toStdString();
    EXPECT_THAT(Control<QLabel>(w.AboutSheet, "Server state")->text().toStdString(),
                HasSubstr("127.0.0.1 port " + std::to_string(Port)));
    EXPECT_FALSE(Control<QLabel>(w.AboutSheet, "Server warning")->isVisible());
    Tune(145000000, 12500);
    ASSERT_TRUE(w.SearchSheet->SetSearchRange(144000000, 146000000));
    ClickTab(w.SearchSheet);
    Probe(w.SearchSheet).SearchUp()->click();
    Step(3);
    ASSERT_EQ(w.Current, w.SearchSheet);
    ASSERT_NE(Sim->GetFrequency(), 145000000); // the sweep moves the receiver

    Rigctl({"F", "145500000"});
    Settle();
    EXPECT_EQ(Sim->Model().State().Tuning.FreqHz, 145500000);
    EXPECT_EQ(w.Current, w.TuneSheet);
    EXPECT_EQ(w.TuneSheet->Settings().FreqHz, 145500000);
    EXPECT_THAT(StatusText(),
                MatchesRegex("Tuned to 145\\.5MHz \\[NFM\\] by 127\\.0\\.0\\.1:[0-9]+"));
    Step(3); // no sweep runs any more
    EXPECT_EQ(Sim->Model().State().Tuning.FreqHz, 145500000);

    Rigctl({"M", "USB", "0"});
    Settle();
    EXPECT_EQ(Sim->Model().State().Tuning.Modulation, 3);
    EXPECT_EQ(Sim->Model().State().Tuning.FreqHz, 145500000);
    EXPECT_EQ(Rigctl({"f", "m"}).out, "145500000\nUSB\n3000\n");
    // Beyond the receiver's range: refused by Tunerix, the receiver left alone.
    const RunResult refused = RunRigctl(Port, {"F", "2000000000"});
    EXPECT_THAT(refused.out + refused.err, HasSubstr("Invalid parameter"));
    Settle();
    EXPECT_EQ(Sim->Model().State().Tuning.FreqHz, 145500000);
}

// Reads send nothing to the receiver: a running search goes on undisturbed.
TEST_F(RigctlWindowTest, ReadsComeFromWhatTheWindowKnows) {
    ServeFromSettings();
    MainWindow& w = OpenStill();
    Tune(118100000, 25000, 2); // the search runs in its own modulation, NFM
    ASSERT_TRUE(w.SearchSheet->SetSearchRange(118000000, 119000000));
    ClickTab(w.SearchSheet);
    Probe(w.SearchSheet).SearchUp()->click();
    Step(2);
    Log.clear();
    const int32_t at = Sim->GetFrequency();
    const RunResult r = Rigctl({"f", "m", "l", "RAWSTR", "v"});
    EXPECT_THAT(r.out, MatchesRegex(std::to_string(at) + "\nFM\n12000\n[0-9]+\nVFOA\n"));
    EXPECT_TRUE(Log.empty()) << Log.front();
    EXPECT_EQ(w.Current, w.SearchSheet);
}

// The settings' idle time: a client that sends nothing for that long is closed, and the
// status bar names it; the file keeps the time.
TEST_F(RigctlWindowTest, AnIdleClientIsClosedAfterTheSettingsTimeAndTheStatusBarSaysSo) {
    ServeFromSettings("RigctlIdleTimeout=1\n");
    MainWindow& w = OpenStill();
    ASSERT_TRUE(w.Network->IsListening());
    EXPECT_EQ(w.Network->IdleTimeout(), 1000);
    std::vector<std::string> told;
    QObject::connect(w.StatusBar, &QStatusBar::messageChanged, &w,
                     [&](const QString& text) { told.push_back(text.toStdString()); });
    QTcpSocket idle;
    idle.setProxy(QNetworkProxy::NoProxy);
    idle.connectToHost(QHostAddress::LocalHost, quint16(Port));
    ASSERT_TRUE(WaitFor([&] { return idle.state() == QAbstractSocket::ConnectedState; }));
    const std::string name = "127.0.0.1:" + std::to_string(idle.localPort());
    EXPECT_TRUE(WaitFor([&] { return idle.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_THAT(told, Contains("Network client " + name + " closed: no command for 1 s"));
    Close();
    EXPECT_EQ(IniFile(Dir / IniFileName).ReadInt(Key::RigctlIdleTimeout, 0), 1);
}

TEST_F(RigctlWindowTest, OffByDefaultAndAPortInUseIsTold) {
    Open();
    EXPECT_FALSE(Window->Network->IsListening());
    EXPECT_FALSE(Control<QCheckBox>(Window->AboutSheet, "Let other programs tune the receiver")
                     ->isChecked());
    EXPECT_EQ(Control<QSpinBox>(Window->AboutSheet, "Server port")->value(), Default::RigctlPort);
    EXPECT_EQ(Control<QLineEdit>(Window->AboutSheet, "Server address")->text(),
              QString(Default::RigctlAddress));
    Close();

    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    WriteFile(IniFileName,
              "[Network]\nRigctl=1\nRigctlPort=" + std::to_string(taken.serverPort()) + "\n");
    Open();
    EXPECT_FALSE(Window->Network->IsListening());
    const std::string told =
        Control<QLabel>(Window->AboutSheet, "Server state")->text().toStdString();
    EXPECT_THAT(told, HasSubstr("port " + std::to_string(taken.serverPort())));
    EXPECT_EQ(StatusText(), told);
}

TEST_F(RigctlWindowTest, AnotherAddressIsWarnedOfAndTheCommandLineIsNotSaved) {
    ServeFromSettings("RigctlAddress=0.0.0.0\n");
    MainWindow& w = Open();
    ClickTab(w.AboutSheet);
    EXPECT_TRUE(w.Network->IsListening());
    EXPECT_TRUE(Control<QLabel>(w.AboutSheet, "Server warning")->isVisible());
    EXPECT_THAT(Control<QLabel>(w.AboutSheet, "Server warning")->text().toStdString(),
                HasSubstr("anyone on that network can tune the receiver"));
    Control<QLineEdit>(w.AboutSheet, "Server address")->setText(QStringLiteral("127.0.0.1"));
    emit Control<QLineEdit>(w.AboutSheet, "Server address")->editingFinished();
    EXPECT_FALSE(Control<QLabel>(w.AboutSheet, "Server warning")->isVisible());
    EXPECT_TRUE(w.Network->IsListening());
    Close();
    EXPECT_EQ(IniFile(Dir / IniFileName).ReadString(Key::RigctlAddress, ""), "127.0.0.1");

    // --rigctl-port serves for this run; the file keeps the server off.
    WriteFile(IniFileName, "");
    Open();
    const int port = FreePort();
    Window->ServeRigctlOn(port);
    EXPECT_TRUE(Window->Network->IsListening());
    EXPECT_EQ(Window->Network->Port(), port);
    EXPECT_TRUE(Control<QCheckBox>(Window->AboutSheet, "Let other programs tune the receiver")
                    ->isChecked());
    Close();
    const IniFile saved(Dir / IniFileName);
    EXPECT_FALSE(saved.ReadBool(Key::RigctlEnabled, true));
    EXPECT_EQ(saved.ReadInt(Key::RigctlPort, 0), Default::RigctlPort);
}

} // namespace
