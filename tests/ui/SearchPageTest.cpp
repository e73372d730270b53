// The Search page: the sweep, the cells and their fading, the range rules, the mouse and the
// zoom buttons, hunting into the tree, and the painted display.
#include "SearchScanFixture.h"

#include "FreqText.h"
#include "QtTreeView.h"
#include "SearchDisplay.h"

#include <QProgressBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QTreeWidget>

namespace {

constexpr int32_t Bright = 0xFF00; // a freshly written cell's brightness bits

int32_t BrightnessOf(int32_t cell) {
    return (cell >> 8) & 0xFF;
}

// The cells that are not 0, as first and last index (-1, -1 when none).
std::pair<int, int> WrittenCells(const std::vector<int32_t>& cells) {
    int first = -1, last = -1;
    for (int i = 0; i < 1000; ++i)
        if (cells[i] != 0) {
            if (first < 0) first = i;
            last = i;
        }
    return {first, last};
}

} // namespace

class SearchPageTest : public SearchScanTest {
protected:
    // The Search page current and shown, on 145.0 .. 145.1 MHz in steps of 12.5 kHz.
    TMain& OpenOnSmallRange() {
        TMain& w = OpenStill();
        EXPECT_TRUE(w.SetSearchRange(145000000, 145100000));
        ClickTab(w.SearchSheet);
        return w;
    }
};

TEST_F(SearchPageTest, SweepWrapsAtBothEndsAndPaintsFromItsCellToTheNext) {
    const struct {
        bool Up;
        int32_t FreqHz; // where the receiver is after the tick
        int First, Last;
    } ticks[] = {
        {true, 145062500, 625, 750},  {true, 145075000, 750, 875},  {true, 145087500, 875, 999},
        {true, 145100000, 999, 999},  {true, 145112500, 999, 999},  // one step beyond the edge
        {true, 145000000, 0, 125},    {true, 145012500, 125, 250},  // then back to the start
        {false, 145000000, 0, 125},   {false, 144987500, 0, 0},     // one step below
        {false, 145100000, 999, 999}, {false, 145087500, 875, 999}, // then to the top
    };
    TMain& w = OpenOnSmallRange();
    EXPECT_EQ(w.Receiver->GetFrequency(), 145050000); // the middle, where the cursor stands
    for (const auto& t : ticks) {
        t.Up ? w.SearchUpClick() : w.SearchDownClick();
        std::fill_n(w.SearchLevels.begin(), 1000, 0);
        w.SearchTick();
        ASSERT_EQ(w.Receiver->GetFrequency(), t.FreqHz);
        EXPECT_EQ(w.SearchFreq, t.FreqHz);
        EXPECT_EQ(WrittenCells(w.SearchLevels), std::make_pair(t.First, t.Last)) << t.FreqHz;
        const int32_t v = Sim->Model().Level() + 1;
        EXPECT_EQ(w.SearchLevels[t.First], v | Bright) << t.FreqHz;
        EXPECT_EQ(w.SearchCursor, t.First);
        EXPECT_EQ(w.StatusBar->currentMessage().toStdString(),
                  "Searching " + FreqToText(t.FreqHz) + " (" + std::to_string(v * 100 / 64) + "%)");
    }
}

TEST_F(SearchPageTest, SearchStepsOnlyOnItsPageWhileSwitchedOn) {
    TMain& w = OpenOnSmallRange();
    w.SearchUpClick();
    EXPECT_EQ(w.SearchStart->text().toStdString(), "Stop");
    w.SearchStart->click();
    EXPECT_EQ(w.SearchStart->text().toStdString(), "Start");
    Sim->Model().ClearCommands();
    w.SearchTick();
    EXPECT_TRUE(Sim->Model().Commands().empty()); // switched off
    w.SearchStart->click();
    ClickTab(w.TuneSheet);
    Sim->Model().ClearCommands();
    w.SearchTick();
    EXPECT_TRUE(Sim->Model().Commands().empty()); // another page is current
    ClickTab(w.SearchSheet);
    w.SearchTick();
    EXPECT_EQ(w.Receiver->GetFrequency(), 145062500);

    // "Tune" copies the search state to the Tune page, which it shows; the search goes on.
    w.SearchTune->click();
    EXPECT_EQ(w.PageControl->currentWidget(), w.TuneSheet);
    EXPECT_EQ(w.CurrentPage, w.SearchSheet);
    EXPECT_EQ(w.TuneFreq, 145062500);
    w.SearchTick();
    EXPECT_EQ(w.Receiver->GetFrequency(), 145075000);
}

