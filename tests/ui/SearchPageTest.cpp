// The Search page: the sweep, the cells and their fading, the range rules, the mouse and the
// zoom buttons, hunting into the tree, and the painted display.
#include "SearchScanFixture.h"

#include "SearchPageProbe.h"

#include "AboutPage.h"
#include "FreqBox.h"
#include "FreqText.h"
#include "FreqTreeModel.h"
#include "FreqsPageProbe.h"
#include "SearchDisplay.h"
#include "UpDownPair.h"

#include <QToolButton>

#include <QMenu>
#include <QProgressBar>
#include <QScrollBar>
#include <QStatusBar>

#include <functional>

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
    // The Search page current (started, then stopped) and shown, on 145.0 .. 145.1 MHz in
    // steps of 12.5 kHz.
    MainWindow& OpenOnSmallRange() {
        MainWindow& w = OpenStill();
        EXPECT_TRUE(w.SearchSheet->SetSearchRange(145000000, 145100000));
        ClickTab(w.SearchSheet);
        Press(w.SearchSheet, "Start/Stop");
        Press(w.SearchSheet, "Start/Stop");
        return w;
    }
    using Hits = std::vector<std::string>;
    // A hit's name: "NFM 145.0125MHz (64%)".
    static std::string Hit(int32_t hz, int percent) {
        return "NFM " + FreqToText(hz) + " (" + std::to_string(percent) + "%)";
    }
    // The rows of the hunt's folder as the Freqs page's tree shows them (none without one).
    Hits HuntRows() const {
        FreqTreeModel& model = *Probe(Window->FreqSheet).FreqTree;
        const QModelIndex folder = model.IndexOf(Window->Db.HuntFolder());
        Hits rows;
        for (int i = 0; folder.isValid() && i < model.rowCount(folder); ++i)
            rows.push_back(model.index(i, 0, folder).data().toString().toStdString());
        return rows;
    }
    // The picture the Freqs page's tree shows for entry.
    TreePicture PictureShown(const FreqEntry* entry) const {
        FreqTreeModel& model = *Probe(Window->FreqSheet).FreqTree;
        const qint64 key = model.IndexOf(entry).data(Qt::DecorationRole).value<QIcon>().cacheKey();
        for (TreePicture p : {PictureRange, PictureSingle, PictureSearch})
            if (model.Picture(p).cacheKey() == key) return p;
        ADD_FAILURE() << "no picture of the tree's";
        return PictureRange;
    }
};

TEST_F(SearchPageTest, SweepWrapsAtBothEndsAndPaintsFromItsCellToTheNext) {
    const struct {
        bool Up;
        int32_t FreqHz; // where the receiver is after the step
        int First, Last;
    } steps[] = {
        {true, 145062500, 625, 750},  {true, 145075000, 750, 875},  {true, 145087500, 875, 999},
        {true, 145100000, 999, 999},  {true, 145112500, 999, 999},  // one step beyond the edge
        {true, 145000000, 0, 125},    {true, 145012500, 125, 250},  // then back to the start
        {false, 145000000, 0, 125},   {false, 144987500, 0, 0},     // one step below
        {false, 145100000, 999, 999}, {false, 145087500, 875, 999}, // then to the top
    };
    MainWindow& w = OpenOnSmallRange();
    SearchPageProbe s(*w.SearchSheet);
    EXPECT_EQ(Sim->GetFrequency(), 145050000); // the middle, where the cursor stands
    for (const auto& t : steps) {
        t.Up ? s.SearchUp()->click() : s.SearchDown()->click();
        std::fill_n(s.SearchLevels.begin(), 1000, 0);
        Step();
        ASSERT_EQ(Sim->GetFrequency(), t.FreqHz);
        EXPECT_EQ(s.SearchFreq, t.FreqHz);
        EXPECT_EQ(WrittenCells(s.SearchLevels), std::make_pair(t.First, t.Last)) << t.FreqHz;
        const int32_t v = Sim->Model().Level() + 1;
        EXPECT_EQ(s.SearchLevels[t.First], v | Bright) << t.FreqHz;
        EXPECT_EQ(s.SearchCursor, t.First);
        // Where, and the level read there: not a share of the sweep done.
        std::string at = FreqToText(t.FreqHz);
        at.insert(at.find('M'), " ");
        EXPECT_EQ(w.ProgressDisplay->text().toStdString(),
                  "Searching " + at + " · level " + std::to_string(v * 100 / 64) + " %");
    }
}

// A sample is plotted where it was read, whatever the page's own frequency says: the page
// does not depend on a state taken before it.
TEST_F(SearchPageTest, ASampleIsPlottedAtTheFrequencyItWasReadOn) {
    MainWindow& w = OpenOnSmallRange();
    SearchPageProbe s(*w.SearchSheet);
    ClickTab(w.SearchSheet);
    std::fill_n(s.SearchLevels.begin(), 1000, 0);
    Sample sample;
    sample.State = {145062500, 12500, 1, 0};
    sample.Level = 30;
    ASSERT_NE(s.SearchFreq, sample.State.FreqHz);
    s.Page.TakeSample(sample);
    EXPECT_EQ(WrittenCells(s.SearchLevels), std::make_pair(625, 750));
    EXPECT_EQ(s.SearchLevels[625], 31 | Bright);
    EXPECT_EQ(s.CellFreqs[625], 145062500);
}

