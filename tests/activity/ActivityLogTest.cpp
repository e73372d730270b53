// The log's rows from readings: when a row starts, what it holds, and when it ends.
#include "ActivityLog.h"
#include "CaseName.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using std::chrono::seconds;
const WallClock::time_point T0 = WallClock::from_time_t(1800000000);

// A tracker whose rows are kept as they were last told, with the order they ended in.
struct Log {
    ActivityTracker Tracker;
    std::map<uint64_t, ActivityRow> Rows;
    std::vector<uint64_t> Ended;
    Log() {
        Tracker.Started = [this](const ActivityRow& r) { Rows[r.Id] = r; };
        Tracker.Changed = [this](const ActivityRow& r) { Rows[r.Id] = r; };
        Tracker.Ended = [this](const ActivityRow& r) {
            Rows[r.Id] = r;
            Ended.push_back(r.Id);
        };
        Tracker.NameOf = [](int32_t hz) { return hz == 145500000 ? "Tower" : ""; };
    }
};

// A search of five 12.5 kHz steps from 145.475 MHz, one pass per string: a digit per step is
// its level in tens of percent, '-' no reading. Passes are 10 s apart, steps 1 s. A signal at
// a pass's last step is told once the next reading comes.
void Sweep(Log& log, const std::vector<std::string>& passes) {
    for (size_t p = 0; p < passes.size(); ++p)
        for (size_t i = 0; i < passes[p].size(); ++i) {
            ActivityReading r;
            r.When = T0 + seconds(10 * p + i);
            r.FreqHz = 145475000 + int32_t(i) * 12500;
            r.StepHz = 12500;
            r.Flags = 1;
            r.Percent = passes[p][i] == '-' ? -1 : (passes[p][i] - '0') * 10;
            log.Tracker.SearchReading(r, true);
        }
}

struct SearchCase {
    const char* What;
    std::vector<std::string> Passes;
    // Per row, oldest first: frequency, start and end seconds after T0, peak, open.
    struct Row {
        int32_t FreqHz;
        int StartS, EndS, Peak;
        bool Open;
    };
    std::vector<Row> Rows;
};

class SearchRows : public testing::TestWithParam<SearchCase> {};

TEST_P(SearchRows, NeighboursAreOneSignalAndTwoQuietPassesEndIt) {
    Log log;
    Sweep(log, GetParam().Passes);
    const auto& want = GetParam().Rows;
    ASSERT_EQ(log.Rows.size(), want.size()) << GetParam().What;
    size_t k = 0;
    for (const auto& [id, row] : log.Rows) {
        SCOPED_TRACE(GetParam().What + std::string(", row ") + std::to_string(k));
        EXPECT_EQ(row.FreqHz, want[k].FreqHz);
        EXPECT_EQ(row.Start, T0 + seconds(want[k].StartS));
        EXPECT_EQ(row.End, T0 + seconds(want[k].EndS));
        EXPECT_EQ(row.PeakPercent, want[k].Peak);
        EXPECT_EQ(row.Open, want[k].Open);
        EXPECT_EQ(row.Source, ActivitySource::Search);
        ++k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Passes, SearchRows,
    testing::Values(
        SearchCase{"below the threshold", {"14441", "44444"}, {}},
        // Three neighbours over 50 %: one row at the strongest, started at the first of them.
        SearchCase{"one signal", {"15751"}, {{145500000, 1, 2, 70, true}}},
        SearchCase{"two signals apart",
                   {"61116", "1"},
                   {{145475000, 0, 0, 60, true}, {145525000, 4, 4, 60, true}}},
        // Heard again in the next pass: the same row, its peak the strongest of both.
        SearchCase{"heard again", {"11711", "11911"}, {{145500000, 2, 12, 90, true}}},
        // One quiet pass is not enough; the second ends the row as the third pass begins.
        SearchCase{"one quiet pass", {"11711", "11111", "11711"}, {{145500000, 2, 22, 70, true}}},
        SearchCase{
            "two quiet passes", {"11711", "11111", "11111", "1"}, {{145500000, 2, 30, 70, false}}},
        // A signal whose strongest step moves stays the row whose frequency it still covers.
        SearchCase{"drifting", {"11771", "11791"}, {{145500000, 2, 13, 90, true}}},
        // No reading breaks a signal in two, as a quiet step does.
        SearchCase{"no reading between",
                   {"17-71"},
                   {{145487500, 1, 1, 70, true}, {145512500, 3, 3, 70, true}}}),
    NamedBy<&SearchCase::What>{});

TEST(ScanRows, ARowEndsOnceTheChannelStaysBelowForTheHoldTime) {
    Log log;
    log.Tracker.SetRules({50, std::chrono::milliseconds(2000), 2});
    // Channel 3 at 145.5 MHz read once a second: on, off for 1 s, on, then off for good.
    const int levels[] = {80, 60, 10, 90, 10, 10, 10, 10};
    for (int s = 0; s < 8; ++s) {
        ActivityReading r{T0 + seconds(s), 145500000, 12500, 1, levels[s]};
        log.Tracker.ScanReading(r, 3);
        log.Tracker.ScanReading({T0 + seconds(s), 146000000, 12500, 1, -1}, 4); // no reading
    }
    ASSERT_EQ(log.Rows.size(), 1u);
    const ActivityRow& row = log.Rows.begin()->second;
    EXPECT_EQ(row.Name, "Tower");
    EXPECT_EQ(row.Source, ActivitySource::Scan);
    EXPECT_EQ(row.PeakPercent, 90);
    EXPECT_FALSE(row.Open);
    EXPECT_EQ(row.Start, T0);
    EXPECT_EQ(row.End, T0 + seconds(6)); // below from 4 s, for the 2 s hold at 6 s
    EXPECT_EQ(row.Duration(), seconds(6));
}

TEST(ScanRows, AnotherFrequencyOnTheChannelOrAStopEndsTheRow) {
    Log log;
    log.Tracker.ScanReading({T0, 145500000, 12500, 1, 80}, 0);
    log.Tracker.ScanReading({T0 + seconds(1), 145600000, 12500, 1, 80}, 0);
    ASSERT_EQ(log.Ended.size(), 1u);
    EXPECT_EQ(log.Rows[log.Ended[0]].FreqHz, 145500000);
    ASSERT_EQ(log.Tracker.OpenRows().size(), 1u);

    Sweep(log, {"11711"});
    log.Tracker.EndAll(ActivitySource::Scan, T0 + seconds(30));
    ASSERT_EQ(log.Ended.size(), 2u);
    EXPECT_EQ(log.Rows[log.Ended[1]].End, T0 + seconds(30));
    ASSERT_EQ(log.Tracker.OpenRows().size(), 1u); // the search's row goes on
    EXPECT_EQ(log.Tracker.OpenRows()[0].Source, ActivitySource::Search);
}

} // namespace

