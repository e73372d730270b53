// The simulator's command line.
#include "SimOptions.h"

#include <gtest/gtest.h>

namespace {

TEST(SimOptionsTest, ReadsEveryOption) {
    SimProgramOptions o;
    std::string error;
    ASSERT_TRUE(
        ParseSimArgs({"--link", "/tmp/ar",        "--cr",  "--baud",      "1200",  "--seed",
                      "42",     "--log",          "l.txt", "--memory",    "m.txt", "--silent-after",
                      "3",      "--silent-for",   "4",     "--drop",      "0.5",   "--garbage",
                      "0.25",   "--nul",          "1",     "--cut",       "0",     "--overlong",
                      "0.125",  "--hangup-after", "9",     "--hangup-ms", "-1",    "--settle-ms",
                      "25"},
                     o, error))
        << error;
    EXPECT_EQ(o.LinkPath, "/tmp/ar");
    EXPECT_TRUE(o.CrOnly);
    EXPECT_EQ(o.Baud, 1200);
    EXPECT_EQ(o.Seed, 42u);
    EXPECT_EQ(o.LogPath, "l.txt");
    EXPECT_EQ(o.MemoryPath, "m.txt");
    EXPECT_EQ(o.Faults.SilentAfter, 3);
    EXPECT_EQ(o.Faults.SilentFor, 4);
    EXPECT_EQ(o.Faults.DropRate, 0.5);
    EXPECT_EQ(o.Faults.GarbageRate, 0.25);
    EXPECT_EQ(o.Faults.NulRate, 1);
    EXPECT_EQ(o.Faults.CutRate, 0);
    EXPECT_EQ(o.Faults.OverlongRate, 0.125);
    EXPECT_EQ(o.Faults.HangupAfter, 9);
    EXPECT_EQ(o.Faults.HangupMs, HangupForever);
    EXPECT_EQ(o.SettleMs, 25);
}

TEST(SimOptionsTest, DefaultsMeanNoPacingAndNoFaults) {
    SimProgramOptions o;
    std::string error;
    ASSERT_TRUE(ParseSimArgs({}, o, error));
    EXPECT_EQ(o.Baud, 0);
    EXPECT_FALSE(o.CrOnly);
    EXPECT_EQ(o.Seed, DefaultSimSeed);
    EXPECT_EQ(o.SettleMs, 0);
    EXPECT_EQ(o.Faults.SilentAfter, NoFault);
    EXPECT_EQ(o.Faults.HangupAfter, NoFault);
}

TEST(SimOptionsTest, RefusesWhatItDoesNotKnow) {
    const std::vector<std::vector<std::string>> bad = {
        {"--bogus"},
        {"--baud"},
        {"--baud", "fast"},
        {"--baud", "0"},
        {"--baud", "1200x"},
        {"--seed", "-1"},
        {"--settle-ms", "-1"},
        {"--drop", "1.5"},
        {"--drop", "-0.1"},
        {"--cut", "nan"},
        {"--silent-after", "-2"},
        {"--hangup-ms", "-2"},
        {"--link", ""},
        {"--link", "a", "--device", "b"},
        {"--cr", "1"},
    };
    for (const auto& args : bad) {
        SimProgramOptions o;
        std::string error;
        EXPECT_FALSE(ParseSimArgs(args, o, error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