// The search steps while it is switched on, whichever page is shown, until another page
// takes the receiver.
TEST_F(SearchPageTest, TheSearchStepsWhileSwitchedOnWhicheverPageIsShown) {
    MainWindow& w = OpenOnSmallRange();
    SearchPageProbe s(*w.SearchSheet);
    s.SearchUp()->click();
    EXPECT_EQ(s.SearchStart()->text().toStdString(), "Stop");
    s.SearchStart()->click();
    EXPECT_EQ(s.SearchStart()->text().toStdString(), "Start");
    Settle();
    Sim->Model().ClearCommands();
    Step();
    EXPECT_TRUE(Sim->Model().Commands().empty()); // switched off
    s.SearchStart()->click();
    ClickTab(w.TuneSheet); // only shown: the search goes on behind it
    Step();
    EXPECT_EQ(w.Current, w.SearchSheet);
    EXPECT_EQ(Sim->GetFrequency(), 145062500);
    ClickTab(w.SearchSheet);
    Step();
    EXPECT_EQ(Sim->GetFrequency(), 145075000);

    // "Tune" copies the search state to the Tune page, which it shows; the search goes on.
    s.SearchTune()->click();
    Settle();
    EXPECT_EQ(w.PageControl->currentWidget(), w.TuneSheet);
    EXPECT_EQ(w.Current, w.SearchSheet);
    EXPECT_EQ(w.TuneSheet->Settings().FreqHz, 145075000);
    Step();
    EXPECT_EQ(Sim->GetFrequency(), 145087500);

    // A step of the arrows tunes from the copied settings: the search is switched off.
    Control<UpDownPair>(w.TuneSheet, "Manual tuning")->LeftArrow->click();
    Settle();
    EXPECT_EQ(w.Current, w.TuneSheet);
    EXPECT_EQ(Sim->GetFrequency(), 145062500);
    EXPECT_EQ(s.SearchStart()->text().toStdString(), "Start");
    Sim->Model().ClearCommands();
    Step();
    EXPECT_TRUE(Sim->Model().Commands().empty());
}

// The display timer alone fades the cells: its ticks add up to display periods.
TEST_F(SearchPageTest, CellsFadeToBlackInTheStatedNumberOfPeriods) {
    const struct {
        int Speed; // ticks per second: 1000 / Speed ms a tick
        int Decay;
        int TicksToBlack; // periods x ticks per period; 0: never
    } cases[] = {
        {10, 4, 64 * 5}, {10, 10, 26 * 5}, {3, 10, 26 * 2}, {1, 4, 64 * 1}, {10, 0, 0},
    };
    MainWindow& w = OpenOnSmallRange();
    SearchPageProbe s(*w.SearchSheet);
    for (const auto& c : cases) {
        Control<QScrollBar>(w.AboutSheet, "Scan and search speed")->setValue(c.Speed);
        s.SearchDecayRate()->setValue(c.Decay);
        w.TickTime = 0;
        s.SearchLevels[10] = 33 | Bright;
        const int ticks = c.TicksToBlack ? c.TicksToBlack : 1000;
        for (int i = 1; i < ticks; ++i)
            w.SearchTimerTimer();
        EXPECT_NE(BrightnessOf(s.SearchLevels[10]), 0) << c.Speed << "/" << c.Decay;
        w.SearchTimerTimer();
        if (c.TicksToBlack) {
            EXPECT_EQ(s.SearchLevels[10], 33) << c.Speed << "/" << c.Decay;
        }
    }
}

TEST_F(SearchPageTest, TheGaugeIsReadOncePerPeriodOnTheTunePage) {
    MainWindow& w = OpenStill();
    Control<QScrollBar>(w.AboutSheet, "Scan and search speed")->setValue(10); // 100 ms a tick
    AddStation(145500000, 30);
    w.SearchTimerTimer(); // 100 of 500 ms
    Settle();
    EXPECT_EQ(Control<QProgressBar>(w.TuneSheet, "Signal strength")->value(), 0);
    for (int i = 0; i < 4; ++i)
        w.SearchTimerTimer();
    Settle(); // the reading comes back from the engine
    EXPECT_EQ(Control<QProgressBar>(w.TuneSheet, "Signal strength")->value(), 31);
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
    MainWindow& w = OpenStill();
    SearchPageProbe s(*w.SearchSheet);
    for (const auto& c : cases) {
        ASSERT_TRUE(s.Page.SetSearchRange(140000000, 150000000));
        s.SearchStep = c.StepHz;
        s.MinFreqInput()->setText(QStringLiteral("typed"));
        s.SearchLevels[7] = 5 | Bright;
        EXPECT_EQ(s.Page.SetSearchRange(c.FromHz, c.ToHz), c.Accepted) << c.What;
        const int32_t min = c.Accepted ? c.MinHz : 140000000;
        const int32_t max = c.Accepted ? c.MaxHz : 150000000;
        EXPECT_EQ(s.SearchMin, min) << c.What;
        EXPECT_EQ(s.SearchMax, max) << c.What;
        EXPECT_EQ(s.MinFreqInput()->text().toStdString(), c.Accepted ? FreqToText(min) : "typed");
        EXPECT_EQ(s.SearchLevels[7], c.Accepted ? 0 : 5 | Bright) << c.What;
        s.SearchStep = 12500;
    }
}

