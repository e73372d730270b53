// Hamlib's own AR8000 driver (rigctl model 5002) against the simulator program: a second,
// independent client of the receiver's protocol.
#include "ChildProcess.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <termios.h>
#include <vector>

namespace {

using ::testing::Eq;
using ::testing::MatchesRegex;
using ::testing::StartsWith;

constexpr int AnswerTimeoutMs = 10000;

// The mode as read back; the passband after it is Hamlib's own figure, not the receiver's.
::testing::Matcher<std::string> Mode(const std::string& mode) {
    return MatchesRegex(mode + "\n[0-9]+\n");
}

std::string FindInPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

// One command to the simulator as any terminal client sends it; its answer without the line end.
std::string Ask(const std::string& device, const std::string& command) {
    int fd = open(device.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) return "(cannot open " + device + ")";
    termios t{};
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
    tcflush(fd, TCIFLUSH); // the LF rigctl left unread after its last answer
    std::string line = command + "\r";
    std::string answer;
    if (write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size())) {
        char c;
        pollfd p{fd, POLLIN, 0};
        while (poll(&p, 1, AnswerTimeoutMs) > 0 && read(fd, &c, 1) == 1 && c != '\n')
            if (c != '\r') answer += c;
    }
    close(fd);
    return answer;
}

struct RigctlCase {
    std::vector<std::string> Commands; // one rigctl run
    ::testing::Matcher<std::string> Output;
    const char* Query = nullptr; // then asked of the simulator directly, when given
    const char* Answer = "";
};

class HamlibTest : public ::testing::Test {
protected:
    void SetUp() override {
        Rigctl = FindInPath("rigctl");
        ASSERT_FALSE(Rigctl.empty()) << "rigctl is not on PATH: install libhamlib-utils";
    }

    RunResult Run(const std::string& device, const std::vector<std::string>& commands) {
        // A time-out for a loaded machine: Hamlib gives the receiver 200 ms by default.
        std::vector<std::string> args{"-m", "5002", "-r", device,
                                      "-s", "9600", "-C", "timeout=3000"};
        args.insert(args.end(), commands.begin(), commands.end());
        return RunProgram(Rigctl, args);
    }

    std::string Rigctl;
};

// rigctl tells of a failed command on standard output and still exits 0, so its whole output
// is checked; every run also goes through what Hamlib sends at open ("RX", "VA", "RF").
TEST_F(HamlibTest, RigctlModel5002ReadsBackWhatItSets) {
    const RigctlCase cases[] = {
        {{"f"}, Eq("145500000\n")},
        {{"F", "118700000", "f"}, Eq("118700000\n"), "RX", "DD RF0118700000 ST012500 AU0 MD1 AT0"},
        {{"m"}, Mode("FM")},
        {{"M", "AM", "0", "m"}, Mode("AM"), "MD", "MD2"},
        {{"M", "FM", "0", "m"}, Mode("FM"), "MD", "MD1"}, // the receiver's NFM
        {{"M", "WFM", "0", "m"}, Mode("WFM"), "MD", "MD0"},
        {{"M", "USB", "0", "m"}, Mode("USB"), "MD", "MD3"},
        {{"M", "LSB", "0", "m"}, Mode("LSB"), "MD", "MD4"},
        {{"M", "CW", "0", "m"}, Mode("CW"), "MD", "MD5"},
        {{"l", "RAWSTR"}, MatchesRegex("[0-9]+\n")},
        {{"l", "STRENGTH"}, MatchesRegex("-?[0-9]+\n")},
        {{"l", "ATT"}, Eq("0\n")},
        {{"L", "ATT", "10", "l", "ATT"}, Eq("10\n"), "AT", "AT1"},
        {{"v"}, Eq("VFO\n")},
        {{"V", "VFOB", "v"}, Eq("VFOB\n"), "RX", "VF VB0145500000 ST012500 AU0 MD1 AT0"},
        {{"V", "VFOA", "v", "V", "VFO", "v"},
         Eq("VFOA\nVFO\n"),
         "RX",
         "DD RF0145500000 ST012500 AU0 MD1 AT0"},
        {{"N", "25000"}, Eq(""), "ST", "ST025000"},
        {{"g", "VFO", "0"}, Eq(""), "VV", "VV1"},
        {{"V", "MEM", "G", "MCL"}, Eq(""), "RX", "MR MXA00 --- RF0145500000 ST012500 AU0 MD1 AT0"},
        // Hamlib 4.5 cuts its own info text short after the label, whatever the two answers.
        {{"_"}, StartsWith("Remote ID")},
    };
    for (const RigctlCase& c : cases) {
        const std::string what = ::testing::PrintToString(c.Commands);
        SimProcess sim;
        ASSERT_FALSE(sim.DevicePath().empty()) << "the simulator did not start";
        RunResult r = Run(sim.DevicePath(), c.Commands);
        EXPECT_EQ(r.exitCode, 0) << what;
        EXPECT_EQ(r.err, "") << what;
        EXPECT_THAT(r.out, c.Output) << what;
        if (c.Query) {
            EXPECT_EQ(Ask(sim.DevicePath(), c.Query), c.Answer) << what;
        }
    }
}

} // namespace
