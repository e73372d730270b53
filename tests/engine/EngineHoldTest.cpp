// Locked-out frequencies and channels, and holding on a signal: what the sweep and the scan
// skip without a word to the receiver, and how long they stay on a signal.
#include "CaseName.h"
#include "EngineFixture.h"

#include <atomic>
#include <chrono>

namespace {

using std::chrono::milliseconds;

// One call of NextSweepFreq. Next is empty when the skipped ranges leave the sweep nowhere to go,
// and the wide default Band lets the plan's own edges decide unless a case narrows it.
struct NextCase {
    const char* What;
    int32_t FromHz;
    bool Up;
    std::vector<SkippedRange> Skipped;
    std::optional<int32_t> Next;
    ReceiverLimits Band{100000, 1950000000};
};

class NextSweepFreqTest : public testing::TestWithParam<NextCase> {};

TEST_P(NextSweepFreqTest, StepsOverSkippedStretchesAndWrapsAtTheEdge) {
    const NextCase& c = GetParam();
    SweepPlan plan;
    plan.MinHz = 145000000;
    plan.MaxHz = 145100000;
    plan.Up = c.Up;
    plan.FromHz = c.FromHz;
    plan.Skipped = c.Skipped;
    EXPECT_EQ(NextSweepFreq(plan, 12500, c.Band), c.Next) << c.What;
}

// A step may land one past the plan's edge, so 145100000 goes to 145112500 and only the turn after
// that wraps, unless Band forbids the extra step. Skipped ranges count with both ends, and a
// landing is tested again after each jump: from 145050000 the first range takes out 145062500, the
// second 145075000, which leaves 145087500.
INSTANTIATE_TEST_SUITE_P(
    Plans, NextSweepFreqTest,
    testing::Values(
        NextCase{"a plain step", 145050000, true, {}, 145062500},
        NextCase{"a plain step past the edge", 145100000, true, {}, 145112500},
        NextCase{"beyond the top: the bottom", 145112500, true, {}, 145000000},
        NextCase{"beyond the bottom: the top", 144987500, false, {}, 145100000},
        NextCase{"off the grid: the next step of it up", 145056000, true, {}, 145062500},
        NextCase{"off the grid: the next step of it down", 145056000, false, {}, 145050000},
        NextCase{"a step past the receiver's top: the bottom at once",
                 145100000,
                 true,
                 {},
                 145000000,
                 {100000, 145100000}},
        NextCase{"a step below the receiver's bottom: the top at once",
                 145000000,
                 false,
                 {},
                 145100000,
                 {145000000, 1950000000}},
        NextCase{"over one", 145050000, true, {{145062500, 145062500}}, 145075000},
        NextCase{"over a range off the grid", 145050000, true, {{145060000, 145080000}}, 145087500},
        NextCase{"over two that touch",
                 145050000,
                 true,
                 {{145062500, 145062500}, {145070000, 145075000}},
                 145087500},
        NextCase{"down over one", 145050000, false, {{145030000, 145037500}}, 145025000},
        NextCase{
            "over the top edge: the bottom", 145075000, true, {{145087500, 145200000}}, 145000000},
        NextCase{"the bottom too: after it",
                 145075000,
                 true,
                 {{145087500, 145200000}, {144000000, 145000000}},
                 145012500},
        NextCase{"everything", 145050000, true, {{140000000, 150000000}}, std::nullopt}),
    NamedBy<&NextCase::What>{});

class EngineHoldTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The base set-up has to open the engine first. From here time moves only when a test adds
        // to NowMs, so hold delays are exact and no test waits for real seconds.
        Engine.SetClock(
            [this] { return std::chrono::steady_clock::time_point(milliseconds(NowMs.load())); });
        Engine.SweepSample = [this](const Sample& s) { Samples.push_back(s); };
        Engine.ScanSample = [this](const Sample& s) { Samples.push_back(s); };
        Settle();
    }
    void AddStation(int32_t freqHz, int level) {
        SimStation s;
        s.FreqHz = freqHz;
        s.Modulation = 1;
        s.PeakLevel = level;
        s.WidthHz = 5000;
        Sim->Model().Stations().push_back(s);
    }
    // One turn, a second of the fake clock later.
    void Turn() {
        // The clock moves before the step so that the turn sees the new time. Settling afterwards
        // means the turn's sample is already in Samples when this returns.
        NowMs += 1000;
        Engine.StepNow();
        Settle();
    }
    // Looks through everything logged since the set-up for a direct tuning. The command carries
    // ten digits, so 145000000 gets one leading zero; this fits frequencies of nine or ten digits.
    bool SentFor(int32_t freqHz) const {
        const std::string rf =
            "RF" + std::string(freqHz < 1000000000 ? "0" : "") + std::to_string(freqHz);
        return std::find(Log.Commands.begin(), Log.Commands.end(), rf) != Log.Commands.end();
    }

    // Atomic because the test advances it while the engine, which works on its own thread, may ask
    // the clock.
    std::atomic<int64_t> NowMs{1000000};
    std::vector<Sample> Samples;
};