TEST_F(SearchPageTest, EnterInARangeBoxAppliesBothBoxes) {
    MainWindow& w = OpenStill();
    SearchPageProbe s(*w.SearchSheet);
    s.MinFreqInput()->setText(QStringLiteral("144.01M"));
    s.MaxFreqInput()->setText(QStringLiteral("146M"));
    QTest::keyClick(s.MaxFreqInput(), Qt::Key_Return);
    EXPECT_EQ(s.SearchMin, 144000000);
    EXPECT_EQ(s.SearchMax, 146000000);
    EXPECT_EQ(s.SearchFreq, 145000000); // the middle cell's frequency
    s.MinFreqInput()->setText(QStringLiteral("nonsense"));
    QTest::keyClick(s.MinFreqInput(), Qt::Key_Return);
    EXPECT_EQ(s.SearchMin, 144000000);
    EXPECT_EQ(s.MinFreqInput()->text().toStdString(), "nonsense");
}

// What is typed in the range boxes applies on Start, on Enter and on leaving the boxes, a bare
// number as MHz. Going from one box to the other is not leaving the range: the pair is only
// judged once the user is done with it. What cannot be taken changes nothing, marks its box,
// says why on the status bar, and Start does not start.
TEST_F(SearchPageTest, TypedRangesApplyOnStartEnterOrLeavingElseSayWhyNot) {
    enum How { TabThenStart, StartAlone, EnterInTo, LeaveTheBoxes };
    enum Marked { None, From, To, Both };
    const struct {
        const char* What;
        const char *From, *To;
        How Do;
        int32_t MinHz, MaxHz; // applied; 0 when refused
        const char* Said;     // the refusal on the status bar
        Marked Red;
    } cases[] = {
        {"bare: MHz", "144", "146", TabThenStart, 144000000, 146000000, "", None},
        {"units", "144M", "146000k", TabThenStart, 144000000, 146000000, "", None},
        {"the unit spelt out", "145.5MHz", "146.5 MHz", StartAlone, 145500000, 146500000, "", None},
        {"Enter", "144", "146", EnterInTo, 144000000, 146000000, "", None},
        {"leaving the boxes", "144.01", "146", LeaveTheBoxes, 144000000, 146000000, "", None},
        {"not a frequency", "abc", "146", TabThenStart, 0, 0,
         "From: \"abc\" is not a frequency: type it in MHz (145.5) or with its unit (7000k, "
         "7.074M)",
         From},
        {"outside the receiver", "144", "2100", StartAlone, 0, 0,
         "To: 2100 MHz is outside the receiver's range 0.1–1950 MHz", To},
        {"From above To", "146", "144", TabThenStart, 0, 0,
         "146–144 MHz is no range: From lies above To", Both},
        {"too narrow", "144", "144.05", EnterInTo, 0, 0,
         "144–144.05 MHz is too narrow to search: a range takes more than 4 steps of 12.5kHz",
         Both},
    };
    MainWindow& w = OpenStill();
    SearchPageProbe s(*w.SearchSheet);
    ClickTab(w.SearchSheet);
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    const auto type = [](QLineEdit* box, const char* text) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QString::fromUtf8(text));
    };
    const auto red = [](QLineEdit* box) {
        return box->palette().color(QPalette::Base) == RefusedColour;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        if (s.SearchEnabled) s.SearchStart()->click();
        ASSERT_TRUE(s.Page.SetSearchRange(90000000, 100000000)); // From above the old To
        w.StatusBar->clearMessage();
        type(s.MinFreqInput(), c.From);
        if (c.Do == TabThenStart) {
            QTest::keyClick(s.MinFreqInput(), Qt::Key_Tab);
            ASSERT_TRUE(s.MaxFreqInput()->hasFocus());
            if (c.Red != From) { // the pair is judged once the user is done with it
                EXPECT_EQ(w.StatusBar->currentMessage().toStdString(), "");
            }
            s.MaxFreqInput()->selectAll();
            QTest::keyClicks(s.MaxFreqInput(), QString::fromUtf8(c.To));
            QTest::mouseClick(s.SearchStart(), Qt::LeftButton); // the focus goes to the button
        } else {
            type(s.MaxFreqInput(), c.To);
            if (c.Do == StartAlone) s.SearchStart()->click(); // the focus stays in To
            if (c.Do == EnterInTo) QTest::keyClick(s.MaxFreqInput(), Qt::Key_Return);
            if (c.Do == LeaveTheBoxes) s.PeakHoldBox()->setFocus();
        }
        Settle();
        const bool applied = c.MinHz != 0;
        EXPECT_EQ(s.SearchMin, applied ? c.MinHz : 90000000);
        EXPECT_EQ(s.SearchMax, applied ? c.MaxHz : 100000000);
        const bool starts = c.Do == TabThenStart || c.Do == StartAlone;
        EXPECT_EQ(s.SearchEnabled, applied && starts ? 1 : 0);
        EXPECT_EQ(red(s.MinFreqInput()), c.Red == From || c.Red == Both);
        EXPECT_EQ(red(s.MaxFreqInput()), c.Red == To || c.Red == Both);
        EXPECT_EQ(w.StatusBar->currentMessage().toStdString(), c.Said);
        if (!applied) {
            EXPECT_TRUE(w.StatusBar->styleSheet().contains("#c00000"));
            EXPECT_EQ(s.MinFreqInput()->text().toStdString(), c.From); // kept to be put right
            EXPECT_EQ(s.MaxFreqInput()->text().toStdString(), c.To);
            continue;
        }
        EXPECT_EQ(s.MinFreqInput()->text().toStdString(), FreqToText(c.MinHz)); // as read
        EXPECT_EQ(s.MaxFreqInput()->text().toStdString(), FreqToText(c.MaxHz));
        if (!starts) continue;
        Step(5); // the receiver sweeps the typed range
        EXPECT_GE(Sim->GetFrequency(), c.MinHz);
        EXPECT_LE(Sim->GetFrequency(), c.MaxHz);
    }
}

