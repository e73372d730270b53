// The About page's settings, the slider labels and the time stamp.
#include "WindowFixture.h"

#include "SearchPageProbe.h"

#include "IniFile.h"
#include "SerialPorts.h"

#include "AboutPage.h"
#include "SearchPage.h"
#include "Timestamp.h"

#include <QHelpEvent>
#include <QScrollBar>
#include <QTimer>

#include <ctime>
#include <regex>

namespace {

TEST_F(WindowTest, SpeedBarSetsTheTimerInterval) {
    const struct {
        int Position, IntervalMs;
    } cases[] = {{1, 1000}, {3, 333}, {10, 100}, {20, 50}, {7, 142}};
    MainWindow& w = Open();
    AboutPage& a = *w.AboutSheet;
    for (const auto& c : cases) {
        Control<QScrollBar>(&a, "Scan and search speed")->setValue(c.Position);
        EXPECT_EQ(w.SearchTimer->interval(), c.IntervalMs) << c.Position;
        EXPECT_EQ(Control<QLabel>(&a, "Steps per second")->text(),
                  QStringLiteral("Speed %1 scans/s").arg(c.Position));
    }
    EXPECT_TRUE(w.SearchTimer->isActive());
}

TEST_F(WindowTest, SliderLabelsFollowTheBars) {
    const struct {
        int Position;
        const char* Text;
    } hunt[] = {{64, "Hunt Threshold 100%"},
                {65, "Don't Hunt"},
                {32, "Hunt Threshold 50%"},
                {1, "Hunt Threshold 1%"}},
      decay[] = {{0, "Don't Decay"}, {3, "Decay Rate 3"}, {10, "Decay Rate 10"}};
    SearchPageProbe s(*Open().SearchSheet);
    for (const auto& c : hunt) {
        s.HuntThreshold()->setValue(c.Position);
        EXPECT_EQ(s.HuntThresholdDisplay()->text().toStdString(), c.Text);
        EXPECT_EQ(s.HuntLevel, c.Position);
    }
    for (const auto& c : decay) {
        s.SearchDecayRate()->setValue(c.Position);
        EXPECT_EQ(s.DecayRateDisplay()->text().toStdString(), c.Text);
        EXPECT_EQ(s.DecayRate, c.Position);
    }
}

// Counts the tool-tip requests that reach a widget past the window's filter.
class ToolTipSpy : public QObject {
public:
    int Seen = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::ToolTip) ++Seen;
        return false;
    }
};

