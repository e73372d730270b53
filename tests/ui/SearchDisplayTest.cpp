// What the search display tells without a click: the frequency axis and its round labels,
// the readout under the mouse, the marked peaks, the peak-hold trace and the waterfall of
// completed sweeps.
#include "SearchScanFixture.h"

#include "SearchPageProbe.h"

#include "FreqText.h"
#include "SearchDisplay.h"
#include "SpectrumScale.h"
#include "Waterfall.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSplitter>

#include <atomic>

namespace {

bool IsRound(int64_t hz) {
    while (hz % 10 == 0)
        hz /= 10;
    return hz == 1 || hz == 2 || hz == 5;
}

} // namespace

// For ranges from a few hundred hertz to the whole receiver, wide and narrow: the labels
// are round, evenly spaced, inside the plot, apart from each other, at the column that shows
// their frequency, and the spacing is the finest that keeps them apart.
TEST(FrequencyAxis, LabelsAreRoundInsideAndAsDenseAsTheyFit) {
    const struct {
        int64_t MinHz, MaxHz;
        int Width;
    } cases[] = {
        {145000000, 145100000, 800}, {145000000, 145100000, 200},  {144000000, 146000000, 1920},
        {88000000, 108000000, 640},  {100000, 1950000000, 1280},   {100000, 2425000, 500},
        {145012500, 145013000, 600}, {118000000, 137000000, 3000},
    };
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    const QFontMetrics m(font);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.MinHz) + ".." + std::to_string(c.MaxHz) + " at " +
                     std::to_string(c.Width));
        const AxisLabels a = FrequencyTicks(c.MinHz, c.MaxHz, c.Width, m);
        ASSERT_FALSE(a.Ticks.empty());
        EXPECT_EQ(a.Unit, c.MaxHz >= 1000000 ? "MHz" : "kHz");
        // A narrow plot may have room for one label only, away from its edges.
        const int64_t spacing = a.Ticks.size() > 1 ? a.Ticks[1].Hz - a.Ticks[0].Hz : 0;
        EXPECT_TRUE(spacing == 0 || IsRound(spacing)) << spacing;
        int lastRight = -1, widest = 0;
        for (size_t i = 0; i < a.Ticks.size(); ++i) {
            const AxisTick& t = a.Ticks[i];
            if (spacing > 0) {
                EXPECT_EQ(t.Hz % spacing, 0) << t.Hz;
            }
            if (i > 0) {
                EXPECT_EQ(t.Hz - a.Ticks[i - 1].Hz, spacing);
            }
            EXPECT_GE(t.Hz, c.MinHz);
            EXPECT_LE(t.Hz, c.MaxHz);
            // The column shows this frequency as the mouse and the cells map it.
            const int64_t shown = c.MinHz + (c.MaxHz - c.MinHz) * t.X / c.Width;
            EXPECT_LE(std::abs(shown - t.Hz), (c.MaxHz - c.MinHz) / c.Width + 1) << t.Hz;
            const double inUnit = double(t.Hz) / (a.Unit == "MHz" ? 1e6 : 1e3);
            EXPECT_NEAR(t.Text.toDouble(), inUnit, 1e-9) << t.Text.toStdString();
            const int w = m.horizontalAdvance(t.Text);
            widest = std::max(widest, w);
            EXPECT_GE(t.X - w / 2, 0) << t.Text.toStdString();
            EXPECT_LE(t.X - w / 2 + w, c.Width) << t.Text.toStdString();
            EXPECT_GT(t.X - w / 2, lastRight) << "labels overlap at " << t.Text.toStdString();
            lastRight = t.X - w / 2 + w;
        }
        // Not sparser than it must be: the next round spacing is at most 2.5 times finer.
        if (spacing > 0) {
            const int64_t px = spacing * c.Width / (c.MaxHz - c.MinHz);
            EXPECT_LE(px, 3 * (widest + 2 * m.averageCharWidth())) << "spacing " << spacing;
        }
    }
}