TEST_F(SearchPageTest, CellsFadeToBlackInTheStatedNumberOfPeriods) {
    const struct {
        int Speed; // ticks per second: 1000 / Speed ms a tick
        int Decay;
        int TicksToBlack; // periods x ticks per period; 0: never
    } cases[] = {
        {10, 4, 64 * 5}, {10, 10, 26 * 5}, {3, 10, 26 * 2}, {1, 4, 64 * 1}, {10, 0, 0},
    };
    TMain& w = OpenOnSmallRange();
    for (const auto& c : cases) {
        w.ScanSearchSpeed->setValue(c.Speed);
        w.SearchDecayRate->setValue(c.Decay);
        w.SearchEnabled = 0;
        w.TickTime = 0;
        w.SearchLevels[10] = 33 | Bright;
        const int ticks = c.TicksToBlack ? c.TicksToBlack : 1000;
        for (int i = 1; i < ticks; ++i)
            w.SearchTimerTimer();
        EXPECT_NE(BrightnessOf(w.SearchLevels[10]), 0) << c.Speed << "/" << c.Decay;
        w.SearchTimerTimer();
        if (c.TicksToBlack) {
            EXPECT_EQ(w.SearchLevels[10], 33) << c.Speed << "/" << c.Decay;
        }
    }
}

TEST_F(SearchPageTest, TheGaugeIsReadOncePerPeriodOnTheTunePage) {
    TMain& w = OpenStill();
    AddStation(145500000, 30);
    w.SearchTimerTimer(); // 100 of 500 ms
    EXPECT_EQ(w.LevelGauge->value(), 0);
    for (int i = 0; i < 4; ++i)
        w.SearchTimerTimer();
    EXPECT_EQ(w.LevelGauge->value(), 31);
}

TEST_F(SearchPageTest, RangeRules) {
    const struct {
        const char* What;
        int32_t StepHz, FromHz, ToHz;
        bool Accepted;
        int32_t MinHz, MaxHz;
    } cases[] = {
        {"from not a frequency", 12500, 0, 146000000, false, 0, 0},
        {"to not a frequency", 12500, 145000000, 0, false, 0, 0},
        {"edges aligned down", 12500, 145010000, 146005000, true, 145000000, 146000000},
        {"clamped on the grid", 12500, 50000, 1000000, true, 100000, 1000000},
        {"clamped edges move inward", 9000, 50000, 2000000000, true, 108000, 1949994000},
        {"four steps", 12500, 145000000, 145050000, false, 0, 0},
        {"five steps", 12500, 145000000, 145062500, true, 145000000, 145062500},
        {"to below from", 12500, 146000000, 145000000, false, 0, 0},
        {"both below the receiver", 12500, 10000, 90000, false, 0, 0},
    };
    TMain& w = OpenStill();
    for (const auto& c : cases) {
        ASSERT_TRUE(w.SetSearchRange(140000000, 150000000));
        w.SearchStep = c.StepHz;
        w.MinFreqInput->setText(QStringLiteral("typed"));
        w.SearchLevels[7] = 5 | Bright;
        EXPECT_EQ(w.SetSearchRange(c.FromHz, c.ToHz), c.Accepted) << c.What;
        const int32_t min = c.Accepted ? c.MinHz : 140000000;
        const int32_t max = c.Accepted ? c.MaxHz : 150000000;
        EXPECT_EQ(w.SearchMin, min) << c.What;
        EXPECT_EQ(w.SearchMax, max) << c.What;
        EXPECT_EQ(w.MinFreqInput->text().toStdString(), c.Accepted ? FreqToText(min) : "typed");
        EXPECT_EQ(w.SearchLevels[7], c.Accepted ? 0 : 5 | Bright) << c.What;
        w.SearchStep = 12500;
    }
}