// Each button and modifier on the display: a plain left click and the middle button tune
// the Tune page to the frequency under the mouse, on the grid; Ctrl+left click zooms in and
// the right button re-centres (their ranges: MouseAndZoomRanges); Shift with either button
// offers to lock out what is under it, and tunes nothing.
TEST_F(SearchPageTest, MouseGesturesOnTheDisplay) {
    enum class Does { Tune, Range, Lockout };
    const struct {
        const char* What;
        Qt::MouseButton Button;
        Qt::KeyboardModifiers Modifiers;
        Does Result;
    } cases[] = {
        {"left", Qt::LeftButton, {}, Does::Tune},
        {"middle", Qt::MiddleButton, {}, Does::Tune},
        {"ctrl+left", Qt::LeftButton, Qt::ControlModifier, Does::Range},
        {"right", Qt::RightButton, {}, Does::Range},
        {"ctrl+right", Qt::RightButton, Qt::ControlModifier, Does::Range},
        {"shift+left", Qt::LeftButton, Qt::ShiftModifier, Does::Lockout},
        {"shift+right", Qt::RightButton, Qt::ShiftModifier, Does::Lockout},
        {"shift+ctrl+left", Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier, Does::Lockout},
    };
    MainWindow& w = OpenStill();
    SearchPageProbe s(*w.SearchSheet);
    for (const auto& c : cases) {
        w.TuneSheet->TuneTo(145000000, 12500, 1, false);
        ClickTab(w.SearchSheet);
        ASSERT_TRUE(s.Page.SetSearchRange(144000000, 146000000));
        s.SearchDisplay()->setFixedSize(800, 200);
        Settle();
        const int32_t before = Sim->GetFrequency();
        QTest::mouseClick(s.SearchDisplay(), c.Button, c.Modifiers, QPoint(203, 10)); // 144.5075
        Settle();
        QMenu* menu = s.Page.findChild<QMenu*>();
        const bool offered = menu && menu->isVisible();
        if (menu) menu->close();
        EXPECT_EQ(offered, c.Result == Does::Lockout) << c.What;
        if (offered) {
            EXPECT_EQ(menu->actions().value(0)->text().toStdString(), "Lock out 144.5125 MHz")
                << c.What;
        }
        const bool ranged = s.SearchMin != 144000000 || s.SearchMax != 146000000;
        EXPECT_EQ(ranged, c.Result == Does::Range) << c.What;
        if (c.Result == Does::Tune) {
            EXPECT_EQ(w.PageControl->currentWidget(), w.TuneSheet) << c.What;
            EXPECT_EQ(Sim->GetFrequency(), 144512500) << c.What;
            EXPECT_EQ(w.TuneSheet->Settings().FreqHz, 144512500) << c.What;
        } else {
            EXPECT_EQ(w.PageControl->currentWidget(), w.SearchSheet) << c.What;
            EXPECT_EQ(w.TuneSheet->Settings().FreqHz, 145000000) << c.What;
            if (c.Result == Does::Lockout) {
                EXPECT_EQ(Sim->GetFrequency(), before) << c.What;
            }
        }
    }
}

