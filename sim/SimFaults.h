// Faults of a bad cable or a confused receiver, injected into what the simulator answers.
#pragma once

#include "SimRandom.h"

#include <cstdint>
#include <string>
#include <string_view>

constexpr int NoFault = -1;               // a command count that never comes
constexpr int OverlongLineLength = 300;   // longer than any answer buffer of the program
constexpr int64_t DefaultHangupMs = 2000; // how long the line stays down after a hang-up
constexpr int64_t HangupForever = -1;

struct SimFaults {
    int SilentAfter = NoFault; // commands answered before the receiver falls silent
    int SilentFor = NoFault;   // commands left unanswered then; NoFault: for ever
    double DropRate = 0;       // share of answer bytes lost
    double GarbageRate = 0;    // chance per answer byte that a random byte comes first
    double NulRate = 0;        // chance per answer byte that a NUL byte comes first
    double CutRate = 0;        // chance that an answer line stops short, without its line end
    double OverlongRate = 0;   // chance that an answer line is padded to OverlongLineLength
    int HangupAfter = NoFault; // commands answered before the line hangs up (once)
    int64_t HangupMs = DefaultHangupMs; // HangupForever: it never comes back
};

class FaultInjector {
public:
    explicit FaultInjector(uint64_t seed) : Rnd(seed) {}

    SimFaults Config;

    // Counts one command; false when its answer must be swallowed.
    bool CommandArrived();
    // True once, after the command the hang-up follows; the caller starts the hang-up then.
    bool HangupDue();
    // One answer line as it goes out: line faults, its line end, then byte faults.
    std::string Shape(std::string_view line, std::string_view lineEnd);
    int CommandCount() const { return Count; }

private:
    SimRandom Rnd;
    int Count = 0;
    bool HangupDone = false;
};
