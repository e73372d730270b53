// The Tune page's front panel: typed frequencies tune exactly, stepping stays on the grid.
#include "WindowFixture.h"

#include "FrequencyDigits.h"
#include "LevelMeter.h"

#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

namespace {

// The frequency commands the receiver received since the log was last cleared.
std::vector<std::string> Tunes(const std::vector<std::string>& log) {
    std::vector<std::string> tunes;
    std::copy_if(log.begin(), log.end(), std::back_inserter(tunes),
                 [](const std::string& c) { return c.rfind("RF", 0) == 0 && c.size() > 2; });
    return tunes;
}

} // namespace

// What is typed goes to the receiver's 50 Hz resolution whatever the step, by the entry, the
// keypad's ENT and from another page's activity alike.
TEST_F(WindowTest, TypedFrequenciesTuneExactlyNotOnTheStepGrid) {
    MainWindow& w = Open();
    TunePage& t = *w.TuneSheet;
    w.SearchTimer->stop(); // the gauge's level readings would be commands of their own
    Tune(145000000, 12500);
    const struct {
        const char* Typed;
        const char* Sent;
    } cases[] = {
        {"146.52", "RF0146520000"},     {"145.51234", "RF0145512350"},
        {"145.500025", "RF0145500050"}, // a half rounds up
        {"145.500024", "RF0145500000"}, {"462.5625M", "RF0462562500"},
        {"1950", "RF1950000000"},       {"100k", "RF0000100000"},
    };
    for (const auto& c : cases) {
        Tune(145000000, 12500);
        Log.clear();
        Control<QLineEdit>(&t, "Frequency")->setText(QString::fromLatin1(c.Typed));
        Control<QPushButton>(&t, "ENT")->click();
        Settle();
        EXPECT_EQ(Tunes(Log), std::vector<std::string>{c.Sent}) << c.Typed;
        EXPECT_EQ(Sim->GetFrequency(), std::stoi(c.Sent + 2)) << c.Typed;
        EXPECT_EQ(Sim->GetStep(), 12500) << c.Typed; // the step is kept
    }
    // An entry of the Freqs page (or any tune another page asks for) goes in as stored.
    Log.clear();
    t.TuneTo(146520000, 12500, 1, false);
    Settle();
    EXPECT_EQ(Tunes(Log), std::vector<std::string>{"RF0146520000"});
}

// Stepping moves by the step; a move of more than one step lands on the step's grid.
TEST_F(WindowTest, SteppingFromATypedFrequencyStaysOnTheGrid) {
    MainWindow& w = Open();
    TunePage& t = *w.TuneSheet;
    auto* entry = Control<QLineEdit>(&t, "Frequency");
    const struct {
        Qt::Key Key;
        int32_t FromHz, ToHz;
    } cases[] = {
        {Qt::Key_Up, 146520000, 146532500}, // the receiver's own step command
        {Qt::Key_Down, 146520000, 146507500},
        {Qt::Key_PageUp, 146520000, 146650000},   // 146.645 onto the 12.5 kHz grid
        {Qt::Key_PageDown, 146520000, 146400000}, // 146.395 onto the grid
        {Qt::Key_PageUp, 146525000, 146650000},   // on the grid already: ten steps
    };
    for (const auto& c : cases) {
        Tune(145000000, 12500);
        entry->setText(QString::number(c.FromHz / 1e6, 'f', 6));
        Control<QPushButton>(&t, "ENT")->click();
        Settle();
        ASSERT_EQ(Sim->GetFrequency(), c.FromHz);
        entry->setFocus();
        QTest::keyClick(entry, c.Key);
        Settle();
        EXPECT_EQ(Sim->GetFrequency(), c.ToHz) << c.Key << " from " << c.FromHz;
    }
}

