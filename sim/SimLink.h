// The simulated receiver in-process: an AR8000 whose byte link is the model itself, with no
// terminal and no waiting (a read with nothing pending returns 0 at once).
#pragma once

#include "AR8000.h"
#include "SimReceiver.h"

class SimAR8000 : public AR8000 {
public:
    // Its own hand-moved clock: levels change only when the test advances Time().
    explicit SimAR8000(const char* lineEnd = "\r\n", uint64_t seed = DefaultSimSeed);
    // Any other clock, which must outlive this object.
    SimAR8000(const char* lineEnd, const SimClock& clock, uint64_t seed = DefaultSimSeed);

    char ReadChar() override;
    bool WriteChar(char c) override;

    SimReceiver& Model() { return Sim; }
    ManualClock& Time() { return OwnClock; }

private:
    ManualClock OwnClock;
    SimReceiver Sim;
};