TEST_F(SearchPageTest, MouseAndZoomRanges) {
    using Act = std::function<void(SearchPageProbe&)>;
    auto click = [](Qt::MouseButton b) {
        return [b](SearchPageProbe& s) {
            QTest::mouseClick(s.SearchDisplay(), b, {}, QPoint(200, 10));
        };
    };
    const Act ctrlClick = [](SearchPageProbe& s) {
        QTest::mouseClick(s.SearchDisplay(), Qt::LeftButton, Qt::ControlModifier, QPoint(200, 10));
    };
    const Act zoomIn = [](SearchPageProbe& s) { s.ZoomIn()->click(); };
    const Act zoomOut = [](SearchPageProbe& s) { s.ZoomOut()->click(); };
    const struct {
        const char* What;
        int32_t FromHz, ToHz;
        Act Do;
        int32_t MinHz, MaxHz;
    } cases[] = {
        // a click at a quarter of the width: 144.5 MHz
        {"ctrl+left: two thirds round the click", 144000000, 146000000, ctrlClick, 143825000,
         145162500},
        {"right: re-centred", 144000000, 146000000, click(Qt::RightButton), 143500000, 145500000},
        {"middle: the range stays", 144000000, 146000000, click(Qt::MiddleButton), 144000000,
         146000000},
        {"left: the range stays", 144000000, 146000000, click(Qt::LeftButton), 144000000,
         146000000},
        {"zoom +", 144000000, 146000000, zoomIn, 144325000, 145662500},
        {"zoom -", 144000000, 146000000, zoomOut, 143500000, 146500000},
        {"zoom - at the limits", 300000, 2000000, zoomOut, 100000, 2425000},
        {"zoom + on six steps: refused", 145000000, 145075000, zoomIn, 145000000, 145075000},
        // 2w/6 of the full range passes 32 bits
        {"zoom + on the full range", 100000, 1950000000, zoomIn, 325075000, 1625012500},
        {"zoom - on the full range", 100000, 1950000000, zoomOut, 100000, 1950000000},
        {"right click on the full range", 100000, 1950000000, click(Qt::RightButton), 100000,
         1462525000},
    };
    MainWindow& w = OpenStill();
    SearchPageProbe s(*w.SearchSheet);
    ClickTab(w.SearchSheet);
    s.SearchDisplay()->setFixedSize(800, 200);
    QApplication::processEvents();
    for (const auto& c : cases) {
        ASSERT_TRUE(s.Page.SetSearchRange(c.FromHz, c.ToHz)) << c.What;
        c.Do(s);
        EXPECT_EQ(s.SearchMin, c.MinHz) << c.What;
        EXPECT_EQ(s.SearchMax, c.MaxHz) << c.What;
    }
}

TEST_F(SearchPageTest, HuntingLogsEachFrequencyOnceIntoTheFolderOfItsSearch) {
    MainWindow& w = OpenOnSmallRange();
    SearchPageProbe s(*w.SearchSheet);
    AddStation(145050000, 40); // level 40: 41 x 100 / 64 = 64%
    s.HuntThreshold()->setValue(20);
    s.CheckMute2()->click(); // the entries leave mute and squelch out
    Settle();
    ASSERT_NE(s.SearchFlags & FlagMute, 0);
    s.SearchUp()->click();
    auto folders = [&] {
        std::vector<FreqEntry*> out;
        for (FreqEntry* e = w.Db.Root().GetFirstChild(); e; e = e->GetNext())
            if (e->GetName().rfind("Search ", 0) == 0) out.push_back(e);
        return out;
    };
    auto sweep = [&](int passes) { Step(passes * 10); }; // nine frequencies and one beyond
    const std::string name = "NFM " + FreqToText(145050000);

    sweep(2);
    ASSERT_EQ(folders().size(), 1u);
    FreqEntry* folder = folders()[0];
    // The folder says what was searched.
    const std::string searched =
        "Search " + FreqToText(s.SearchMin) + "-" + FreqToText(s.SearchMax) + " NFM on ";
    EXPECT_EQ(folder->GetName().rfind(searched, 0), 0u) << folder->GetName();
    EXPECT_EQ(folder, w.Db.HuntFolder());
    EXPECT_EQ(PictureShown(folder), PictureSearch);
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
    const struct {
        const char* Way;
        std::function<void(FreqEntry*)> Take;
    } ways[] = {
        {"deleted", [&](FreqEntry* f) { w.Db.Remove({f}, QStringLiteral("Delete")); }},
        {"cut", [&](FreqEntry* f) { w.Db.Cut(*f); }},
        {"cleared", [&](FreqEntry*) { w.Db.ReplaceAll(nullptr, QStringLiteral("Clear")); }},
    };
    for (const auto& way : ways) {
        FreqEntry* gone = w.Db.HuntFolder();
        ASSERT_NE(gone, nullptr) << way.Way;
        way.Take(gone);
        EXPECT_EQ(w.Db.HuntFolder(), nullptr) << way.Way;
        EXPECT_TRUE(folders().empty()) << way.Way;
        sweep(1);
        EXPECT_EQ(folders().size(), 1u) << way.Way;
        EXPECT_NE(w.Db.HuntFolder(), nullptr) << way.Way;
        EXPECT_NE(w.Db.HuntFolder(), gone) << way.Way;
        EXPECT_EQ(PictureShown(w.Db.HuntFolder()), PictureSearch) << way.Way;
    }
}

