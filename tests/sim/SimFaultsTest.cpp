// Fault injection: what each fault does to the answers that go out.
#include "SimReceiver.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const std::string Status = "DD RF0145500000 ST012500 AU0 MD1 AT0";
const std::string StatusLine = Status + "\r\n";

class SimFaultsTest : public ::testing::Test {
protected:
    ManualClock Clock;
    SimReceiver Sim{Clock};

    std::string Ask(const std::string& command) {
        Sim.Input(command + "\r");
        return Sim.TakeOutput();
    }
};

TEST_F(SimFaultsTest, FallsSilentAfterNCommandsForMCommands) {
    Sim.Faults().SilentAfter = 2;
    Sim.Faults().SilentFor = 2;
    std::vector<std::string> got;
    for (int i = 0; i < 5; ++i)
        got.push_back(Ask("RX"));
    EXPECT_EQ(got, (std::vector<std::string>{StatusLine, StatusLine, "", "", StatusLine}));
    EXPECT_EQ(Sim.Commands().size(), 5u); // silence still hears every command
}

TEST_F(SimFaultsTest, SilenceWithoutAnEndLastsForEver) {
    Sim.Faults().SilentAfter = 0;
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(Ask("RX"), "");
    Sim.Faults().SilentAfter = NoFault;
    EXPECT_EQ(Ask("RX"), StatusLine);
}

TEST_F(SimFaultsTest, SetSilentSwallowsAnswersButKeepsTheCommandsEffect) {
    Sim.SetSilent(true);
    EXPECT_EQ(Ask("RF0118700000"), "");
    Sim.SetSilent(false);
    EXPECT_EQ(Ask("RX"), "DD RF0118700000 ST012500 AU0 MD1 AT0\r\n");
}

// Whether every byte of part appears in whole, in order.
bool IsSubsequence(const std::string& part, const std::string& whole) {
    size_t i = 0;
    for (char c : whole)
        if (i < part.size() && part[i] == c) ++i;
    return i == part.size();
}

TEST_F(SimFaultsTest, DroppedBytesLeaveTheRestInOrder) {
    Sim.Faults().DropRate = 1;
    EXPECT_EQ(Ask("RX"), "");
    Sim.Faults().DropRate = 0.3;
    std::string got;
    for (int i = 0; i < 20; ++i) {
        got = Ask("RX");
        EXPECT_TRUE(IsSubsequence(got, StatusLine)) << got;
    }
    EXPECT_LT(got.size(), StatusLine.size());
}

TEST_F(SimFaultsTest, GarbageAndNulBytesComeBeforeEachByte) {
    Sim.Faults().NulRate = 1;
    std::string got = Ask("MC");
    EXPECT_EQ(got, std::string("\0M\0C\0"
                               "0\0\r\0\n",
                               10));

    Sim.Faults().NulRate = 0;
    Sim.Faults().GarbageRate = 1;
    got = Ask("RX");
    ASSERT_EQ(got.size(), 2 * StatusLine.size());
    for (size_t i = 0; i < StatusLine.size(); ++i) {
        EXPECT_NE(got[2 * i], '\0');
        EXPECT_EQ(got[2 * i + 1], StatusLine[i]);
    }
}

TEST_F(SimFaultsTest, CutAnswersLoseTheirEnd) {
    Sim.Faults().CutRate = 1;
    for (int i = 0; i < 10; ++i) {
        std::string got = Ask("RX");
        EXPECT_LT(got.size(), Status.size());
        EXPECT_EQ(Status.compare(0, got.size(), got), 0) << got;
    }
    EXPECT_EQ(Ask("AT0"), ""); // an empty acknowledgement has nothing left to send
}

TEST_F(SimFaultsTest, OverlongLinesStartWithTheAnswer) {
    Sim.Faults().OverlongRate = 1;
    std::string got = Ask("RX");
    ASSERT_EQ(got.size(), OverlongLineLength + 2u);
    EXPECT_EQ(got.substr(0, Status.size() + 1), Status + " ");
    EXPECT_EQ(got.substr(OverlongLineLength), "\r\n");
    EXPECT_EQ(std::count(got.begin(), got.end(), '\r'), 1);
}

TEST_F(SimFaultsTest, HangsUpAfterNCommandsAndComesBack) {
    Sim.Faults().HangupAfter = 2;
    Sim.Faults().HangupMs = 1000;
    EXPECT_EQ(Ask("RX"), StatusLine);
    EXPECT_FALSE(Sim.IsHungUp());
    EXPECT_EQ(Ask("RX"), StatusLine); // the second answer still goes out
    EXPECT_TRUE(Sim.IsHungUp());
    EXPECT_EQ(Ask("RX"), "");
    EXPECT_EQ(Sim.Commands().size(), 2u); // nothing gets in while the line is down
    Clock.Advance(1000);
    EXPECT_FALSE(Sim.IsHungUp());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Ask("RX"), StatusLine); // only once
}

TEST_F(SimFaultsTest, TheSameSeedGivesTheSameFaults) {
    auto run = [](uint64_t seed) {
        ManualClock clock;
        SimReceiver sim(clock, seed);
        sim.Faults().DropRate = sim.Faults().GarbageRate = sim.Faults().CutRate = 0.2;
        std::string out;
        for (int i = 0; i < 50; ++i) {
            sim.Input("RX\rMAA\r");
            out += sim.TakeOutput();
        }
        return out;
    };
    EXPECT_EQ(run(7), run(7));
    EXPECT_NE(run(7), run(8));
}

} // namespace