TEST_F(SearchPageTest, EnterInARangeBoxAppliesBothBoxes) {
    TMain& w = OpenStill();
    w.MinFreqInput->setText(QStringLiteral("144.01M"));
    w.MaxFreqInput->setText(QStringLiteral("146M"));
    QTest::keyClick(w.MaxFreqInput, Qt::Key_Return);
    EXPECT_EQ(w.SearchMin, 144000000);
    EXPECT_EQ(w.SearchMax, 146000000);
    EXPECT_EQ(w.SearchFreq, 145000000); // the middle cell's frequency
    w.MinFreqInput->setText(QStringLiteral("nonsense"));
    QTest::keyClick(w.MinFreqInput, Qt::Key_Return);
    EXPECT_EQ(w.SearchMin, 144000000);
    EXPECT_EQ(w.MinFreqInput->text().toStdString(), "nonsense");
}

TEST_F(SearchPageTest, MouseAndZoomRanges) {
    using Act = std::function<void(TMain&)>;
    auto click = [](Qt::MouseButton b) {
        return [b](TMain& w) { QTest::mouseClick(w.SearchDisplay, b, {}, QPoint(200, 10)); };
    };
    const struct {
        const char* What;
        int32_t FromHz, ToHz;
        Act Do;
        int32_t MinHz, MaxHz;
    } cases[] = {
        // a click at a quarter of the width: 144.5 MHz
        {"left: two thirds round the click", 144000000, 146000000, click(Qt::LeftButton), 143825000,
         145162500},
        {"right: re-centred", 144000000, 146000000, click(Qt::RightButton), 143500000, 145500000},
        {"middle: nothing", 144000000, 146000000, click(Qt::MiddleButton), 144000000, 146000000},
        {"zoom +", 144000000, 146000000, [](TMain& w) { w.Button2->click(); }, 144325000,
         145662500},
        {"zoom -", 144000000, 146000000, [](TMain& w) { w.Button3->click(); }, 143500000,
         146500000},
        {"zoom - at the limits", 300000, 2000000, [](TMain& w) { w.Button3->click(); }, 100000,
         2425000},
        {"zoom + on six steps: refused", 145000000, 145075000, [](TMain& w) { w.Button2->click(); },
         145000000, 145075000},
        // 2w/6 of the full range passes 32 bits
        {"zoom + on the full range", 100000, 1950000000, [](TMain& w) { w.Button2->click(); },
         325075000, 1625012500},
        {"zoom - on the full range", 100000, 1950000000, [](TMain& w) { w.Button3->click(); },
         100000, 1950000000},
        {"right click on the full range", 100000, 1950000000, click(Qt::RightButton), 100000,
         1462525000},
    };
    TMain& w = OpenStill();
    ClickTab(w.SearchSheet);
    w.SearchDisplay->setFixedSize(800, 200);
    QApplication::processEvents();
    for (const auto& c : cases) {
        ASSERT_TRUE(w.SetSearchRange(c.FromHz, c.ToHz)) << c.What;
        c.Do(w);
        EXPECT_EQ(w.SearchMin, c.MinHz) << c.What;
        EXPECT_EQ(w.SearchMax, c.MaxHz) << c.What;
    }
}

