#include "SimStations.h"

#include "SimMemory.h"
#include "SimRandom.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int BroadcastCount = 10;
constexpr int BroadcastLowHz = 87600000;
constexpr int BroadcastHighHz = 107900000;
constexpr int BroadcastGridHz = 100000;
constexpr int BroadcastSpacingHz = 400000; // keeps carriers apart as a real band plan does
constexpr int AirbandExtraCount = 4;
constexpr int AirbandLowHz = 118000000;
constexpr int AirbandHighHz = 136975000;
constexpr int AirbandGridHz = 25000;

// How strong a kind of station comes in and how it keys up: ranges the random seed picks from.
struct Cycle {
    int PeakLow, PeakHigh;
    int64_t PeriodLowMs, PeriodHighMs;
    int OnPercentLow, OnPercentHigh;
};

constexpr int BroadcastPeakLow = 40;
constexpr Cycle AirbandCycle = {25, 50, 12000, 30000, 15, 40}; // short calls, long pauses
constexpr Cycle RepeaterCycle = {30, 55, 4000, 9000, 40, 70};  // key up, drop, again
constexpr Cycle MarineCycle = {35, 55, 15000, 25000, 20, 30};

struct Fixed {
    int FreqHz;
    const char* Name;
};

constexpr Fixed AirbandFixed[] = {
    {118700000, "Tower"}, {121500000, "Guard"}, {124350000, "Approach"}, {128600000, "Volmet"}};
constexpr Fixed RepeaterFixed[] = {{145500000, "Calling"},
                                   {145600000, "R0"},
                                   {145625000, "R1"},
                                   {145650000, "R2"},
                                   {145675000, "R3"}};
constexpr Fixed MarineChannel = {156800000, "Marine 16"};

SimStation Broadcast(SimRandom& rnd, int freqHz) {
    SimStation s;
    s.FreqHz = freqHz;
    s.Modulation = ModWfm;
    s.WidthHz = WfmWidthHz;
    s.PeakLevel = static_cast<int>(rnd.Range(BroadcastPeakLow, SimMaxLevel));
    s.Name = "FM broadcast";
    return s;
}

// A station that keys up for a part of each cycle.
SimStation Keyed(SimRandom& rnd, int freqHz, int modulation, int widthHz, const char* name,
                 const Cycle& cycle) {
    SimStation s;
    s.FreqHz = freqHz;
    s.Modulation = modulation;
    s.WidthHz = widthHz;
    s.PeakLevel = static_cast<int>(rnd.Range(cycle.PeakLow, cycle.PeakHigh));
    s.PeriodMs = rnd.Range(cycle.PeriodLowMs, cycle.PeriodHighMs);
    s.OnMs = s.PeriodMs * rnd.Range(cycle.OnPercentLow, cycle.OnPercentHigh) / 100;
    s.PhaseMs = rnd.Range(0, s.PeriodMs - 1);
    s.Name = name;
    return s;
}

bool TooClose(const std::vector<SimStation>& stations, int freqHz, int spacingHz) {
    return std::any_of(stations.begin(), stations.end(), [&](const SimStation& s) {
        return std::abs(s.FreqHz - freqHz) < spacingHz;
    });
}

int OnGrid(SimRandom& rnd, int lowHz, int highHz, int gridHz) {
    return lowHz + gridHz * static_cast<int>(rnd.Range(0, (highHz - lowHz) / gridHz));
}

void AddBroadcast(std::vector<SimStation>& out, SimRandom& rnd) {
    std::vector<SimStation> band;
    while (static_cast<int>(band.size()) < BroadcastCount) {
        int f = OnGrid(rnd, BroadcastLowHz, BroadcastHighHz, BroadcastGridHz);
        if (!TooClose(band, f, BroadcastSpacingHz)) band.push_back(Broadcast(rnd, f));
    }
    out.insert(out.end(), band.begin(), band.end());
}

void AddAirband(std::vector<SimStation>& out, SimRandom& rnd) {
    for (const Fixed& f : AirbandFixed)
        out.push_back(Keyed(rnd, f.FreqHz, ModAm, AmWidthHz, f.Name, AirbandCycle));
    for (int added = 0; added < AirbandExtraCount;) {
        int f = OnGrid(rnd, AirbandLowHz, AirbandHighHz, AirbandGridHz);
        if (TooClose(out, f, AirbandGridHz)) continue;
        out.push_back(Keyed(rnd, f, ModAm, AmWidthHz, "Airband", AirbandCycle));
        ++added;
    }
}

} // namespace

std::vector<SimStation> MakeStations(uint64_t seed) {
    SimRandom rnd(seed);
    std::vector<SimStation> out;
    AddBroadcast(out, rnd);
    AddAirband(out, rnd);
    for (const Fixed& f : RepeaterFixed)
        out.push_back(Keyed(rnd, f.FreqHz, ModNfm, NfmWidthHz, f.Name, RepeaterCycle));
    out.push_back(
        Keyed(rnd, MarineChannel.FreqHz, ModNfm, NfmWidthHz, MarineChannel.Name, MarineCycle));
    return out;
}

bool IsKeyed(const SimStation& station, int64_t nowMs) {
    if (station.PeriodMs <= 0) return true;
    int64_t at = (nowMs + station.PhaseMs) % station.PeriodMs;
    if (at < 0) at += station.PeriodMs;
    return at < station.OnMs;
}

int StationLevel(const SimStation& station, int freqHz, int64_t nowMs) {
    int64_t off = std::abs(static_cast<int64_t>(freqHz) - station.FreqHz);
    if (station.WidthHz <= 0 || off >= station.WidthHz || !IsKeyed(station, nowMs)) return 0;
    return static_cast<int>(station.PeakLevel * (station.WidthHz - off) / station.WidthHz);
}

int NoiseLevel(uint64_t seed, int freqHz, int64_t nowMs) {
    uint64_t slot = static_cast<uint64_t>(nowMs / NoiseSlotMs);
    uint64_t h = SimMix(seed ^ SimMix(static_cast<uint64_t>(freqHz)) ^ SimMix(slot + 1) * 3);
    return static_cast<int>(h % (NoiseFloorMax + 1));
}

int LevelAt(const std::vector<SimStation>& stations, uint64_t seed, int freqHz, int64_t nowMs,
            bool attenuator) {
    int level = NoiseLevel(seed, freqHz, nowMs);
    for (const SimStation& s : stations)
        level = std::max(level, StationLevel(s, freqHz, nowMs));
    if (attenuator) level = std::max(0, level - AttenuatorDrop);
    return std::min(level, SimMaxLevel);
}
