#include "SimLink.h"

#include <cstring>

SimAR8000::SimAR8000(const char* lineEnd, uint64_t seed) : SimAR8000(lineEnd, OwnClock, seed) {}

// The model answers with the line end the client expects: CR alone to a CR client.
SimAR8000::SimAR8000(const char* lineEnd, const SimClock& clock, uint64_t seed)
    : AR8000(lineEnd), Sim(clock, seed) {
    Sim.SetCrOnly(std::strcmp(lineEnd, "\r") == 0);
}

char SimAR8000::ReadChar() {
    char c = 0;
    return Sim.ReadByte(c) ? c : 0;
}

bool SimAR8000::WriteChar(char c) {
    if (Sim.IsHungUp()) return false;
    Sim.Input(c);
    return true;
}