// The hits of one pass over the range are one undo step: undo takes back that pass's hits
// only (a hit heard again gets its old level back), redo gives them back, and the folder
// brought back is still the one the hits go into.
TEST_F(SearchPageTest, EachPassesHitsAreOneUndoStep) {
    MainWindow& w = OpenOnSmallRange();
    SearchPageProbe s(*w.SearchSheet);
    s.HuntThreshold()->setValue(20);
    s.SearchUp()->click();
    Step(5); // from the middle past the top: the rest of the first pass, on a quiet band
    ASSERT_EQ(w.Db.History().count(), 0);
    const Hits none;
    const struct {
        const char* What;
        std::vector<std::pair<int32_t, int>> OnAir; // frequency, level
        Hits After;                                 // the hunt folder's rows after the pass
    } passes[] = {
        {"two stations make the folder",
         {{145012500, 40}, {145062500, 40}},
         {Hit(145012500, 64), Hit(145062500, 64)}},
        {"one weaker, one new",
         {{145012500, 25}, {145087500, 40}},
         {Hit(145012500, 40), Hit(145062500, 64), Hit(145087500, 64)}},
        {"a quiet pass makes no step",
         {},
         {Hit(145012500, 40), Hit(145062500, 64), Hit(145087500, 64)}},
        {"the top edge and the bottom one",
         {{145000000, 40}, {145100000, 40}},
         {Hit(145000000, 64), Hit(145012500, 40), Hit(145062500, 64), Hit(145087500, 64),
          Hit(145100000, 64)}},
    };
    std::vector<Hits> states = {none};
    std::vector<int> steps = {0};
    for (const auto& p : passes) {
        Sim->Model().Stations().clear();
        for (const auto& [hz, level] : p.OnAir)
            AddStation(hz, level);
        Step(10); // the nine frequencies and the one beyond the top
        EXPECT_EQ(HuntRows(), p.After) << p.What;
        const bool heard = !p.OnAir.empty();
        EXPECT_EQ(w.Db.History().count(), steps.back() + (heard ? 1 : 0)) << p.What;
        EXPECT_EQ(w.Db.History().undoText().toStdString(), "Search hits") << p.What;
        states.push_back(p.After);
        steps.push_back(w.Db.History().count());
    }
    Sim->Model().Stations().clear();
    FreqEntry* folder = w.Db.HuntFolder();
    ASSERT_NE(folder, nullptr);

    for (int i = int(states.size()) - 1; i > 0; --i) {
        w.Db.History().setIndex(steps[i - 1]);
        EXPECT_EQ(HuntRows(), states[i - 1]) << "undone: " << passes[i - 1].What;
    }
    EXPECT_EQ(w.Db.HuntFolder(), nullptr);
    EXPECT_EQ(w.Db.Root().GetFirstChild(), nullptr);
    for (size_t i = 1; i < states.size(); ++i) {
        w.Db.History().setIndex(steps[i]);
        EXPECT_EQ(HuntRows(), states[i]) << "redone: " << passes[i - 1].What;
    }
    ASSERT_EQ(w.Db.HuntFolder(), folder);
    EXPECT_EQ(PictureShown(folder), PictureSearch);
    AddStation(145037500, 40);
    Step(10);
    EXPECT_EQ(w.Db.HuntFolder(), folder);
    EXPECT_EQ(w.Db.Root().GetChild(1), nullptr) << "one folder";
    EXPECT_EQ(HuntRows().size(), states.back().size() + 1);
    EXPECT_EQ(w.Db.History().count(), steps.back() + 1);
}

// What may come between two passes: the hits after it are a step of their own, in the same
// folder while it is still in the tree, where the Freqs page shows it as the hunt's.
TEST_F(SearchPageTest, HitsAfterAChangeOfTheTreeOrTheRangeAreAStepOfTheirOwn) {
    const struct {
        const char* What;
        std::function<void(MainWindow& w)> Do;
    } between[] = {
        {"a new range (the same again)",
         [](MainWindow& w) { ASSERT_TRUE(w.SearchSheet->SetSearchRange(145000000, 145100000)); }},
        {"the folder dragged into another",
         [](MainWindow& w) {
             auto all = std::make_unique<FreqEntry>();
             all->Store("Logs", MinEntryFreq, MaxEntryFreq, BlankEntryStep, 0);
             FreqEntry* logs = w.Db.Add(w.Db.Root(), std::move(all), QStringLiteral("New"));
             ASSERT_NE(logs, nullptr);
             ASSERT_TRUE(w.Db.Move(*w.Db.HuntFolder(), *logs, QStringLiteral("Move")));
             ASSERT_EQ(w.Db.HuntFolder()->GetParent(), logs);
         }},
        {"an edit of another entry",
         [](MainWindow& w) {
             FreqEntry& other = *w.Db.Root().GetFirstChild();
             EntryValues v = ValuesOf(other);
             v.Name = "Renamed";
             ASSERT_EQ(w.Db.Edit(other, v, QStringLiteral("Rename")), QString());
         }},
        {"a save", [](MainWindow& w) { w.Db.MarkSaved(); }},
    };
    for (const auto& b : between) {
        WriteFile("Tunerix.frq", "Airband\t118MHz-137MHz\tAM\t.\t25kHz\n");
        MainWindow& w = OpenOnSmallRange();
        SearchPageProbe s(*w.SearchSheet);
        s.HuntThreshold()->setValue(20);
        // Heard from the middle up, before the first wrap; a quiet step apart: two stations.
        AddStation(145075000, 40);
        AddStation(145100000, 40);
        s.SearchUp()->click();
        Step(2);
        ASSERT_EQ(s.SearchFreq, 145075000) << b.What;
        FreqEntry* folder = w.Db.HuntFolder();
        ASSERT_NE(folder, nullptr) << b.What;
        b.Do(w);
        const int after = w.Db.History().count();
        for (int i = 0; i < 10 && s.SearchFreq != 145100000; ++i)
            Step(); // to the next hit, in the same pass
        EXPECT_EQ(w.Db.History().count(), after + 1) << b.What;
        EXPECT_EQ(w.Db.HuntFolder(), folder) << b.What;
        EXPECT_EQ(PictureShown(folder), PictureSearch) << b.What;
        EXPECT_EQ(HuntRows(), (Hits{Hit(145075000, 64), Hit(145100000, 64)})) << b.What;
        w.Db.History().undo();
        EXPECT_EQ(HuntRows(), Hits{Hit(145075000, 64)}) << b.What << ": the later hit only";
        Close();
    }
}

