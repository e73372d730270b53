// The activity log: which signals the search and the scan heard, from when to when, at what
// level. Readings go in one at a time; a row starts when a signal reaches the log's threshold
// and ends once it has stayed below it long enough (two passes of the search, the hold time
// of the scan). Plain C++: the clock is whatever the caller's readings say.
#pragma once

#include "SignalRun.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum class ActivitySource { Search, Scan };

struct ActivityRow {
    uint64_t Id = 0; // unique in one log, in the order the rows started
    WallClock::time_point Start;
    WallClock::time_point End; // while Open: the latest reading at or above the threshold
    bool Open = true;
    int32_t FreqHz = 0;
    int32_t StepHz = 0;
    int32_t Flags = 0; // the receiver's flags at the reading: modulation and switches
    std::string Name;  // the database entry of exactly this frequency, if any
    int32_t PeakPercent = 0;
    ActivitySource Source = ActivitySource::Search;

    std::chrono::seconds Duration() const {
        return std::chrono::duration_cast<std::chrono::seconds>(End - Start);
    }
};

struct ActivityRules {
    int32_t ThresholdPercent = 50;
    std::chrono::milliseconds ScanHold{2000};
    int32_t SearchMissedPasses = 2; // passes in a row below the threshold that end a search row
};

class ActivityTracker {
public:
    using RowFunction = std::function<void(const ActivityRow&)>;
    RowFunction Started; // a new row, open
    RowFunction Changed; // an open row's peak or latest time changed
    RowFunction Ended;   // the row is finished; it is never told again
    // The name a row at this frequency gets.
    std::function<std::string(int32_t freqHz)> NameOf;

    void SetRules(const ActivityRules& rules) { Rules = rules; }
    const ActivityRules& GetRules() const { return Rules; }

    // A step of the search; up: the sweep runs upwards, so a lower frequency begins a pass.
    void SearchReading(const ActivityReading& reading, bool up);
    // A channel of the scan list.
    void ScanReading(const ActivityReading& reading, int32_t channel);
    // The search or the scan stopped: its open rows end at when.
    void EndAll(ActivitySource source, WallClock::time_point when);
    // The rows still open, oldest first.
    std::vector<ActivityRow> OpenRows() const;

private:
    struct SearchRow {
        ActivityRow Row;
        int32_t Missed = 0;
        bool Seen = false; // heard in the pass under way
    };
    struct ScanRow {
        ActivityRow Row;
        int32_t Channel = 0;
        bool Below = false; // the latest reading was below the threshold, since BelowSince
        WallClock::time_point BelowSince;
    };
    // A signal of this pass continues the open row whose frequency it covers, or starts one.
    void Log(const SignalRun::Signal& signal);
    void EndPass(WallClock::time_point when);
    ActivityRow NewRow(const ActivityReading& reading, ActivitySource source,
                       WallClock::time_point start);
    void Finish(ActivityRow& row, WallClock::time_point when);

    ActivityRules Rules;
    uint64_t LastId = 0;
    std::vector<SearchRow> SearchRows;
    std::vector<ScanRow> ScanRows;
    SignalRun Runs;
};