namespace {

FrequencyDigits* DigitsOf(TunePage& t) {
    return t.findChild<FrequencyDigits*>();
}

void TurnWheel(FrequencyDigits* digits, int position, int notches) {
    const QPointF at = digits->DigitRect(position).center();
    QWheelEvent wheel(at, digits->mapToGlobal(at), QPoint(), QPoint(0, notches * 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(digits, &wheel);
}

} // namespace

// The wheel over a digit changes that digit, with carry and borrow, up to the receiver's
// limits; each change is one exact tune.
TEST_F(WindowTest, TheWheelOverADigitTunesByThatDigit) {
    MainWindow& w = Open();
    w.SearchTimer->stop();
    FrequencyDigits* digits = DigitsOf(*w.TuneSheet);
    ASSERT_NE(digits, nullptr);
    const struct {
        int32_t FromHz;
        int Position, Notches;
        const char* Sent; // nullptr: nothing is sent
    } cases[] = {
        {145500000, 2, 1, "RF0145500100"},
        {145500000, 3, -1, "RF0145499000"},
        {145500000, 6, 1, "RF0146500000"},
        {145500000, 7, -1, "RF0135500000"},
        {145500000, 9, 1, "RF1145500000"},
        {145500000, 6, 3, "RF0148500000"},  // three notches at once
        {145999900, 2, 1, "RF0146000000"},  // carried into the megahertz
        {146000000, 2, -1, "RF0145999900"}, // borrowed from it
        {146520000, 5, 1, "RF0146620000"},  // off the step's grid, and staying off it
        {1900000000, 8, 1, "RF1950000000"}, // up to the top of the range
        {150000, 6, -1, "RF0000100000"},    // down to the bottom
        {1950000000, 2, 1, nullptr},        // at the top already
        {100000, 3, -1, nullptr},
        {145500000, 1, 1, nullptr}, // below the receiver's resolution: the digit does not turn
        {145500000, 0, -1, nullptr},
    };
    for (const auto& c : cases) {
        Tune(c.FromHz, 12500);
        ASSERT_EQ(digits->Frequency(), c.FromHz);
        Log.clear();
        TurnWheel(digits, c.Position, c.Notches);
        Settle();
        const std::vector<std::string> want =
            c.Sent ? std::vector<std::string>{c.Sent} : std::vector<std::string>{};
        EXPECT_EQ(Tunes(Log), want) << c.FromHz << " digit " << c.Position;
        if (c.Sent) {
            EXPECT_EQ(digits->Frequency(), std::stoi(c.Sent + 2));
        }
    }
}

// Left and Right choose the digit (the 100 Hz digit the lowest), Up and Down change it.
TEST_F(WindowTest, KeysChooseADigitAndChangeIt) {
    MainWindow& w = Open();
    w.SearchTimer->stop();
    FrequencyDigits* digits = DigitsOf(*w.TuneSheet);
    Tune(145500000, 12500);
    digits->setFocus();
    const struct {
        std::vector<Qt::Key> Keys;
        int Selected;
        int32_t Hz;
    } cases[] = {
        {{Qt::Key_Up}, 6, 146500000}, // the megahertz digit at first
        {{Qt::Key_Left, Qt::Key_Down}, 7, 136500000},
        {{Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Up}, 4, 136510000},
        {{Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Down}, 2, 136509900},
        {{Qt::Key_Left, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left,
          Qt::Key_Left, Qt::Key_Left, Qt::Key_Up},
         9,
         1136509900}, // Left stops at the gigahertz digit
    };
    for (const auto& c : cases) {
        for (Qt::Key k : c.Keys)
            QTest::keyClick(digits, k);
        Settle();
        EXPECT_EQ(digits->Selected(), c.Selected);
        EXPECT_EQ(Sim->GetFrequency(), c.Hz);
        EXPECT_EQ(digits->Frequency(), c.Hz);
    }
    EXPECT_TRUE(digits->hasFocus());
}

// The chart keeps the last minute by the samples' own time, whatever the wall clock says.
TEST(LevelChartTest, KeepsTheLastMinuteOfSamples) {
    LevelChart chart;
    const LevelChart::Clock::time_point t0{};
    using std::chrono::seconds;
    const struct {
        int AtSeconds, Level;
        std::vector<int> Kept; // the levels kept afterwards, oldest first
    } cases[] = {
        {0, 5, {5}},
        {30, 10, {5, 10}},
        {60, 20, {5, 10, 20}}, // exactly a minute after the first: still in
        {61, 30, {10, 20, 30}},
        {200, 40, {40}}, // after a gap, only the newest
    };
    for (const auto& c : cases) {
        chart.AddLevel(t0 + seconds(c.AtSeconds), c.Level);
        std::vector<int> kept;
        for (const LevelChart::Point& p : chart.Points())
            kept.push_back(p.Level);
        EXPECT_EQ(kept, c.Kept) << c.AtSeconds;
    }
    chart.resize(300, 80);
    EXPECT_FALSE(chart.grab().isNull());
}

// The S-meter is fed by the page's level polling, and so is the chart.
TEST_F(WindowTest, TheMeterAndTheChartFollowTheLevel) {
    MainWindow& w = Open();
    auto* meter = w.TuneSheet->findChild<LevelMeter*>();
    auto* chart = w.TuneSheet->findChild<LevelChart*>();
    ASSERT_NE(meter, nullptr);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(meter->maximum(), 64); // raw levels 0..63, and none
    ASSERT_TRUE(QTest::qWaitFor([&] {
        Settle();
        return chart->Points().size() >= 2;
    }));
    EXPECT_EQ(meter->value(), chart->Points().back().Level + 1);
    EXPECT_LE(chart->Points().front().When, chart->Points().back().When);
    EXPECT_FALSE(meter->grab().isNull());
}
