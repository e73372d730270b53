// Win8000 against the simulated receiver, a separate program on a real pseudo-terminal.
#include "ChildProcess.h"
#include "SimReceiver.h"
#include "Win8000.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Lines = std::vector<std::string>;

// Keeps the messages for checking. The function from Fn() holds a pointer to this record, so the
// record must outlive the receiver using it; the tests declare it first, which destroys it last.
struct BoxRecord {
    Lines texts;
    ErrorBoxFn Fn() {
        return [this](const char* text) { texts.push_back(text); };
    }
};

TEST(Win8000Sim, ConnectsTunesStepsAndReadsTheLevel) {
    SimProcess sim;
    ASSERT_FALSE(sim.DevicePath().empty()) << "ar8000-sim did not start";
    BoxRecord box;
    Win8000 r(sim.DevicePath().c_str(), 9600, "\r\n", box.Fn());
    ASSERT_TRUE(r.IsOpen());
    EXPECT_EQ(r.GetFrequency(), DefaultFreqHz);
    EXPECT_EQ(r.GetStep(), DefaultStepHz);
    EXPECT_EQ(r.GetFlags() & ModulationMask, DefaultModulation);

    EXPECT_TRUE(r.SetFrequencyText("118.1M"));
    EXPECT_EQ(r.GetFrequency(), 118100000);
    EXPECT_TRUE(r.SetStep(25000));
    EXPECT_EQ(r.GetStep(), 25000);
    // 0x1E moves the simulator up one step and 0x1F down one. Command leaves the new frequency to
    // be fetched by Refresh: 118100000 + 25000 gives 118125000, and two steps down from there give
    // 118075000.
    r.Command("\x1E", nullptr, 0);
    EXPECT_TRUE(r.Refresh());
    EXPECT_EQ(r.GetFrequency(), 118125000);
    r.Command("\x1F", nullptr, 0);
    r.Command("\x1F", nullptr, 0);
    EXPECT_TRUE(r.Refresh());
    EXPECT_EQ(r.GetFrequency(), 118075000);

    EXPECT_TRUE(r.SetFlags(0x010 | FlagAttn | FlagSquelch | 2)); // VFO mode, AM
    EXPECT_EQ(r.GetFlags(), 0x010 | FlagAttn | FlagSquelch | 2);
    EXPECT_EQ(r.GetFrequency(), 118075000) << "the VFO frequency is read in the two-VFO mode";

    // The simulated level is not fixed, so only its range is checked; a failed read would give -1
    // and miss the lower bound.
    int level = r.GetLevel();
    EXPECT_GE(level, 0);
    EXPECT_LE(level, r.MaxLevel());
    // front() on an empty list would be undefined, but the streamed part is evaluated only when
    // the check fails, and then there is a message.
    EXPECT_TRUE(box.texts.empty()) << box.texts.front();
}

TEST(Win8000Sim, ASecondOpenerIsRefusedAndTheSimulatorServesTheNextOne) {
    SimProcess sim;
    ASSERT_FALSE(sim.DevicePath().empty());
    BoxRecord box;
    {
        Win8000 first(sim.DevicePath().c_str(), 9600, "\r\n", box.Fn());
        ASSERT_TRUE(first.IsOpen());
        Win8000 second(sim.DevicePath().c_str(), 9600, "\r\n", box.Fn());
        EXPECT_FALSE(second.IsOpen());
        EXPECT_EQ(box.texts, Lines{"Failed to establish communications with the scanner."});
        second.SetErrorBoxes(0);
        // Shows that the refusal left the first connection working. The frequency also stays in
        // the simulator after both close, so reading 433000000 back later proves that the same
        // process serves the next opener.
        EXPECT_TRUE(first.SetFrequency(433000000));
    }
    box.texts.clear();
    Win8000 again(sim.DevicePath().c_str(), 9600, "\r\n", box.Fn());
    ASSERT_TRUE(again.IsOpen());
    EXPECT_EQ(again.GetFrequency(), 433000000);
    EXPECT_TRUE(box.texts.empty());
}

TEST(Win8000Sim, ASilentReceiverIsAReceiveError) {
    SimProcess sim({"--silent-after", "2"}); // answers the status read at connection only
    ASSERT_FALSE(sim.DevicePath().empty());
    BoxRecord box;
    Win8000 r(sim.DevicePath().c_str(), 9600, "\r\n", box.Fn());
    ASSERT_TRUE(r.IsOpen());
    ASSERT_TRUE(box.texts.empty());
    const auto start = Clock::now();
    // Connecting used up the two answers, for RX and MC, so the LM sent here is the first command
    // to meet silence.
    EXPECT_EQ(r.GetLevel(), -1);
    const auto elapsed = Clock::now() - start;
    EXPECT_EQ(r.GetError(), ErrReceive);
    EXPECT_EQ(box.texts, Lines{"Error receiving data from the scanner."});
    // Eleven reads of 10 ms; only the lower bound holds on a loaded machine.
    EXPECT_GE(elapsed, std::chrono::milliseconds(100));
    r.SetErrorBoxes(0);
}

TEST(Win8000Sim, LineEndsAndPacing) {
    const struct {
        std::vector<std::string> args;
        const char* lineEnd;
        bool receiveError; // answers end in CR alone while CR+LF is expected
    } cases[] = {
        {{"--cr"}, "\r", false},
        {{"--baud", "9600"}, "\r\n", false},
        {{"--baud", "1200", "--cr"}, "\r", false},
        {{"--cr"}, "\r\n", true},
    };
    for (const auto& c : cases) {
        SimProcess sim(c.args);
        ASSERT_FALSE(sim.DevicePath().empty());
        BoxRecord box;
        // Rows with more than one argument must start with --baud, since the second argument is
        // taken as the rate for both ends; a row with --cr alone uses 9600.
        Win8000 r(sim.DevicePath().c_str(), c.args.size() > 1 ? std::stoi(c.args[1]) : 9600,
                  c.lineEnd, box.Fn());
        ASSERT_TRUE(r.IsOpen());
        EXPECT_TRUE(r.SetFrequency(145000000)) << c.args[0];
        EXPECT_EQ(r.GetFrequency(), 145000000) << c.args[0];
        // Compares two truths: messages must appear in the mismatched row and in no other, though
        // tuning succeeds in all of them.
        EXPECT_EQ(box.texts.empty(), !c.receiveError) << c.args[0];
        r.SetErrorBoxes(0);
    }
}

} // namespace
