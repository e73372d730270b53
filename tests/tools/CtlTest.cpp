// tunerix-ctl as a user runs it: a separate program talking to ar8000-sim.
#include "ChildProcess.h"
#include "SimReceiver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

RunResult Ctl(const Args& args) {
    return RunProgram(TUNERIX_CTL, args);
}

// ctl with --port set to the simulator's device.
RunResult Ctl(const SimProcess& sim, Args args) {
    args.insert(args.begin(), {"--port", sim.DevicePath()});
    return Ctl(args);
}

TEST(TunerixCtl, WrongArgumentsGiveTheUsage) {
    const Args cases[] = {
        {},
        {"bogus"},
        {"status", "extra"},
        {"tune"},
        {"tune", ""},
        {"tune", "145M", "146M"},
        {"modulation", "FM"},
        {"level", "now"},
        {"raw"},
        {"--speed", "fast", "status"},
        {"--speed", "0", "status"},
        {"--speed"},
        {"--port"},
        {"--port", "", "status"},
        {"--verbose", "status"},
    };
    for (const auto& args : cases) {
        RunResult r = Ctl(args);
        std::string shown = args.empty() ? "(none)" : args[0];
        EXPECT_EQ(r.exitCode, 2) << shown;
        EXPECT_TRUE(r.err.starts_with("usage: tunerix-ctl")) << shown;
        EXPECT_EQ(r.out, "") << shown;
    }
    RunResult help = Ctl({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.starts_with("usage: tunerix-ctl"));
}

TEST(TunerixCtl, NoDeviceIsAReceiverFailure) {
    RunResult r = Ctl({"--port", "/nonexistent/ttyUSB9", "status"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "tunerix-ctl: No device at /nonexistent/ttyUSB9: is the cable plugged in?\n");
    EXPECT_EQ(r.out, "");
}

TEST(TunerixCtl, StatusTuneStepModulationLevelRaw) {
    SimProcess sim;
    ASSERT_FALSE(sim.DevicePath().empty()) << "ar8000-sim did not start";
    const std::string start = "frequency=" + std::to_string(DefaultFreqHz) +
                              " step=" + std::to_string(DefaultStepHz) + " modulation=NFM";

    RunResult r = Ctl(sim, {"status"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with(start + " mode=DD attenuator=")) << r.out;
    EXPECT_TRUE(r.out.ends_with("\n")) << r.out;
    EXPECT_NE(r.out.find(" mute=0 squelch=0"), std::string::npos) << r.out;

    r = Ctl(sim, {"tune", "118.1M"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("frequency=118100000 step=")) << r.out;

    r = Ctl(sim, {"step", "25k"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("frequency=118100000 step=25000 ")) << r.out;

    r = Ctl(sim, {"modulation", "am"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(" modulation=AM "), std::string::npos) << r.out;

    // Each run is a new connection; the receiver keeps its state in between.
    r = Ctl(sim, {"--speed", "9600", "status"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("frequency=118100000 step=25000 modulation=AM ")) << r.out;

    r = Ctl(sim, {"level"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    ASSERT_TRUE(r.out.starts_with("level=")) << r.out;
    int level = std::stoi(r.out.substr(6));
    EXPECT_GE(level, 0);
    EXPECT_LE(level, 63);

    r = Ctl(sim, {"raw", "MC"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "MC0\n");
    r = Ctl(sim, {"raw", "RX"});
    EXPECT_TRUE(r.out.starts_with("DD RF0118100000 ST025000 ")) << r.out;
    r = Ctl(sim, {"raw", "NO", "SUCH"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "?\n");
}

TEST(TunerixCtl, ReceiverFailuresExitWithItsMessage) {
    SimProcess sim;
    ASSERT_FALSE(sim.DevicePath().empty());
    const struct {
        Args args;
        const char* message;
    } cases[] = {
        {{"tune", "abc"}, "Bad frequency supplied."},
        {{"tune", "3000M"}, "Bad frequency supplied."},
        {{"tune", "50k"}, "Bad frequency supplied."},
        {{"step", "0"}, "Bad frequency step supplied."},
        {{"step", "2M"}, "Bad frequency step supplied."},
    };
    for (const auto& c : cases) {
        RunResult r = Ctl(sim, c.args);
        EXPECT_EQ(r.exitCode, 1) << c.args[1];
        EXPECT_EQ(r.err, std::string("tunerix-ctl: ") + c.message + "\n") << c.args[1];
        EXPECT_EQ(r.out, "") << c.args[1];
    }
    RunResult r = Ctl(sim, {"--speed", "12345", "status"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "tunerix-ctl: 12345 baud is not a speed " + sim.DevicePath() + " can take.\n");
}

TEST(TunerixCtl, LineEndsAndSilence) {
    SimProcess crOnly({"--cr"});
    ASSERT_FALSE(crOnly.DevicePath().empty());
    RunResult r = Ctl(crOnly, {"--cr", "status"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("frequency=")) << r.out;

    SimProcess silent({"--silent-after", "0"});
    ASSERT_FALSE(silent.DevicePath().empty());
    r = Ctl(silent, {"status"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.starts_with("tunerix-ctl: No answer from the receiver on " +
                                  silent.DevicePath() + " at 9600 baud"))
        << r.err;
}

} // namespace