TEST_F(SearchPageTest, HuntingLogsEachFrequencyOnceIntoOneFolderPerRun) {
    TMain& w = OpenOnSmallRange();
    AddStation(145050000, 40); // level 40: 41 x 100 / 64 = 64%
    w.HuntThreshold->setValue(20);
    w.CheckMute2->click(); // the entries leave mute and squelch out
    w.SearchUpClick();
    auto folders = [&] {
        std::vector<FreqEntry*> out;
        for (FreqEntry* e = w.RootEntry->GetFirstChild(); e; e = e->GetNext())
            if (e->GetName().rfind("Search on ", 0) == 0) out.push_back(e);
        return out;
    };
    auto sweep = [&](int passes) {
        for (int i = 0; i < passes * 10; ++i)
            w.SearchTick();
    };
    const std::string name = "NFM " + FreqToText(145050000);

    sweep(2);
    ASSERT_EQ(folders().size(), 1u);
    FreqEntry* folder = folders()[0];
    EXPECT_EQ(folder, static_cast<FreqEntry*>(w.SearchFolder));
    auto* item = QtTreeView::ItemOf(w.SearchFolder->GetNode());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->icon(0).cacheKey(), w.FreqTree->Picture(PictureSearch).cacheKey());
    ASSERT_NE(folder->GetFirstChild(), nullptr);
    EXPECT_EQ(folder->GetFirstChild()->GetNext(), nullptr);
    EXPECT_EQ(folder->GetFirstChild()->GetName(), name + " (64%)");
    EXPECT_EQ(folder->GetFirstChild()->GetMinFreq(), 145050000);
    EXPECT_EQ(folder->GetFirstChild()->GetFlags() & (FlagMute | FlagSquelch), 0);

    Sim->Model().Stations().back().PeakLevel = 25; // 26 x 100 / 64 = 40%
    sweep(1);
    ASSERT_EQ(folders().size(), 1u);
    ASSERT_NE(folder->GetFirstChild(), nullptr);
    EXPECT_EQ(folder->GetFirstChild()->GetNext(), nullptr);
    EXPECT_EQ(folder->GetFirstChild()->GetName(), name + " (40%)");

    // Gone from the tree, however it went: the next hit makes a new folder.
    folder->Unlink();
    delete folder;
    EXPECT_EQ(w.SearchFolder, nullptr);
    sweep(1);
    EXPECT_EQ(folders().size(), 1u);
    EXPECT_NE(w.SearchFolder, nullptr);
}

TEST_F(SearchPageTest, DontHuntNeverMakesTheFolder) {
    TMain& w = OpenOnSmallRange();
    AddStation(145050000, 63);
    w.HuntThreshold->setValue(w.HuntThreshold->maximum());
    EXPECT_EQ(w.HuntThresholdDisplay->text().toStdString(), "Don't Hunt");
    w.SearchUpClick();
    for (int i = 0; i < 30; ++i)
        w.SearchTick();
    EXPECT_EQ(w.SearchFolder, nullptr);
    EXPECT_EQ(w.RootEntry->GetFirstChild(), nullptr);
}

TEST_F(SearchPageTest, PaintedColumnIsTheFreshestThenStrongestOfItsCells) {
    TMain& w = OpenOnSmallRange();
    w.SearchDisplay->setFixedSize(500, 101); // two cells a column; 100 rows of bar
    QApplication::processEvents();
    std::fill_n(w.SearchLevels.begin(), 1000, 0);
    w.SearchLevels[100] = 60 | 128 << 8;
    w.SearchLevels[101] = 32 | 255 << 8; // brighter: column 50 shows level 32, full green
    w.SearchLevels[102] = 20 | 200 << 8;
    w.SearchLevels[103] = 40 | 200 << 8; // as bright, stronger: column 51 shows 40
    w.SearchCursor = 104;                // column 52, over black cells
    w.PaintSearchDisplay();
    const QImage& img = w.SearchDisplay->Canvas();
    ASSERT_EQ(img.size(), QSize(500, 101));
    const struct {
        int X;
        QRgb Bar;
        int Top; // green rows are Top + 1 .. 100, black rows 1 .. Top
    } columns[] = {{50, qRgb(0, 255, 0), 101 - 32 * 100 / 64},
                   {51, qRgb(0, 200, 0), 101 - 40 * 100 / 64}};
    for (const auto& c : columns) {
        for (int y = 1; y <= 100; ++y)
            EXPECT_EQ(img.pixel(c.X, y), y > c.Top ? c.Bar : qRgb(0, 0, 0)) << c.X << "," << y;
    }
    for (int y = 1; y <= 100; ++y)
        EXPECT_EQ(img.pixel(52, y), qRgb(255, 255, 255)) << "cursor, row " << y;
    EXPECT_EQ(img.pixel(52, 0), qRgb(0, 0, 0));

    // Drawing the cursor again removes it.
    w.DrawSearchCursor(104);
    for (int y = 0; y <= 100; ++y)
        EXPECT_EQ(img.pixel(52, y), qRgb(0, 0, 0)) << y;
}
