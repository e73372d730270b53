// Lean exchanges: with the receiver's acknowledgement a setter or a step takes the value
// asked as the state without reading the status back; any other answer, Auto mode or a
// memory mode reads it as before; and with lean exchanges off nothing changes.
#include "FakeLink.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

const std::string StatusVfo = "VF RF0145000000 ST012500 AU0 MD1 AT0";
const std::string StatusAuto = "VF RF0145000000 ST012500 AU1 MD1 AT0";
const std::string StatusMemory = "MR MXA00 MP0 RF0145000000 ST012500 AU0 MD1 AT0";
const std::string Ack = "\r\n";

struct LeanCase {
    const char* Name;
    std::string Start;                 // the receiver's status beforehand
    bool Lean;                         // lean exchanges on
    Lines Replies;                     // what the receiver answers, in turn
    std::function<bool(FakeLink&)> Op; // what is done
    bool Result;                       // what it returns
    Lines Sent;                        // the commands that went out
    int32_t FreqHz, StepHz, Flags;     // the state afterwards
};

TEST(AR8000Lean, AcknowledgedValuesAreTakenOtherwiseTheStatusIsRead) {
    const std::string back = "VF RF0145025000 ST012500 AU0 MD1 AT0\r\n";
    const LeanCase cases[] = {
        {"tune",
         StatusVfo,
         true,
         {Ack},
         [](FakeLink& r) { return r.SetFrequency(146000000); },
         true,
         {"RF0146000000"},
         146000000,
         12500,
         0x011},
        {"tune refused",
         StatusVfo,
         true,
         {"?\r\n", back, "MC0\r\n"},
         [](FakeLink& r) { return r.SetFrequency(146000000); },
         true,
         {"RF0146000000", "RX", "MC"},
         145025000,
         12500,
         0x011},
        {"tune, answer cut off",
         StatusVfo,
         true,
         {"", back, "MC0\r\n"},
         [](FakeLink& r) { return r.SetFrequency(146000000); },
         true,
         {"RF0146000000", "RX", "MC"},
         145025000,
         12500,
         0x011},
        {"tune in Auto mode",
         StatusAuto,
         true,
         {Ack, back, "MC0\r\n"},
         [](FakeLink& r) { return r.SetFrequency(146000000); },
         true,
         {"RF0146000000", "RX", "MC"},
         145025000,
         12500,
         0x011},
        {"tune in a memory mode",
         StatusMemory,
         true,
         {Ack, back, "MC0\r\n"},
         [](FakeLink& r) { return r.SetFrequency(146000000); },
         true,
         {"RF0146000000", "RX", "MC"},
         145025000,
         12500,
         0x011},
        {"tune, lean off",
         StatusVfo,
         false,
         {Ack, back, "MC0\r\n"},
         [](FakeLink& r) { return r.SetFrequency(146000000); },
         true,
         {"RF0146000000", "RX", "MC"},
         145025000,
         12500,
         0x011},
        {"step size",
         StatusVfo,
         true,
         {Ack},
         [](FakeLink& r) { return r.SetStep(25000); },
         true,
         {"ST025000"},
         145000000,
         25000,
         0x011},
        {"mute wins over squelch",
         StatusVfo,
         true,
         {Ack, Ack},
         [](FakeLink& r) { return r.SetFlags(0x012 | FlagMute | FlagSquelch | 0x1000); },
         true,
         {"MC1", "MD2"},
         145000000,
         12500,
         0x012 | FlagMute},
        {"a new mode reads the status",
         StatusVfo,
         true,
         {Ack, back, "MC0\r\n"},
         [](FakeLink& r) { return r.SetFlags(0x001); },
         true,
         {"DD", "RX", "MC"},
         145025000,
         12500,
         0x011},
        {"step up",
         StatusVfo,
         true,
         {Ack},
         [](FakeLink& r) { return r.StepOnce(true); },
         true,
         {"\x1E"},
         145012500,
         12500,
         0x011},
        {"step down",
         StatusVfo,
         true,
         {Ack},
         [](FakeLink& r) { return r.StepOnce(false); },
         true,
         {"\x1F"},
         144987500,
         12500,
         0x011},
        {"step refused",
         StatusVfo,
         true,
         {"?\r\n", back, "MC0\r\n"},
         [](FakeLink& r) { return r.StepOnce(true); },
         true, // where the receiver is, is known again
         {"\x1E", "RX", "MC"},
         145025000,
         12500,
         0x011},
        {"step, lean off",
         StatusVfo,
         false,
         {Ack, back, "MC0\r\n"},
         [](FakeLink& r) { return r.StepOnce(true); },
         true,
         {"\x1E", "RX", "MC"},
         145025000,
         12500,
         0x011},
        {"step past the top",
         "VF RF1950000000 ST012500 AU0 MD1 AT0",
         true,
         {Ack, "VF RF1950000000 ST012500 AU0 MD1 AT0\r\n", "MC0\r\n"},
         [](FakeLink& r) { return r.StepOnce(true); },
         true,
         {"\x1E", "RX", "MC"},
         1950000000,
         12500,
         0x011},
    };
    for (const auto& c : cases) {
        FakeLink r;
        r.Start(c.Start);
        r.SetLean(c.Lean);
        r.Replies.assign(c.Replies.begin(), c.Replies.end());
        EXPECT_EQ(c.Op(r), c.Result) << c.Name;
        EXPECT_EQ(r.Commands, c.Sent) << c.Name;
        EXPECT_EQ(r.GetFrequency(), c.FreqHz) << c.Name;
        EXPECT_EQ(r.GetStep(), c.StepHz) << c.Name;
        EXPECT_EQ(r.GetFlags(), c.Flags) << c.Name;
        EXPECT_FALSE(r.IsBusy()) << c.Name;
    }
}

