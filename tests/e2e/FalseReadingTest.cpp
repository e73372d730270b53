// The serial receiver against ar8000-sim losing or adding answer bytes: every reading the
// receiver takes (a status it accepts, a level it returns) must be what the simulator held,
// as its log of the clean answers says. Each run prints its counts of readings taken, readings
// refused and readings false.
#include "CaseName.h"
#include "DrivenRun.h"
#include "Win8000.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <sstream>

namespace {

constexpr int Rounds = 120;
constexpr int BaudRate = 9600;
constexpr int32_t FirstHz = 118000000;
constexpr int32_t StepHz = 12500;
constexpr int RoundsPerMode = 10; // the two-VFO mode every other ten rounds
constexpr int VfoMode = 0x010;
constexpr int LevelMask = 0x3F;

// One command the simulator took, with the answer it meant to send (before the faults).
struct Exchange {
    std::string Command;
    std::string Answer;
};

// Pairs each answer with the latest command before it. A command without an answer keeps an empty
// one, an answer before the first command is dropped, and a second answer to one command replaces
// the first.
std::vector<Exchange> Exchanges(const std::filesystem::path& log) {
    std::vector<Exchange> out;
    std::istringstream in(ReadText(log));
    for (std::string line; std::getline(in, line);) {
        if (size_t at = line.find(" > "); at != std::string::npos)
            out.push_back({line.substr(at + 3), {}});
        else if (size_t a = line.find(" < "); a != std::string::npos && !out.empty())
            out.back().Answer = line.substr(a + 3);
    }
    return out;
}

// What a clean status line says, read independently of the receiver's own parser.
struct Held {
    int32_t FreqHz = 0, StepHz = 0;
    int Auto = -1, Modulation = -1, Attn = -1;
};

// True only when all seven fields convert; otherwise h may be partly filled. The width in %2s ends
// the tag before the digits, so that %10d reads 0118000000 as 118000000.
bool ReadHeld(const std::string& status, Held& h) {
    char mode[3], tag[3];
    return std::sscanf(status.c_str(), "%2s %2s%10d ST%6d AU%1d MD%1d AT%1d", mode, tag, &h.FreqHz,
                       &h.StepHz, &h.Auto, &h.Modulation, &h.Attn) == 7;
}

// Taken includes the false readings, so Taken plus Refused is the number of readings looked at.
struct Counts {
    int Taken = 0, Refused = 0, False = 0;
    std::vector<std::string> Examples;
};

struct Fault {
    const char* Name;
    std::vector<std::string> Options;
};

// Found by gtest through the argument's type; without it a failure would print the bytes of the
// struct.
void PrintTo(const Fault& f, std::ostream* out) {
    *out << f.Name;
}

class FalseReading : public ::testing::TestWithParam<Fault> {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tunerix-readings-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        Dir = pattern;
    }
    void TearDown() override {
        // The simulator ends before its folder is removed, as it writes its log there. After a
        // failure the folder stays for a look at the log.
        Sim.reset();
        if (!HasFailure()) std::filesystem::remove_all(Dir);
    }

    // Compares what the receiver took during the exchanges since the last look with the
    // simulator's clean answers to them.
    void Look(AR8000& r) {
        // The whole log is read again each time; Seen is the index of the first exchange not yet
        // looked at.
        const std::vector<Exchange> all = Exchanges(Dir / "sim.log");
        std::optional<size_t> status;
        for (; Seen < all.size(); ++Seen) {
            // One call may ask for the status several times, but the receiver's state can only be
            // compared with the last answer. Without an RX since the last look, nothing is
            // counted.
            if (all[Seen].Command == "RX") status = Seen;
            if (all[Seen].Command == "LM") LastLevel = all[Seen].Answer;
        }
        if (status) Status(r, all[*status].Answer);
    }

    void Status(AR8000& r, const std::string& answer) {
        // A state the receiver itself calls unknown is an honest refusal, not a false reading.
        if (!r.IsStateKnown()) {
            ++N.Refused;
            return;
        }
        ++N.Taken;
        Held h;
        // The flag bits are brought to 0 or 1 to match the digits in the status. A logged answer
        // that does not parse, an empty one included, makes the reading false.
        const bool same = ReadHeld(answer, h) && h.FreqHz == r.GetFrequency() &&
                          h.StepHz == r.GetStep() &&
                          h.Modulation == (r.GetFlags() & ModulationMask) &&
                          h.Auto == ((r.GetFlags() & FlagAuto) != 0) &&
                          h.Attn == ((r.GetFlags() & FlagAttn) != 0);
        if (!same)
            False("status " + answer + " taken as " + std::to_string(r.GetFrequency()) + " " +
                  std::to_string(r.GetStep()) + " flags " + std::to_string(r.GetFlags()));
    }