TEST_F(EngineHoldTest, TheSweepNeverTunesASkippedFrequency) {
    Engine.Post(Origin::Search, [](AR8000& r) {
        r.SetStep(12500);
        r.SetFrequency(145000000);
    });
    // The receiver already stands on the plan's starting frequency, so the first turn steps off it
    // and the first sample is 145012500.
    SweepPlan plan{145000000, 145100000, true, 145000000, {{145025000, 145050000}}, {}};
    Engine.StartSweep(plan);
    for (int i = 0; i < 20; ++i)
        Turn();
    ASSERT_EQ(Samples.size(), 20u);
    std::vector<int32_t> seen;
    for (const Sample& s : Samples)
        seen.push_back(s.State.FreqHz);
    // A pass ends one step beyond the top, as the receiver's own step command goes.
    const std::vector<int32_t> pass{145000000, 145012500, 145062500, 145075000,
                                    145087500, 145100000, 145112500};
    // Twenty turns make a first pass of six samples, without the bottom, and two full passes of
    // seven.
    std::vector<int32_t> want(pass.begin() + 1, pass.end());
    want.insert(want.end(), pass.begin(), pass.end());
    want.insert(want.end(), pass.begin(), pass.end());
    EXPECT_EQ(seen, want);
    for (int32_t hz : {145025000, 145037500, 145050000})
        EXPECT_FALSE(SentFor(hz)) << hz;
}

TEST_F(EngineHoldTest, ASkippedChannelGetsNoReadingAndNoCommand) {
    ScanPlan plan;
    // The fourth field marks the channel as skipped. It still uses up its turn: six turns give
    // channels 1, 2, 0, 1, 2, 0, and both samples of channel 1 carry a negative level.
    plan.Channels = {{145000000, 12500, 1}, {146000000, 12500, 1, true}, {147000000, 12500, 1}};
    Engine.StartScan(plan);
    for (int i = 0; i < 6; ++i)
        Turn();
    ASSERT_EQ(Samples.size(), 6u);
    for (const Sample& s : Samples) {
        SCOPED_TRACE(s.Channel);
        EXPECT_EQ(s.Level < 0, s.Channel == 1);
    }
    EXPECT_FALSE(SentFor(146000000));
    // Shows that the scan did tune by such commands, so the absence checked above means something.
    EXPECT_TRUE(SentFor(147000000));
}

// The scan stays on channel 1 while its station is on and for the resume delay after it; the
// user's Resume moves on at once.
TEST_F(EngineHoldTest, TheScanHoldsWhileTheSignalLastsAndTheDelayAfter) {
    AddStation(146000000, 40);
    ScanPlan plan;
    plan.Channels = {{145000000, 12500, 1}, {146000000, 12500, 1}, {147000000, 12500, 1}};
    // The station's level of 40 is above the 30 that holds the scan. With turns a second apart, a
    // delay of 2.5 s runs out on the third weak turn.
    plan.Hold = {30, milliseconds(2500)};
    Engine.StartScan(plan);
    const auto channels = [&] {
        std::string out;
        for (const Sample& s : Samples)
            out += char('0' + s.Channel) + std::string(s.Holding ? "h" : "") + " ";
        // Cleared so that each call lists only the turns since the one before.
        Samples.clear();
        return out;
    };
    for (int i = 0; i < 4; ++i)
        Turn();
    EXPECT_EQ(channels(), "1h 1h 1h 1h ");
    Sim->Model().Stations().front().PeakLevel = 0; // the station drops at once
    for (int i = 0; i < 5; ++i)
        Turn();
    // Below from the turn after the last strong one: held 1 s, 2 s, released at 3 s.
    EXPECT_EQ(channels(), "1h 1h 1 2 0 ");
    Sim->Model().Stations().front().PeakLevel = 40;
    Turn();
    Turn();
    // The station is still strong here, so only the request can explain the move to channel 2.
    Engine.Resume();
    Turn();
    EXPECT_EQ(channels(), "1h 1h 2 ");
}

TEST_F(EngineHoldTest, TheSweepHoldsOnAHitWithoutStepping) {
    Engine.Post(Origin::Search, [](AR8000& r) {
        r.SetStep(12500);
        r.SetFrequency(145000000);
    });
    AddStation(145025000, 50);
    // With no resume delay the first weak turn already ends the hold.
    SweepPlan plan{145000000, 145100000, true, 145000000, {}, {30, milliseconds(0)}};
    Engine.StartSweep(plan);
    for (int i = 0; i < 4; ++i)
        Turn();
    Sim->Model().Stations().front().PeakLevel = 0;
    Turn();
    Turn();
    // Each entry is the kHz part below 1 MHz, cut to whole kHz: 145012500 gives 12 and 145037500
    // gives 37. The fifth entry, 25 without the mark, is the turn that finds the station gone, and
    // the step to 37 follows it.
    std::string seen;
    for (const Sample& s : Samples)
        seen += std::to_string(s.State.FreqHz / 1000 % 1000) + (s.Holding ? "h " : " ");
    EXPECT_EQ(seen, "12 25h 25h 25h 25 37 ");
}

} // namespace
