// The status, mute and level answers read by the widths of their fields: what each mode's
// status says, the damaged answers refused, and every answer the simulator's line faults make
// either refused or read as the clean one.
#include "StatusAnswer.h"
#include "SimReceiver.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

auto Values(const StatusAnswer& s) {
    return std::tuple(s.Mode, s.FreqHz, s.StepHz, s.Modulation, s.Auto, s.Attn);
}

struct ReadCase {
    const char* Answer;
    StatusAnswer Want;
};

TEST(StatusAnswer, EachModesStatusIsRead) {
    const ReadCase cases[] = {
        {"DD RF0145500000 ST012500 AU0 MD1 AT0", {0, 145500000, 12500, 1, 0, 0}},
        {"VF VA0118100000 ST025000 AU1 MD2 AT1", {1, 118100000, 25000, 2, 1, 1}},
        {"VF VB1950000000 ST999950 AU0 MD5 AT0", {1, 1950000000, 999950, 5, 0, 0}},
        {"MR MXA03 MP0 RF0145500000 ST012500 AU0 MD1 AT0 TMRepeat1",
         {2, 145500000, 12500, 1, 0, 0}},
        {"MS MXj49 --- RF0000100000 ST000050 AU0 MD0 AT0", {3, 100000, 50, 0, 0, 0}},
        {"SM MXB00 MP1 RF0145500000 ST012500 AU0 MD1 AT0 TMa b  c", {4, 145500000, 12500, 1, 0, 0}},
        {"SS RF0118000000 ST025000 AU0 MD2 AT0 TTAirband", {5, 118000000, 25000, 2, 0, 0}},
        // A name may hold what looks like damage: it is not read.
        {"SS RF0118000000 ST025000 AU0 MD2 AT0 TTRF01 #", {5, 118000000, 25000, 2, 0, 0}},
        {"DD ST012500 MD1 AT0 AU0 RF0145500000", {0, 145500000, 12500, 1, 0, 0}},
        {"DD  RF0145500000  ST012500 AU0 MD1 AT0 ", {0, 145500000, 12500, 1, 0, 0}},
        // A field this program does not read, and switches of values it does not know.
        {"DD RF0145500000 ST012500 AU7 MD9 AT0 XY12ab", {0, 145500000, 12500, -1, -1, 0}},
    };
    for (const ReadCase& c : cases) {
        const std::optional<StatusAnswer> s = ParseStatusAnswer(c.Answer);
        ASSERT_TRUE(s.has_value()) << c.Answer;
        EXPECT_EQ(Values(*s), Values(c.Want)) << c.Answer;
    }
}

TEST(StatusAnswer, ADamagedStatusIsRefused) {
    const char* damaged[] = {
        "DD RF014550000 ST012500 AU0 MD1 AT0",   // a digit lost: 14.55 MHz
        "DD RF01455000000 ST012500 AU0 MD1 AT0", // a digit added
        "DD RF0145500000 ST01250 AU0 MD1 AT0",   // a 1.25 kHz step
        "DD RF0145500000 ST0125000 AU0 MD1 AT0",
        "DD RF01455X0000 ST012500 AU0 MD1 AT0",
        "DD RF0145\x93"
        "500000 ST012500 AU0 MD1 AT0",
        "DD RF0145 500000 ST012500 AU0 MD1 AT0", // a blank added inside
        "DD RF0145500000ST012500 AU0 MD1 AT0",   // the blank between two fields lost
        "DD RF0145500000 ST012500 AU0 MD AT0",
        "DD RF0145500000 ST012500 AU0 MD12 AT0",
        "DD RF0145500000 ST012500 AU0 MD1 AT",
        "DD RF0145500000 ST012500 U0 MD1 AT0", // a tag's letter lost
        "DD RF0145500000 ST012500 A~U0 MD1 AT0",
        "DD RF0145500000 ST012500 AxU0 MD1 AT0",
        "DD RF0145500000 ST012500 MD1 AT0", // a whole field lost
        "DD RF0145500000 AU0 MD1 AT0",
        "DD ST012500 AU0 MD1 AT0",
        "DD RF0145500000 ST012500 AU0 MD1 ATT0", // a stray name tag hides the last field
        "DD RF0145500000 ST012500 AU0 TMD1 AT0",
        "DD RF9999999999 ST012500 AU0 MD1 AT0",     // beyond 32 bits
        "DD RF0145500000 ST012500 AU0 MD1 AT0 MD3", // a field twice
        "VF VA0145500000 VB0118000000 ST012500 AU0 MD1 AT0",
        "DD VF VA0145500000 ST012500 AU0 MD1 AT0", // a mode tag among the fields
        "MR MXA3 MP0 RF0145500000 ST012500 AU0 MD1 AT0",
        "MR MXK03 MP0 RF0145500000 ST012500 AU0 MD1 AT0",
        "MR MXA03 MP RF0145500000 ST012500 AU0 MD1 AT0",
        "DDD RF0145500000 ST012500 AU0 MD1 AT0", // the mode's word damaged
        "D RF0145500000 ST012500 AU0 MD1 AT0",
        "xDD RF0145500000 ST012500 AU0 MD1 AT0",
        "dd RF0145500000 ST012500 AU0 MD1 AT0",
        "DD RF0145500000 ST012500 AU0 MD1", // cut short
        "DD RF0145500000 ST",
        "DD RF01455",
        "DD",
        "?",
        "",
    };
    for (const char* answer : damaged)
        EXPECT_FALSE(ParseStatusAnswer(answer).has_value()) << answer;
}