class SearchDisplayTest : public SearchScanTest {
protected:
    // The Search page shown on 145.0 .. 145.1 MHz in steps of 12.5 kHz; with fixed, the
    // display 500 columns wide: two cells a column.
    SearchPage& Open(bool fixed = true) {
        MainWindow& w = OpenStill();
        // The samples' time: still unless a test moves it.
        w.Engine().SetClock([this] { return T0 + std::chrono::milliseconds(NowMs.load()); });
        SearchPageProbe s(*w.SearchSheet);
        EXPECT_TRUE(s.Page.SetSearchRange(145000000, 145100000));
        ClickTab(w.SearchSheet); // the receiver goes to the range's middle
        if (fixed) s.SearchDisplay()->setFixedSize(500, 101);
        QApplication::processEvents();
        return s.Page;
    }
    static void MoveMouse(QWidget* to, int x) {
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 50), to->mapToGlobal(QPointF(x, 50)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(to, &move);
    }
    // A whole sweep up from the bottom edge, back to it.
    void SweepOnce() {
        SearchPageProbe s(*Window->SearchSheet);
        const int32_t start = s.SearchFreq;
        do
            Step();
        while (s.SearchFreq != start);
    }
    // Up past the top edge and round to the bottom: the sweep since the last wrap is complete.
    void SweepToWrap() {
        StepPastTop();
        Step();
    }
    const std::chrono::steady_clock::time_point T0 = std::chrono::steady_clock::now();
    std::atomic<int64_t> NowMs{0}; // read on the engine's thread
};

// Whatever sets the range, the axis labels it anew, every label inside it.
TEST_F(SearchDisplayTest, TheAxisFollowsTheRangeAndItsZoom) {
    using Act = std::function<void(SearchPageProbe&)>;
    const struct {
        const char* What;
        Act Do;
    } cases[] = {
        {"zoom -", [](SearchPageProbe& s) { s.ZoomOut()->click(); }},
        {"zoom +", [](SearchPageProbe& s) { s.ZoomIn()->click(); }},
        {"right click",
         [](SearchPageProbe& s) {
             QTest::mouseClick(s.SearchDisplay(), Qt::RightButton, {}, QPoint(0, 10));
         }},
        {"ctrl+left click",
         [](SearchPageProbe& s) {
             QTest::mouseClick(s.SearchDisplay(), Qt::LeftButton, Qt::ControlModifier,
                               QPoint(400, 10));
         }},
        {"range boxes",
         [](SearchPageProbe& s) {
             s.MinFreqInput()->setText(QStringLiteral("118M"));
             s.MaxFreqInput()->setText(QStringLiteral("137M"));
             QTest::keyClick(s.MinFreqInput(), Qt::Key_Return);
         }},
    };
    SearchPageProbe s(Open());
    for (const auto& c : cases) {
        const int32_t before = s.SearchMin;
        c.Do(s);
        ASSERT_NE(s.SearchMin, before) << c.What;
        const AxisLabels& a = s.Axis()->Labels();
        ASSERT_FALSE(a.Ticks.empty()) << c.What;
        EXPECT_GE(a.Ticks.front().Hz, s.SearchMin) << c.What;
        EXPECT_LE(a.Ticks.back().Hz, s.SearchMax) << c.What;
        const AxisLabels fresh =
            FrequencyTicks(s.SearchMin, s.SearchMax, s.Axis()->width(), s.Axis()->fontMetrics());
        ASSERT_EQ(a.Ticks.size(), fresh.Ticks.size()) << c.What;
        for (size_t i = 0; i < a.Ticks.size(); ++i)
            EXPECT_EQ(a.Ticks[i].Hz, fresh.Ticks[i].Hz) << c.What;
        EXPECT_EQ(s.AxisUnit()->text(), "MHz");
    }
}