// Once a status read failed, nothing is taken on trust until one succeeds again: an
// acknowledged step after it moves a frequency that may not be the receiver's.
TEST(AR8000Lean, AnUnknownStateIsReadBeforeAnythingIsTakenOnTrust) {
    FakeLink r;
    r.Start(StatusVfo);
    r.SetLean(true);
    r.Replies = {"?\r\n"}; // the step refused, the status read back unanswered
    EXPECT_FALSE(r.StepOnce(true));
    EXPECT_FALSE(r.IsStateKnown());
    r.Forget();
    r.Replies = {Ack, "VF RF0145050000 ST012500 AU0 MD1 AT0\r\n", "MC0\r\n"};
    EXPECT_TRUE(r.StepOnce(true));
    EXPECT_EQ(r.Commands, (Lines{"\x1E", "RX", "MC"}));
    EXPECT_EQ(r.GetFrequency(), 145050000);
    EXPECT_TRUE(r.IsStateKnown());
}

// The drain before a command takes only what has already arrived, and still at most its
// bound of a line that never stops talking.
TEST(AR8000Lean, TheDrainTakesWhatIsPendingAndNoMore) {
    FakeLink r;
    r.Start(StatusVfo);
    r.Input = std::string(AR8000::MaxDrainBytes + 10, 'x');
    r.Replies = {Ack};
    r.SetLean(true);
    r.SetFrequency(146000000);
    // The ten bytes past the bound stay, and are read as the answer: not an acknowledgement,
    // so the status is read (and, unanswered, leaves the state as it was).
    EXPECT_EQ(r.Commands, (Lines{"RF0146000000", "RX"}));
    EXPECT_EQ(r.GetFrequency(), 145000000);
}

// A receiver that talks without end: a command whose answer is not kept still returns, the
// answer counted as cut off, and the state is read again.
TEST(AR8000Lean, ALineThatNeverEndsDoesNotHoldACommand) {
    for (bool lean : {false, true}) {
        FakeLink r;
        r.Start(StatusVfo);
        r.SetLean(lean);
        r.Input = std::string(100000, 'x');
        EXPECT_FALSE(r.SetFrequency(146000000)) << lean;
        ASSERT_FALSE(r.Errors.empty()) << lean;
        EXPECT_EQ(r.Errors.front().code, ErrReceive) << lean;
        EXPECT_LT(r.Input.size(), 100000u - AR8000::MaxUnkeptAnswerBytes) << lean;
        EXPECT_EQ(r.Commands.front(), "RF0146000000") << lean;
    }
}

} // namespace