TEST(StatusAnswer, MuteAndLevelHaveTheirWidth) {
    const std::pair<const char*, std::optional<int>> mute[] = {
        {"MC0", 0},   {"MC1", 1}, {"MC2", 2},  {"MC3", {}}, {"MC", {}},
        {"MC01", {}}, {"M0", {}}, {"mc1", {}}, {"?", {}},   {"", {}},
    };
    for (const auto& [answer, want] : mute)
        EXPECT_EQ(ParseMuteAnswer(answer), want) << answer;
    const std::pair<const char*, std::optional<int>> level[] = {
        {"LM3F", 0x3F},
        {"LM3f", 0x3F},
        {"LM00", 0},
        {"LM85", 0x85},
        {"LMFF", 0xFF},
        {"LM3", {}},
        {"LM3F5", {}},
        {"LM8D5", {}},
        {"LMXY", {}},
        {"LM 3", {}},
        {"L3F", {}},
        {"XX3F", {}},
        {"LM\x93"
         "3",
         {}},
        {"?", {}},
        {"", {}},
    };
    for (const auto& [answer, want] : level)
        EXPECT_EQ(ParseLevelAnswer(answer), want) << answer;
}

// The line as the receiver's reader takes it: up to the first line end; without one, a cut
// answer that is refused before it is parsed.
std::optional<std::string> LineOf(const std::string& bytes) {
    const size_t end = bytes.find("\r\n");
    if (end == std::string::npos) return std::nullopt;
    return bytes.substr(0, end);
}

struct LineFault {
    const char* Name;
    SimFaults Faults;
};

// Answers of every mode, shaped by each fault the simulator has, many times over.
TEST(StatusAnswer, WhatTheSimulatorsFaultsMakeIsRefusedOrRight) {
    constexpr int Shapes = 3000;
    auto faults = [](double drop, double garbage, double cut) {
        SimFaults f;
        f.DropRate = drop;
        f.GarbageRate = garbage;
        f.CutRate = cut;
        return f;
    };
    const LineFault kinds[] = {
        {"drop 0.01", faults(0.01, 0, 0)},    {"drop 0.05", faults(0.05, 0, 0)},
        {"garbage 0.01", faults(0, 0.01, 0)}, {"garbage 0.05", faults(0, 0.05, 0)},
        {"cut 0.1", faults(0, 0, 0.1)},
    };
    SteadyClock clock;
    SimReceiver sim(clock);
    sim.Memory().Channel(0, 3).Filled = true;
    sim.Memory().Channel(0, 3).Tag = "Rep 1";
    for (const LineFault& kind : kinds) {
        FaultInjector injector(DefaultSimSeed);
        injector.Config = kind.Faults;
        int refused = 0;
        for (int i = 0; i < Shapes; ++i) {
            sim.State().Mode = i % SimModeCount;
            sim.State().Vfo = i / SimModeCount % 2;
            sim.State().Channel = 3;
            sim.State().Tuning.FreqHz = 100000 + i * 650000;
            const std::string clean = sim.StatusLine();
            const std::optional<StatusAnswer> want = ParseStatusAnswer(clean);
            ASSERT_TRUE(want.has_value()) << clean;
            const std::optional<std::string> line = LineOf(injector.Shape(clean, "\r\n"));
            const std::optional<StatusAnswer> got = line ? ParseStatusAnswer(*line) : std::nullopt;
            if (got) {
                EXPECT_EQ(Values(*got), Values(*want)) << kind.Name << ": " << *line;
            } else {
                ++refused;
            }
            const std::string level = sim.LevelLine();
            const std::optional<std::string> shaped = LineOf(injector.Shape(level, "\r\n"));
            if (const auto v = shaped ? ParseLevelAnswer(*shaped) : std::nullopt) {
                EXPECT_EQ(*v, *ParseLevelAnswer(level)) << kind.Name << ": " << *shaped;
            }
        }
        // The faults did damage answers: the test saw what it is about.
        EXPECT_GT(refused, Shapes / 100) << kind.Name;
    }
}

} // namespace