TEST_F(SearchDisplayTest, TheReadoutNamesTheFrequencyAndLevelUnderTheMouse) {
    SearchPageProbe s(Open());
    std::fill_n(s.SearchLevels.begin(), 1000, 0);
    s.SearchLevels[500] = 32 | 255 << 8; // column 250: 145.05 MHz, level 31 of 64
    s.SearchLevels[501] = 20 | 100 << 8;
    const struct {
        int X;
        const char* Text;
    } cases[] = {
        {250, "145.05MHz  50%"},
        {10, "145MHz"},      // nothing measured there: no level
        {499, "145.1MHz"},   // the top edge
        {124, "145.025MHz"}, // rounds to the nearest step
        {-1, ""},            // the mouse left
    };
    for (const auto& c : cases) {
        if (c.X < 0) {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(s.SearchDisplay(), &leave);
        } else {
            MoveMouse(s.SearchDisplay(), c.X);
        }
        EXPECT_EQ(s.Page.ReadoutText().toStdString(), c.Text) << c.X;
    }
}

// A sweep over two stations and noise: both stations are marked at their exact frequencies,
// strongest first, and nothing else; a station gone off the air stays in the peak-hold trace.
TEST_F(SearchDisplayTest, PeaksAreMarkedAtTheirFrequenciesAndHeld) {
    SearchPageProbe s(Open());
    s.PaintSearchDisplay();
    EXPECT_TRUE(s.Peaks.empty());
    AddStation(145025000, 30);
    AddStation(145075000, 50);
    s.SearchUp()->click();
    SweepOnce();
    s.PaintSearchDisplay();
    ASSERT_EQ(s.Peaks.size(), 2u);
    EXPECT_EQ(s.Peaks[0].FreqHz, 145075000);
    EXPECT_EQ(s.Peaks[1].FreqHz, 145025000);
    EXPECT_GT(s.Peaks[0].Percent, s.Peaks[1].Percent);

    const int32_t cell = s.SearchCellOf(145075000);
    const int32_t held = s.HeldLevels[cell];
    Sim->Model().Stations().clear();
    SweepOnce();
    EXPECT_LT(s.SearchLevels[cell] & 0xFF, held);
    EXPECT_EQ(s.HeldLevels[cell], held);
    s.PaintSearchDisplay();
    EXPECT_TRUE(s.Peaks.empty());
}

// One row per completed sweep, the newest on top, each column the colour of the level the
// sweep measured there; nothing is drawn while the waterfall is hidden.
TEST_F(SearchDisplayTest, EachCompletedSweepAddsARowOnTop) {
    SearchPageProbe s(Open(false));
    s.Page.ShowWaterfall(60);
    QApplication::processEvents();
    ASSERT_TRUE(s.Fall()->Showing());
    const int width = s.Fall()->width();
    ASSERT_EQ(width, s.SearchDisplay()->width()); // the same columns as the plot
    ASSERT_EQ(s.Fall()->mapTo(Window.get(), QPoint()).x(),
              s.SearchDisplay()->mapTo(Window.get(), QPoint()).x());
    const int32_t levels = Window->Engine().Limits().MaxLevel + 1;
    const auto column = [&](int32_t hz) { return int(int64_t{s.SearchCellOf(hz)} * width / 1000); };
    const int station = column(145050000), quiet = column(145012500);

    AddStation(145050000, 50);
    s.SearchUp()->click();
    SweepToWrap(); // from the middle: a first, partial row
    SweepToWrap(); // a whole sweep over the station
    const QImage first = s.Fall()->Picture();
    const QRgb strong = first.pixel(station, 0);
    EXPECT_EQ(strong, WaterfallColour(51, levels));
    EXPECT_NE(first.pixel(quiet, 0), strong);
    EXPECT_NE(first.pixel(quiet, 0), qRgb(0, 0, 0)); // measured: not the colour of nothing

    Sim->Model().Stations().clear();
    SweepToWrap();
    const QImage second = s.Fall()->Picture();
    EXPECT_EQ(second.pixel(station, 1), strong); // the sweep before moved down a row
    EXPECT_NE(second.pixel(station, 0), strong) << "the station is gone";
    EXPECT_EQ(second.pixel(station, 3), qRgb(0, 0, 0)); // no sweep there yet

    s.Page.ShowWaterfall(0);
    QApplication::processEvents();
    EXPECT_FALSE(s.Fall()->Showing());
    EXPECT_FALSE(s.WaterfallBox()->isChecked());
    const QImage hidden = s.Fall()->Picture();
    SweepToWrap();
    EXPECT_EQ(s.Fall()->Picture(), hidden);
    s.WaterfallBox()->click();
    QApplication::processEvents();
    EXPECT_EQ(s.Page.WaterfallHeight(), 60); // opens at the height it had
}

