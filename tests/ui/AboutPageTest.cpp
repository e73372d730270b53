// The About page's settings, the slider labels and the time stamp.
#include "WindowFixture.h"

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
        a.ScanSearchSpeed->setValue(c.Position);
        EXPECT_EQ(w.SearchTimer->interval(), c.IntervalMs) << c.Position;
        EXPECT_EQ(a.ScanSearchSpeedDisplay->text(),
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
    SearchPage& s = *Open().SearchSheet;
    for (const auto& c : hunt) {
        s.HuntThreshold->setValue(c.Position);
        EXPECT_EQ(s.HuntThresholdDisplay->text().toStdString(), c.Text);
        EXPECT_EQ(s.HuntLevel, c.Position);
    }
    for (const auto& c : decay) {
        s.SearchDecayRate->setValue(c.Position);
        EXPECT_EQ(s.DecayRateDisplay->text().toStdString(), c.Text);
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

TEST_F(WindowTest, HintsShowOnlyWhenChecked) {
    MainWindow& w = Open();
    QComboBox* mode = w.TuneSheet->ModeInput;
    ToolTipSpy spy;
    mode->installEventFilter(&spy);
    auto hover = [&] {
        const int before = spy.Seen;
        QHelpEvent e(QEvent::ToolTip, QPoint(2, 2), mode->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(mode, &e);
        return spy.Seen > before;
    };
    EXPECT_FALSE(hover());
    w.AboutSheet->CheckHints->click();
    EXPECT_TRUE(hover());
    EXPECT_EQ(mode->toolTip(), "Current modulation type");
    w.AboutSheet->CheckHints->click();
    EXPECT_FALSE(hover());
}

TEST_F(WindowTest, SerialDevicesAndTheFixedPortsAreOffered) {
    const AboutPage& a = *Open().AboutSheet;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(a.PortSelect->itemText(i), QStringLiteral("COM%1").arg(i + 1));
    for (int i = 4; i < a.PortSelect->count(); ++i)
        EXPECT_TRUE(a.PortSelect->itemText(i).startsWith("/dev/tty"));
    EXPECT_EQ(a.SpeedSelect->currentText(), "9600");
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