// On for new settings; the box still turns them off, and a file that says 0 keeps them off.
TEST_F(WindowTest, HintsShowOnlyWhenChecked) {
    MainWindow& w = Open();
    QComboBox* mode = Control<QComboBox>(w.TuneSheet, "Modulation");
    ToolTipSpy spy;
    mode->installEventFilter(&spy);
    auto hover = [&] {
        const int before = spy.Seen;
        QHelpEvent e(QEvent::ToolTip, QPoint(2, 2), mode->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(mode, &e);
        return spy.Seen > before;
    };
    EXPECT_TRUE(hover());
    EXPECT_EQ(mode->toolTip(), "Current modulation type");
    Control<QCheckBox>(w.AboutSheet, "Show hints")->click();
    EXPECT_FALSE(hover());
    Control<QCheckBox>(w.AboutSheet, "Show hints")->click();
    EXPECT_TRUE(hover());
    Control<QCheckBox>(w.AboutSheet, "Show hints")->click();
    Close();
    EXPECT_EQ(IniFile(Dir / "Tunerix.ini").ReadInt({"General", "Hints"}, -1), 0);
    MainWindow& again = Open();
    EXPECT_FALSE(Control<QCheckBox>(again.AboutSheet, "Show hints")->isChecked());
    mode = Control<QComboBox>(again.TuneSheet, "Modulation");
    mode->installEventFilter(&spy);
    EXPECT_FALSE(hover());
}

// The box lists the serial ports there are (by their readable names), takes a typed device,
// and the settings keep the path: of a listed port, or as typed, up to by-id lengths.
TEST_F(WindowTest, ThePortBoxListsTheSerialPortsAndTakesATypedDevice) {
    const std::string longPort = "/dev/serial/by-id/" + std::string(200, 'p');
    WriteFile("Tunerix.ini", "[General]\nPort=" + longPort + "\n");
    MainWindow& w = Open();
    AboutPage& a = *w.AboutSheet;
    EXPECT_EQ(Port, longPort);
    EXPECT_EQ(a.PortValue(), longPort);
    EXPECT_TRUE(Control<QComboBox>(&a, "Port")->isEditable());
    a.ListPorts();
    std::vector<PortChoice> there = ListSerialPorts(Dir / "dev"); // the test's own devices
    ASSERT_FALSE(there.empty());
    EXPECT_EQ(there.front().Path, PlantedPort);
    there.push_back({LocalRigctldName, LocalRigctld}); // and a radio through rigctld, last
    ASSERT_EQ(Control<QComboBox>(&a, "Port")->count(), int(there.size()));
    for (int i = 0; i < Control<QComboBox>(&a, "Port")->count(); ++i) {
        EXPECT_EQ(Control<QComboBox>(&a, "Port")->itemText(i).toStdString(), there[size_t(i)].Name);
        Control<QComboBox>(&a, "Port")->setEditText(Control<QComboBox>(&a, "Port")->itemText(i));
        EXPECT_EQ(a.PortValue(), there[size_t(i)].Path);
    }
    TypeInto(Control<QComboBox>(&a, "Port"), "ttyUSB7");
    EXPECT_EQ(a.PortValue(), "ttyUSB7");
    EXPECT_EQ(Control<QComboBox>(&a, "Speed")->currentText(), "9600");
    Close();
    EXPECT_EQ(IniFile(Dir / "Tunerix.ini").ReadString({"General", "Port"}, ""), "ttyUSB7");
}

// Started on a port where no receiver answers, the user picks another and connects, without
// a restart: the receiver's state becomes the Tune settings, the Tune page comes up, tuning
// works, and the settings keep the port that worked. Disconnect closes the link again.
TEST_F(WindowTest, ConnectTakesAnotherPortWithoutARestart) {
    WriteFile("Tunerix.ini", "[General]\nPort=/dev/wrong\n[Search]\nStep=25000\n");
    Prepare = [this](SimReceiver& sim) { sim.SetSilent(Port == "/dev/wrong"); };
    MainWindow& w = Open();
    AboutPage& a = *w.AboutSheet;
    ASSERT_FALSE(w.IsConnected());
    EXPECT_TRUE(Control<QLabel>(&a, "Connection")->text().startsWith("No answer"))
        << Control<QLabel>(&a, "Connection")->text().toStdString();
    EXPECT_EQ(Control<QPushButton>(&a, "Connect")->text(), "Connect");
    TypeInto(Control<QComboBox>(&a, "Port"), "/dev/right");
    Control<QPushButton>(&a, "Connect")->click();
    Settle();
    ASSERT_TRUE(w.IsConnected()) << Control<QLabel>(&a, "Connection")->text().toStdString();
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(Port, "/dev/right");
    EXPECT_EQ(w.Current, w.TuneSheet);
    EXPECT_EQ(w.PageControl->currentWidget(), w.TuneSheet);
    EXPECT_EQ(Control<QPushButton>(&a, "Connect")->text(), "Disconnect");
    EXPECT_EQ(w.TuneSheet->Settings().FreqHz, 145500000);
    EXPECT_EQ(Probe(w.SearchSheet).SearchStep, 25000); // the search's defaults, from the settings
    EXPECT_TRUE(w.SearchTimer->isActive());
    Control<QLineEdit>(w.TuneSheet, "Frequency")->setText("118.1M");
    Control<QPushButton>(w.TuneSheet, "ENT")->click();
    Settle();
    EXPECT_EQ(Sim->GetFrequency(), 118100000);
    EXPECT_EQ(Display(), "118.10000MHz   [NFM]");

    Control<QPushButton>(&a, "Connect")->click(); // Disconnect
    Settle();
    EXPECT_FALSE(w.IsConnected());
    EXPECT_EQ(Display(), "NO CONNECTION");
    EXPECT_EQ(Control<QPushButton>(&a, "Connect")->text(), "Connect");
    Close();
    EXPECT_EQ(IniFile(Dir / "Tunerix.ini").ReadString({"General", "Port"}, ""), "/dev/right");
}

TEST(Timestamp, EnglishMonthDayYearHourMinute) {
    struct tm t {};
    t.tm_year = 98, t.tm_mon = 5, t.tm_mday = 16, t.tm_hour = 9, t.tm_min = 30;
    EXPECT_EQ(FormatTimestamp(t), " on Jun 16 1998 at 09:30");
    t.tm_mon = 2, t.tm_mday = 4, t.tm_year = 99, t.tm_hour = 23, t.tm_min = 5;
    EXPECT_EQ(FormatTimestamp(t), " on Mar 4 1999 at 23:05");
    std::string name = "Search";
    AppendTimestamp(name);
    EXPECT_TRUE(std::regex_match(
        name, std::regex(R"(Search on [A-Z][a-z]{2} \d{1,2} \d{4} at \d{2}:\d{2})")))
        << name;
}

TEST(BuildDate, DropsThePaddingBlank) {
    EXPECT_EQ(BuildDate("Jun  6 1998"), "Jun 6 1998");
    EXPECT_EQ(BuildDate("Dec 20 2026"), "Dec 20 2026");
}

} // namespace