// Neighbouring steps at the threshold in one pass are one station, logged once at its
// strongest step, pass after pass, both ways and across the wrap; a quiet step between two
// makes two.
TEST_F(SearchPageTest, AStationSeveralStepsWideIsOneEntryAtItsPeak) {
    struct OnAir {
        int32_t FreqHz, Level, WidthHz;
    };
    const struct {
        const char* What;
        bool Up;
        std::vector<OnAir> Stations;
        Hits After;
    } cases[] = {
        // 37.5 kHz wide at level 60: levels 20, 40, 60, 40, 20 over five steps
        {"five steps wide, up", true, {{145050000, 60, 37500}}, {Hit(145050000, 95)}},
        {"five steps wide, down", false, {{145050000, 60, 37500}}, {Hit(145050000, 95)}},
        {"at the top edge, up across the wrap",
         true,
         {{145100000, 60, 37500}},
         {Hit(145100000, 95)}},
        {"at the bottom edge, down across the wrap",
         false,
         {{145000000, 60, 37500}},
         {Hit(145000000, 95)}},
        {"a quiet step between two",
         true,
         {{145025000, 60, 20000}, {145075000, 50, 20000}},
         {Hit(145025000, 95), Hit(145075000, 79)}},
    };
    for (const auto& c : cases) {
        MainWindow& w = OpenOnSmallRange();
        SearchPageProbe s(*w.SearchSheet);
        for (const OnAir& a : c.Stations)
            AddStation(a.FreqHz, a.Level, a.WidthHz);
        s.HuntThreshold()->setValue(10); // level 9 and up; the noise stays below 4
        c.Up ? s.SearchUp()->click() : s.SearchDown()->click();
        const int32_t edge = c.Up ? 145000000 : 145100000; // where each pass begins
        // The first pass, from the middle, may begin inside a station: it is logged at its
        // strongest step once a whole pass has gone over it.
        for (int pass = 0; pass <= 3; ++pass) {
            do
                Step();
            while (s.SearchFreq != edge);
            if (pass > 0) {
                EXPECT_EQ(HuntRows(), c.After) << c.What << ", pass " << pass;
            }
        }
        Close();
    }
}

// The hits of each range and modulation searched go into a folder of their own; searched
// again in the same run, the range finds its folder again.
TEST_F(SearchPageTest, EachRangeAndModulationHuntsIntoItsOwnFolder) {
    const struct {
        const char* What;
        int32_t MinHz, MaxHz;
        const char* Modulation;
        int Folder; // its index among the folders made in the order they were first needed
        const char* Name;
    } searches[] = {
        {"a first range", 145000000, 145100000, "NFM", 0, "Search 145MHz-145.1MHz NFM on "},
        {"another range", 146000000, 146100000, "NFM", 1, "Search 146MHz-146.1MHz NFM on "},
        {"the first again", 145000000, 145100000, "NFM", 0, nullptr},
        {"another modulation", 145000000, 145100000, "AM", 2, "Search 145MHz-145.1MHz AM on "},
        {"the second again", 146000000, 146100000, "NFM", 1, nullptr},
        {"a zoomed range", 145000000, 145062500, "NFM", 3, "Search 145MHz-145.0625MHz NFM on "},
    };
    MainWindow& w = OpenStill();
    SearchPageProbe s(*w.SearchSheet);
    ClickTab(w.SearchSheet);
    s.HuntThreshold()->setValue(20);
    std::vector<FreqEntry*> made;
    for (const auto& c : searches) {
        PickItem(s.ModeInput2(), c.Modulation);
        Settle();
        ASSERT_TRUE(s.Page.SetSearchRange(c.MinHz, c.MaxHz)) << c.What;
        Sim->Model().Stations().clear();
        const int32_t station = c.MinHz + 25000;
        AddStation(station, 40);
        s.SearchUp()->click();
        for (int i = 0; i < 20; ++i)
            Step(); // past the station, whichever way the pass starts
        FreqEntry* folder = w.Db.HuntFolder();
        ASSERT_NE(folder, nullptr) << c.What;
        if (c.Folder == int(made.size())) made.push_back(folder);
        ASSERT_LT(c.Folder, int(made.size())) << c.What;
        EXPECT_EQ(folder, made[size_t(c.Folder)]) << c.What;
        if (c.Name) {
            EXPECT_EQ(folder->GetName().rfind(c.Name, 0), 0u) << folder->GetName();
        }
        EXPECT_NE(folder->SingleAt(station), nullptr) << c.What;
        EXPECT_EQ(PictureShown(folder), PictureSearch) << c.What;
        int folders = 0;
        for (FreqEntry* e = w.Db.Root().GetFirstChild(); e; e = e->GetNext())
            ++folders;
        EXPECT_EQ(folders, int(made.size())) << c.What;
    }
}

