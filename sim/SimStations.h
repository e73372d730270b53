// The simulated band: stations with a level that depends on the tuned frequency and the time,
// over a low random noise floor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int SimMaxLevel = 63;
constexpr int NoiseFloorMax = 3;     // noise reads 0..3 away from any station
constexpr int64_t NoiseSlotMs = 250; // the noise changes this often
constexpr int AttenuatorDrop = 12;   // levels the attenuator takes off (about 20 dB)
constexpr int WfmWidthHz = 150000;   // a broadcast carrier still shows this far off
constexpr int NfmWidthHz = 10000;
constexpr int AmWidthHz = 8000;

struct SimStation {
    int FreqHz = 0;
    int Modulation = 0;   // as the receiver numbers it: 0 WFM, 1 NFM, 2 AM
    int PeakLevel = 0;    // level at the centre while keyed
    int WidthHz = 0;      // the level falls to nothing this far from the centre
    int64_t PeriodMs = 0; // 0: on the air all the time
    int64_t OnMs = 0;     // keyed for this long at the start of each period
    int64_t PhaseMs = 0;  // shifts the cycle so stations do not key up together
    std::string Name;
};

// FM broadcast carriers, AM airband, 2 m NFM repeaters, a marine channel; the frequencies of
// the well-known channels are fixed, the rest and all levels and cycles come from the random seed.
std::vector<SimStation> MakeStations(uint64_t seed);

bool IsKeyed(const SimStation& station, int64_t nowMs);
// 0..PeakLevel: what this station alone gives at freqHz.
int StationLevel(const SimStation& station, int freqHz, int64_t nowMs);
// 0..NoiseFloorMax, the same for the same seed, frequency and time slot.
int NoiseLevel(uint64_t seed, int freqHz, int64_t nowMs);
// 0..SimMaxLevel: the strongest station or the noise, less the attenuator.
int LevelAt(const std::vector<SimStation>& stations, uint64_t seed, int freqHz, int64_t nowMs,
            bool attenuator);
