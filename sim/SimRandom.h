// A small seeded generator with the same sequence on every platform (the standard
// distributions are not portable), and a stateless mix for values that must not depend on
// how often they were asked for.
#pragma once

#include <cstdint>

inline uint64_t SimMix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

class SimRandom {
public:
    explicit SimRandom(uint64_t seed) : State(seed) {}

    uint64_t Next() {
        State += 0x9E3779B97F4A7C15ull;
        return SimMix(State);
    }
    // lo..hi, both included.
    int64_t Range(int64_t lo, int64_t hi) {
        return lo + static_cast<int64_t>(Next() % static_cast<uint64_t>(hi - lo + 1));
    }
    // True with the given probability (0..1).
    bool Chance(double p) {
        if (p <= 0) return false;
        return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0) < p;
    }

private:
    uint64_t State;
};
