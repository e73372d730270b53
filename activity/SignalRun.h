// Neighbouring steps of a sweep at or above a threshold, in one pass: one signal, at its
// strongest step. The steps go in one at a time, in the sweep's order; a step below the
// threshold, a jump (over a locked-out stretch, to another range) and the start of a new pass
// end the signal under way. The activity log and the search's hunt both see signals so.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

using WallClock = std::chrono::system_clock;

// One reading of the search or the scan; Percent -1: nothing was read.
struct ActivityReading {
    WallClock::time_point When;
    int32_t FreqHz = 0;
    int32_t StepHz = 0;
    int32_t Flags = 0;
    int32_t Percent = -1;
};

class SignalRun {
public:
    struct Signal {
        int32_t LowHz = 0, HighHz = 0; // the steps it covers
        ActivityReading Peak;          // the strongest of them, the first of equal ones
        WallClock::time_point Start;   // when its first step was read
    };
    struct Result {
        std::optional<Signal> Ended; // the signal this step ended
        bool NewPass = false;        // this step began a new pass
    };

    // A step of the sweep; above: it reaches the threshold; up: the sweep runs upwards, so a
    // lower frequency begins a pass.
    Result Take(const ActivityReading& reading, bool above, bool up);
    // The signal under way, this step's included; null when the latest step was below.
    const Signal* Current() const { return Run ? &*Run : nullptr; }
    // Ends the signal under way and forgets where the sweep was (it stopped, or starts anew).
    std::optional<Signal> Reset();

private:
    std::optional<Signal> Run;
    std::optional<int32_t> LastHz;
};
