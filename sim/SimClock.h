// Where the simulated receiver gets its time from: the program uses the steady clock, tests a
// clock they move by hand, so levels and time-outs are the same on every run.
#pragma once

#include <chrono>
#include <cstdint>

class SimClock {
public:
    virtual ~SimClock() = default;
    // Milliseconds since an arbitrary fixed start; never goes backwards.
    virtual int64_t NowMs() const = 0;
};

class SteadyClock : public SimClock {
public:
    int64_t NowMs() const override {
        auto since = std::chrono::steady_clock::now() - Start;
        return std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    }

private:
    std::chrono::steady_clock::time_point Start = std::chrono::steady_clock::now();
};

class ManualClock : public SimClock {
public:
    int64_t NowMs() const override { return Ms; }
    void Set(int64_t ms) { Ms = ms; }
    void Advance(int64_t ms) { Ms += ms; }

private:
    int64_t Ms = 0;
};