// The run of neighbouring steps at the threshold, step by step, as the search's hunt sees it:
// the signal under way with its strongest step so far (the first of equal ones), and the one
// a step below the threshold, a jump or a new pass ends.
TEST(SignalRun, NeighboursAreOneSignalUntilAQuietStepAJumpOrANewPass) {
    struct Span {
        int32_t LowHz = 0, HighHz = 0, PeakHz = 0; // all 0: none
        bool operator==(const Span&) const = default;
    };
    const auto spanOf = [](const SignalRun::Signal* s) {
        return s ? Span{s->LowHz, s->HighHz, s->Peak.FreqHz} : Span{};
    };
    const struct {
        int32_t FreqHz;
        int32_t Percent;
        bool Up;
        Span Current, Ended;
        bool NewPass;
    } steps[] = {
        {145000000, 60, true, {145000000, 145000000, 145000000}, {}, false},
        {145012500, 80, true, {145000000, 145012500, 145012500}, {}, false},
        {145025000, 80, true, {145000000, 145025000, 145012500}, {}, false}, // as strong: kept
        // over a locked-out step: another signal
        {145050000,
         70,
         true,
         {145050000, 145050000, 145050000},
         {145000000, 145025000, 145012500},
         false},
        {145062500, 10, true, {}, {145050000, 145050000, 145050000}, false},
        {145075000, 70, true, {145075000, 145075000, 145075000}, {}, false},
        {145000000,
         70,
         true,
         {145000000, 145000000, 145000000},
         {145075000, 145075000, 145075000},
         true},
        // the sweep turned round: a pass downwards begins at its first step up
        {145012500,
         90,
         false,
         {145012500, 145012500, 145012500},
         {145000000, 145000000, 145000000},
         true},
        {145000000, 50, false, {145000000, 145012500, 145012500}, {}, false},
    };
    SignalRun run;
    for (const auto& s : steps) {
        ActivityReading r;
        r.FreqHz = s.FreqHz;
        r.StepHz = 12500;
        r.Percent = s.Percent;
        const SignalRun::Result result = run.Take(r, s.Percent >= 50, s.Up);
        EXPECT_EQ(spanOf(run.Current()), s.Current) << s.FreqHz;
        EXPECT_EQ(spanOf(result.Ended ? &*result.Ended : nullptr), s.Ended) << s.FreqHz;
        EXPECT_EQ(result.NewPass, s.NewPass) << s.FreqHz;
    }
    const std::optional<SignalRun::Signal> last = run.Reset();
    EXPECT_EQ(spanOf(last ? &*last : nullptr), (Span{145000000, 145012500, 145012500}));
    EXPECT_EQ(run.Current(), nullptr);
}
