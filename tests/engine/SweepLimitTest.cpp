// A sweep whose range reaches the receiver's top or bottom: each pass ends at the last
// frequency the receiver can tune and the next starts at the range's first with one retune,
// also when the receiver refuses a step inside the band it claims. The status is read once a
// pass, not once a turn.
#include "CaseName.h"
#include "EngineFixture.h"

#include <algorithm>

namespace {

constexpr int Passes = 3;

// The simulator claiming a wider band than it tunes: it refuses ("?") a step beyond its own.
class WideClaimSim : public ReportingSim {
public:
    using ReportingSim::ReportingSim;
    int MinFrequency() const override { return 50000; }
    int MaxFrequency() const override { return 2000000000; }
};

struct LimitCase {
    const char* Name;
    int32_t MinHz, MaxHz;
    bool Up;
    int32_t StepHz;
    int32_t FirstHz; // where a pass starts: the range's first edge on the step's grid
    bool ClaimsMore;
};

void PrintTo(const LimitCase& c, std::ostream* out) {
    *out << c.Name;
}

class SweepLimitTest : public EngineTest, public ::testing::WithParamInterface<LimitCase> {
protected:
    std::unique_ptr<ReportingSim> MakeSim(ErrorBoxFn report) override {
        if (!GetParam().ClaimsMore) return EngineTest::MakeSim(std::move(report));
        return std::make_unique<WideClaimSim>(std::move(report));
    }
};

TEST_P(SweepLimitTest, EveryPassWrapsWithOneRetune) {
    const LimitCase& c = GetParam();
    Engine.Post(Origin::Search, [&c](AR8000& r) {
        r.SetStep(c.StepHz);
        r.SetFrequency(c.FirstHz);
    });
    Settle();
    ASSERT_EQ(Engine.State().FreqHz, c.FirstHz);
    Log.Commands.clear();
    std::vector<Sample> samples;
    Engine.SweepSample = [&](const Sample& s) { samples.push_back(s); };
    Engine.StartSweep({c.MinHz, c.MaxHz, c.Up, c.FirstHz, {}, {}});
    const int perPass = (c.MaxHz - c.MinHz) / c.StepHz + 1;
    for (int i = 0; i < Passes * perPass + perPass / 2; ++i)
        Engine.StepNow();
    Settle();
    const int32_t step = c.Up ? c.StepHz : -c.StepHz;
    int wraps = 0;
    int32_t last = c.FirstHz;
    for (const Sample& s : samples) {
        const int32_t hz = s.State.FreqHz;
        ASSERT_GE(s.Level, 0) << hz;
        if (hz != last + step) {
            // Only from the pass's last frequency the receiver can tune, to the first.
            ASSERT_EQ(hz, c.FirstHz) << "after " << last;
            const int64_t beyond = int64_t{last} + step;
            ASSERT_TRUE(beyond > 1950000000 || beyond < 100000) << "wrapped early at " << last;
            ++wraps;
        }
        last = hz;
    }
    EXPECT_EQ(wraps, Passes);
    // The first turn reads the status, then each pass's retune; a refused step costs one more.
    const long reads = std::count(Log.Commands.begin(), Log.Commands.end(), "RX");
    EXPECT_LE(reads, (c.ClaimsMore ? 2 : 1) * wraps + 1) << "status reads in " << samples.size();
    EXPECT_EQ(Log.Refused, c.ClaimsMore ? wraps : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, SweepLimitTest,
    ::testing::Values(
        LimitCase{"Top1949To1950", 1949000000, 1950000000, true, 12500, 1949000000, false},
        LimitCase{"Bottom100kTo1M", 100000, 1000000, false, 12500, 1000000, false},
        LimitCase{"WholeBandUp", 100000, 1950000000, true, 999950, 999950, false},
        LimitCase{"WholeBandDown", 100000, 1950000000, false, 999950, 1949902500, false},
        LimitCase{"RefusedPastTheTop", 1949000000, 1950000000, true, 12500, 1949000000, true},
        LimitCase{"RefusedBelowTheBottom", 100000, 1000000, false, 12500, 1000000, true}),
    NamedBy<&LimitCase::Name>{});

} // namespace