// A step or a range changed while the sweep runs: every sample after it is on the new grid
// and inside the new range, and so is every hit.
TEST_F(SearchPageTest, AStepOrRangeChangedMidSweepRealignsTheSweep) {
    const struct {
        const char* What;
        std::function<void(MainWindow&, SearchPageProbe&)> Change;
        int32_t StepHz, MinHz, MaxHz;
    } changes[] = {
        {"the step", [](MainWindow&, SearchPageProbe& s) { PickItem(s.StepInput2(), "100kHz"); },
         100000, 144000000, 146000000},
        {"a finer step", [](MainWindow&, SearchPageProbe& s) { PickItem(s.StepInput2(), "25kHz"); },
         25000, 144000000, 146000000},
        {"the range",
         [](MainWindow&, SearchPageProbe& s) {
             ASSERT_TRUE(s.Page.SetSearchRange(145206250, 145806250));
         },
         12500, 145200000, 145800000},
    };
    for (const auto& c : changes) {
        MainWindow& w = OpenStill();
        SearchPageProbe s(*w.SearchSheet);
        ClickTab(w.SearchSheet);
        PickItem(s.StepInput2(), "12.5kHz"); // the case before saved its own
        Settle();
        ASSERT_TRUE(s.Page.SetSearchRange(144000000, 146000000));
        AddStation(145500000, 60, 150000); // a broadcast carrier, many steps wide
        s.HuntThreshold()->setValue(10);
        s.SearchUp()->click();
        Step(3); // 145.0375 MHz: on no grid but 12.5 kHz's
        ASSERT_EQ(s.SearchFreq, 145037500) << c.What;
        std::vector<int32_t> read;
        w.Engine().SweepSample = [&read, next = w.Engine().SweepSample](const Sample& sample) {
            read.push_back(sample.State.FreqHz);
            next(sample);
        };
        c.Change(w, s);
        Settle();
        ASSERT_EQ(s.SearchStep, c.StepHz) << c.What;
        ASSERT_EQ(s.SearchMin, c.MinHz) << c.What;
        Step(2 * (c.MaxHz - c.MinHz) / c.StepHz + 4); // two passes and more
        ASSERT_FALSE(read.empty()) << c.What;
        for (int32_t hz : read) {
            EXPECT_EQ(hz % c.StepHz, 0) << c.What << ": " << hz;
            EXPECT_GE(hz, c.MinHz) << c.What << ": " << hz;
            EXPECT_LE(hz, c.MaxHz + c.StepHz) << c.What << ": " << hz;
        }
        const FreqEntry* folder = w.Db.HuntFolder();
        ASSERT_NE(folder, nullptr) << c.What;
        ASSERT_NE(folder->SingleAt(145500000), nullptr) << c.What << ": at the carrier's peak";
        for (const FreqEntry* e = folder->GetFirstChild(); e; e = e->GetNext())
            EXPECT_EQ(e->GetMinFreq() % c.StepHz, 0) << c.What << ": " << e->GetName();
        Close();
    }
}

TEST_F(SearchPageTest, DontHuntNeverMakesTheFolder) {
    MainWindow& w = OpenOnSmallRange();
    SearchPageProbe s(*w.SearchSheet);
    AddStation(145050000, 63);
    s.HuntThreshold()->setValue(s.HuntThreshold()->maximum());
    EXPECT_EQ(s.HuntThresholdDisplay()->text().toStdString(), "Don't Hunt");
    s.SearchUp()->click();
    Step(30);
    EXPECT_NE(s.SearchLevels[500], 0); // the sweep passed the station
    EXPECT_EQ(w.Db.HuntFolder(), nullptr);
    EXPECT_EQ(w.Db.Root().GetFirstChild(), nullptr);
    EXPECT_EQ(w.Db.History().count(), 0);
}

TEST_F(SearchPageTest, PaintedColumnIsTheFreshestThenStrongestOfItsCells) {
    MainWindow& w = OpenOnSmallRange();
    SearchPageProbe s(*w.SearchSheet);
    s.SearchDisplay()->setFixedSize(500, 101); // two cells a column; 100 rows of bar
    QApplication::processEvents();
    std::fill_n(s.SearchLevels.begin(), 1000, 0);
    s.SearchLevels[100] = 60 | 128 << 8;
    s.SearchLevels[101] = 32 | 255 << 8; // brighter: column 50 shows level 32, full green
    s.SearchLevels[102] = 20 | 200 << 8;
    s.SearchLevels[103] = 40 | 200 << 8; // as bright, stronger: column 51 shows 40
    s.SearchCursor = 104;                // column 52, over black cells
    s.PaintSearchDisplay();
    const QImage& img = s.SearchDisplay()->Canvas();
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
    s.DrawSearchCursor(104);
    for (int y = 0; y <= 100; ++y)
        EXPECT_EQ(img.pixel(52, y), qRgb(0, 0, 0)) << y;
}
