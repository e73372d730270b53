// The Search page: the sweep, the cells and their fading, the range rules, the mouse and the
// zoom buttons, hunting into the tree, and the painted display.
#include "SearchScanFixture.h"

#include "SearchPageProbe.h"

#include "AboutPage.h"
#include "FreqText.h"
#include "FreqTreeModel.h"
#include "FreqsPageProbe.h"
#include "SearchDisplay.h"
#include "UpDownPair.h"

#include <QToolButton>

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

// The middle button tunes the Tune page to the frequency under the mouse, on the grid.
TEST_F(SearchPageTest, TheMiddleButtonTunesToTheFrequencyUnderIt) {
    MainWindow& w = OpenStill();
    SearchPageProbe s(*w.SearchSheet);
    ClickTab(w.SearchSheet);
    ASSERT_TRUE(s.Page.SetSearchRange(144000000, 146000000));
    s.SearchDisplay()->setFixedSize(800, 200);
    QApplication::processEvents();
    QTest::mouseClick(s.SearchDisplay(), Qt::MiddleButton, {}, QPoint(203, 10)); // 144.5075 MHz
    Settle();
    EXPECT_EQ(w.Current, w.TuneSheet);
    EXPECT_EQ(w.PageControl->currentWidget(), w.TuneSheet);
    EXPECT_EQ(Sim->GetFrequency(), 144512500);
    EXPECT_EQ(w.TuneSheet->Settings().FreqHz, 144512500);
}

TEST_F(SearchPageTest, MouseAndZoomRanges) {
    using Act = std::function<void(SearchPageProbe&)>;
    auto click = [](Qt::MouseButton b) {
        return [b](SearchPageProbe& s) {
            QTest::mouseClick(s.SearchDisplay(), b, {}, QPoint(200, 10));
        };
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
        {"left: two thirds round the click", 144000000, 146000000, click(Qt::LeftButton), 143825000,
         145162500},
        {"right: re-centred", 144000000, 146000000, click(Qt::RightButton), 143500000, 145500000},
        {"middle: the range stays", 144000000, 146000000, click(Qt::MiddleButton), 144000000,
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

TEST_F(SearchPageTest, HuntingLogsEachFrequencyOnceIntoOneFolderPerRun) {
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
        AddStation(145075000, 40); // heard from the middle up, before the first wrap
        AddStation(145087500, 40);
        s.SearchUp()->click();
        Step(2);
        ASSERT_EQ(s.SearchFreq, 145075000) << b.What;
        FreqEntry* folder = w.Db.HuntFolder();
        ASSERT_NE(folder, nullptr) << b.What;
        b.Do(w);
        const int after = w.Db.History().count();
        for (int i = 0; i < 10 && s.SearchFreq != 145087500; ++i)
            Step(); // to the next hit, in the same pass
        EXPECT_EQ(w.Db.History().count(), after + 1) << b.What;
        EXPECT_EQ(w.Db.HuntFolder(), folder) << b.What;
        EXPECT_EQ(PictureShown(folder), PictureSearch) << b.What;
        EXPECT_EQ(HuntRows(), (Hits{Hit(145075000, 64), Hit(145087500, 64)})) << b.What;
        w.Db.History().undo();
        EXPECT_EQ(HuntRows(), Hits{Hit(145075000, 64)}) << b.What << ": the later hit only";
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