    void Level(int level) {
        if (level < 0) {
            ++N.Refused;
            return;
        }
        ++N.Taken;
        // The answer must be two characters and two hex digits; any other length gives -1 and so a
        // false reading. Only the low six bits count: digits 9A are 0x9A, and masked with 0x3F
        // they must equal a level of 26.
        const int held = LastLevel.size() == 4 ? std::stoi(LastLevel.substr(2), nullptr, 16) : -1;
        if (held < 0 || (held & LevelMask) != level)
            False("level " + LastLevel + " taken as " + std::to_string(level));
    }

    void False(const std::string& what) {
        ++N.False;
        // The count goes on, but only the first five are kept for the printout.
        if (N.Examples.size() < 5) N.Examples.push_back(what);
    }

    std::filesystem::path Dir;
    std::unique_ptr<Child> Sim;
    Counts N;
    size_t Seen = 0;
    std::string LastLevel;
};

TEST_P(FalseReading, NoDamagedAnswerIsTakenAsAReading) {
    std::vector<std::string> args = {SIM_PROGRAM, "--log", (Dir / "sim.log").string(), "--baud",
                                     std::to_string(BaudRate)};
    args.insert(args.end(), GetParam().Options.begin(), GetParam().Options.end());
    Sim = std::make_unique<Child>();
    ASSERT_TRUE(Sim->Start(args, Dir, Dir / "sim.err"));
    // The simulator's first line of output is the path of its terminal, which the receiver then
    // opens as its port.
    const auto device = Sim->ReadLine(30s);
    ASSERT_TRUE(device && device->rfind("/dev/", 0) == 0);
    // The line end given to the receiver has to follow the simulator's option, or the two would
    // not agree on where a line stops.
    const bool crOnly = std::find(args.begin(), args.end(), "--cr") != args.end();
    Win8000 r(device->c_str(), BaudRate, crOnly ? "\r" : "\r\n", [](const char*) {});
    ASSERT_TRUE(r.IsOpen());
    r.SetErrorBoxes(0);
    r.SetStep(StepHz);
    // A look follows each call on the receiver, before the next one changes the state that the
    // logged answer is compared with.
    Look(r);
    for (int i = 0; i < Rounds; ++i) {
        // Rounds 0 to 9 leave the bit clear, 10 to 19 set it, 20 to 29 clear it again.
        const bool vfo = i / RoundsPerMode % 2 == 1;
        r.SetFlags((r.GetFlags() & ~ModeMask) | (vfo ? VfoMode : 0));
        Look(r);
        // Moves by 37 steps, 462500 Hz, each round, from 118 MHz up to 136.0375 MHz in round 39,
        // then starts over. Neighbouring rounds thus differ, and a stale frequency shows as false.
        r.SetFrequency(FirstHz + (i % 40) * StepHz * 37);
        Look(r);
        r.Refresh();
        Look(r);
        const int level = r.GetLevel();
        // Has to come between GetLevel and Level: it puts the answer just logged into LastLevel,
        // which Level compares with.
        Look(r);
        Level(level);
    }
    std::printf("%s: %d readings taken, %d refused, %d false\n", GetParam().Name, N.Taken,
                N.Refused, N.False);
    for (const std::string& e : N.Examples)
        std::printf("  %s\n", e.c_str());
    // More than 30 readings must be taken, or a receiver that refused everything would pass with
    // no false ones.
    EXPECT_GT(N.Taken, Rounds / 4) << "the run took too few readings to tell";
    EXPECT_EQ(N.False, 0);
}

// Case names must be unique within the suite; these hold only letters, digits and single
// underscores, so CaseName leaves them as they are.
INSTANTIATE_TEST_SUITE_P(Faults, FalseReading,
                         ::testing::Values(Fault{"drop_1_percent", {"--drop", "0.01"}},
                                           Fault{"drop_5_percent", {"--drop", "0.05"}},
                                           Fault{"garbage_1_percent", {"--garbage", "0.01"}},
                                           Fault{"garbage_5_percent", {"--garbage", "0.05"}},
                                           Fault{"drop_5_percent_cr", {"--drop", "0.05", "--cr"}},
                                           Fault{"garbage_5_percent_cr",
                                                 {"--garbage", "0.05", "--cr"}}),
                         NamedBy<&Fault::Name>{});

} // namespace
