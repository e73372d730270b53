// A lean sweep, which knows where the receiver is from its acknowledgements instead of reading
// the status each step, still plots and hunts every level at the frequency the receiver was
// on when the level was read: a planted carrier on one exact frequency is logged there and
// never one step off, at the range's edges across the wrap, both ways, and through faults.
#include "CaseName.h"
#include "SearchScanFixture.h"

#include "SearchPageProbe.h"

#include <QScrollBar>

#include <utility>

namespace {

constexpr int32_t LowHz = 145000000;
constexpr int32_t HighHz = 145250000;
constexpr int32_t StepHz = 12500;
constexpr int Passes = 3;
constexpr int StepsPerPass = (HighHz - LowHz) / StepHz + 2; // the edges, and one step beyond

enum class Fault { None, CutAnswers, Silence };

struct Planted {
    const char* Name;
    int32_t StationHz;
    bool Up;
    Fault Faults;
};

void PrintTo(const Planted& p, std::ostream* out) {
    *out << p.Name;
}

class SweepAccuracyTest : public SearchScanTest, public ::testing::WithParamInterface<Planted> {};

TEST_P(SweepAccuracyTest, APlantedCarrierIsLoggedAtItsOwnFrequency) {
    const Planted& p = GetParam();
    MainWindow& w = OpenStill();
    SearchPageProbe s(*w.SearchSheet);
    ASSERT_TRUE(s.Page.SetSearchRange(LowHz, HighHz));
    AddStation(p.StationHz, 60, StepHz / 4); // heard on its own frequency only
    s.HuntThreshold()->setValue(40);
    // The frequency the simulated receiver is really on at each level reading, beside where
    // the window plotted that reading.
    std::vector<int32_t> truth;
    Sim->Model().SetObserver([&](std::string_view command, const auto&) {
        if (command == "LM") truth.push_back(Sim->Model().State().Tuning.FreqHz);
    });
    std::vector<std::pair<int32_t, int32_t>> plotted; // frequency, level
    auto& next = w.Engine().SweepSample;
    next = [&plotted, next](const Sample& sample) {
        plotted.emplace_back(sample.State.FreqHz, sample.Level);
        next(sample);
    };
    ClickTab(w.SearchSheet);
    p.Up ? s.SearchUp()->click() : s.SearchDown()->click();
    Settle(); // the Search settings given to the receiver before the faults start
    for (int i = 0; i < Passes * StepsPerPass; ++i) {
        // Faults over a stretch of the first pass; the passes after it must hear the carrier.
        const bool faulty = i >= 3 && i < 3 + StepsPerPass / 2;
        if (p.Faults == Fault::CutAnswers) Sim->Model().Faults().CutRate = faulty ? 0.5 : 0;
        if (p.Faults == Fault::Silence) Sim->Model().SetSilent(faulty && i % 2 == 0);
        Step();
    }
    Sim->Model().SetObserver({});

    ASSERT_EQ(plotted.size(), truth.size());
    for (size_t i = 0; i < plotted.size(); ++i)
        EXPECT_EQ(plotted[i].first, truth[i]) << "level " << i << " plotted off its frequency";
    const FreqEntry* folder = w.Db.HuntFolder();
    ASSERT_NE(folder, nullptr) << "the carrier was never logged";
    for (const FreqEntry* e = folder->GetFirstChild(); e; e = e->GetNext())
        EXPECT_EQ(e->GetMinFreq(), p.StationHz) << e->GetName();
    // The lean step: far fewer status reads than steps.
    if (p.Faults == Fault::None) {
        EXPECT_LE(Commands("RX").size(), size_t(Passes * 2 + 2));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Carriers, SweepAccuracyTest,
    ::testing::Values(Planted{"Middle", 145137500, true, Fault::None},
                      Planted{"LowEdgeUp", LowHz, true, Fault::None},
                      Planted{"HighEdgeUp", HighHz, true, Fault::None},
                      Planted{"LowEdgeDown", LowHz, false, Fault::None},
                      Planted{"HighEdgeDown", HighHz, false, Fault::None},
                      Planted{"CutAnswers", 145062500, true, Fault::CutAnswers},
                      Planted{"Silence", 145062500, true, Fault::Silence},
                      Planted{"SilenceDown", 145062500, false, Fault::Silence}),
    NamedBy<&Planted::Name>{});

} // namespace
