// The Tune page's front panel: typed frequencies tune exactly, stepping stays on the grid.
#include "WindowFixture.h"

#include "FreqsPageProbe.h"
#include "FrequencyDigits.h"
#include "LevelMeter.h"
#include "SearchPage.h"
#include "UpDownPair.h"

#include <QListWidget>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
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

// The frequencies tuned from typed entries and other pages come back with one click; each is
// listed once, newest first, the last twenty.
TEST_F(WindowTest, RecentFrequenciesTuneBackWithOneClick) {
    MainWindow& w = Open();
    w.SearchTimer->stop();
    TunePage& t = *w.TuneSheet;
    auto* entry = Control<QLineEdit>(&t, "Frequency");
    for (const char* typed : {"146.52", "145.5", "146.52", "430.1"}) {
        entry->setText(QString::fromLatin1(typed));
        Control<QPushButton>(&t, "ENT")->click();
        Settle();
    }
    EXPECT_EQ(t.RecentFrequencies(), (std::vector<int32_t>{430100000, 146520000, 145500000}));
    t.TuneTo(118100000, 25000, 2, false); // an entry of the Freqs page
    Settle();
    EXPECT_EQ(t.RecentFrequencies().front(), 118100000);

    auto* list = Control<QListWidget>(&t, "Recent frequencies");
    ASSERT_NE(list, nullptr);
    Log.clear();
    const QRect row = list->visualItemRect(list->item(3)); // 145.5 MHz
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    Settle();
    EXPECT_EQ(Tunes(Log), std::vector<std::string>{"RF0145500000"});
    EXPECT_EQ(Sim->GetFrequency(), 145500000);

    for (int i = 0; i < TunePage::RecentCount + 5; ++i)
        t.TuneTo(150000000 + i * 50, 12500, 1, false);
    Settle();
    const std::vector<int32_t> recent = t.RecentFrequencies();
    ASSERT_EQ(recent.size(), size_t(TunePage::RecentCount));
    EXPECT_EQ(recent.front(), 150000000 + (TunePage::RecentCount + 4) * 50);
    EXPECT_EQ(recent.back(), 150000000 + 5 * 50);
}

// Ctrl+D on the Tune page asks a name and puts the frequency, modulation and step into the
// Freqs page's selected folder as one undo step; Cancel adds nothing.
TEST_F(WindowTest, AddToDatabaseKeepsTheCurrentFrequency) {
    MainWindow& w = Open();
    w.SearchTimer->stop();
    TunePage& t = *w.TuneSheet;
    Tune(146520000, 12500, 1);
    QString asked;
    QString answer = QStringLiteral("Simplex");
    t.AskName = [&](const QString& suggested) {
        asked = suggested;
        return answer;
    };
    auto childNamed = [&](const char* name) -> const FreqEntry* {
        for (const FreqEntry* e = w.Db.Root().GetFirstChild(); e; e = e->GetNext())
            if (e->GetName() == name) return e;
        return nullptr;
    };
    const int steps = w.Db.History().count();
    QTest::keyClick(Control<QLineEdit>(&t, "Frequency"), Qt::Key_D, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(asked.toStdString(), "146.52MHz");
    const FreqEntry* added = childNamed("Simplex");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetMinFreq(), 146520000);
    EXPECT_EQ(added->GetMaxFreq(), 146520000);
    EXPECT_EQ(added->GetStep(), 12500);
    EXPECT_EQ(added->GetFlags() & ModulationMask, Sim->GetFlags() & ModulationMask);
    EXPECT_EQ(w.Db.History().count(), steps + 1);
    w.Db.History().undo();
    EXPECT_EQ(childNamed("Simplex"), nullptr);

    answer.clear(); // Cancel
    Control<QPushButton>(&t, "Add to database")->click();
    Settle();
    EXPECT_EQ(w.Db.History().count(), steps + 1); // the undone step only, nothing new
    EXPECT_TRUE(Boxes.empty());
}

// The step buttons say what they do, and each press is one step.
TEST_F(WindowTest, LabelledStepButtonsStepOnce) {
    MainWindow& w = Open();
    auto* arrows = w.TuneSheet->findChild<UpDownPair*>();
    ASSERT_NE(arrows, nullptr);
    Tune(145000000, 12500);
    const struct {
        QToolButton* Button;
        const char* Caption;
        int32_t Moved;
    } cases[] = {{arrows->RightArrow, "+ step", 12500}, {arrows->LeftArrow, "\u2212 step", -12500}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.Button->text().toStdString(), c.Caption);
        const int32_t before = Sim->GetFrequency();
        c.Button->click();
        Settle();
        EXPECT_EQ(Sim->GetFrequency(), before + c.Moved) << c.Caption;
    }
}

// The entry goes into the folder selected on the Freqs page; a folder whose range does not
// hold the frequency gets nothing, and the status bar says why.
TEST_F(WindowTest, AddToDatabaseGoesIntoTheSelectedFolderThatHoldsIt) {
    MainWindow& w = Open();
    w.SearchTimer->stop();
    TunePage& t = *w.TuneSheet;
    auto folder = std::make_unique<FreqEntry>();
    folder->Store("UHF", 430000000, 440000000, 12500, 1);
    FreqEntry* uhf = w.Db.Add(w.Db.Root(), std::move(folder), QStringLiteral("folder"));
    ASSERT_NE(uhf, nullptr);
    FreqsPageProbe(*w.FreqSheet).SelectedEntry = uhf;
    t.AskName = [](const QString&) { return QStringLiteral("Repeater"); };
    const struct {
        int32_t Hz;
        bool Added;
    } cases[] = {{146520000, false}, {435012500, true}};
    for (const auto& c : cases) {
        Tune(c.Hz, 12500);
        Control<QPushButton>(&t, "Add to database")->click();
        Settle();
        const FreqEntry* child = uhf->GetFirstChild();
        EXPECT_EQ(child != nullptr, c.Added) << c.Hz;
        if (child) {
            EXPECT_EQ(child->GetName(), "Repeater");
            EXPECT_EQ(child->GetMinFreq(), c.Hz);
        } else {
            EXPECT_TRUE(w.StatusBar->currentMessage().contains("outside the folder UHF"))
                << w.StatusBar->currentMessage().toStdString();
        }
    }
}

// Closing gives the receiver the Tune settings back as they were typed, not on the grid.
TEST_F(WindowTest, ClosingKeepsATypedFrequencyOffTheGrid) {
    MainWindow& w = Open();
    w.SearchTimer->stop();
    TunePage& t = *w.TuneSheet;
    Tune(145000000, 12500);
    Control<QLineEdit>(&t, "Frequency")->setText(QStringLiteral("146.52"));
    Control<QPushButton>(&t, "ENT")->click();
    Settle();
    ASSERT_EQ(Sim->GetFrequency(), 146520000);
    w.SearchSheet->SearchRange(144000000, 145000000, 12500, 1, false); // the search takes it
    Settle();
    ASSERT_NE(Sim->GetFrequency(), 146520000);
    Log.clear();
    Close(); // the engine is joined: every command it sent is in the log
    ASSERT_FALSE(Tunes(Log).empty());
    EXPECT_EQ(Tunes(Log).back(), "RF0146520000");
}