// A sweep's row is as high as the sweep took time: the whole height stands for half a
// minute, a row is a pixel at least and a quarter of the height at most.
TEST(Waterfall, ARowIsAsHighAsItsSweepTookTime) {
    using std::chrono::milliseconds;
    const struct {
        int HeightPx;
        milliseconds Pass;
        int Rows;
    } cases[] = {
        {120, milliseconds(0), 1},     {120, milliseconds(100), 1},
        {120, milliseconds(1000), 4},  {120, milliseconds(2500), 10},
        {120, milliseconds(7500), 30}, {120, milliseconds(60000), 30},
        {600, milliseconds(1700), 34}, {3, milliseconds(30000), 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WaterfallRowHeight(c.HeightPx, c.Pass), c.Rows)
            << c.HeightPx << " px, " << c.Pass.count() << " ms";
}

// Sweeps that take a second each at 100 ms a step: rows of four pixels in a waterfall 120
// high, each sweep's colours over the whole of its row.
TEST_F(SearchDisplayTest, TheWaterfallsRowsFollowTheSweepsTime) {
    SearchPageProbe s(Open(false));
    s.Page.ShowWaterfall(120);
    QApplication::processEvents();
    ASSERT_EQ(s.Fall()->height(), 120);
    const int station = int(int64_t{s.SearchCellOf(145050000)} * s.Fall()->width() / 1000);
    AddStation(145050000, 50);
    const int32_t levels = Window->Engine().Limits().MaxLevel + 1;
    s.SearchUp()->click();
    const auto sweep = [&] {
        do {
            NowMs += 100;
            Step();
        } while (s.SearchFreq != 145000000);
    };
    sweep(); // from the middle: the first row
    sweep(); // ten steps: a second
    Sim->Model().Stations().clear();
    sweep();
    const QImage rows = s.Fall()->Picture();
    for (int y = 0; y < 4; ++y)
        EXPECT_NE(rows.pixel(station, y), WaterfallColour(51, levels)) << "the latest, row " << y;
    for (int y = 4; y < 8; ++y)
        EXPECT_EQ(rows.pixel(station, y), WaterfallColour(51, levels))
            << "the one before, row " << y;
}

// The hunt threshold is a line across the display at the height a bar of that level reaches;
// "Don't Hunt" draws none.
TEST_F(SearchDisplayTest, TheHuntThresholdIsALineAtItsLevel) {
    SearchPageProbe s(Open());
    std::fill_n(s.SearchLevels.begin(), 1000, 0);
    s.PaintSearchDisplay();
    const QRgb line = qRgb(255, 64, 64);
    const int h = s.SearchDisplay()->height();
    const auto rowsOfLine = [&] {
        const QImage shown =
            s.SearchDisplay()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        std::vector<int> rows;
        for (int y = 0; y < shown.height(); ++y)
            if (shown.pixel(10, y) == line && shown.pixel(shown.width() - 10, y) == line)
                rows.push_back(y);
        return rows;
    };
    for (int level : {1, 20, 33, 64}) {
        s.HuntThreshold()->setValue(level);
        EXPECT_EQ(rowsOfLine(), std::vector<int>{h - level * (h - 1) / 64}) << level;
    }
    s.HuntThreshold()->setValue(s.HuntThreshold()->maximum());
    EXPECT_TRUE(rowsOfLine().empty()) << "Don't Hunt";
}
