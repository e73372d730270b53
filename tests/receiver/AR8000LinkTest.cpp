// The line transport: writing a command, finding the end of its answer, silence and refusal.
#include "FakeLink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

struct LineCase {
    const char* lineEnd;
    const char* received;
    int size;
    const char* answer;
    bool silence; // the answer ended by silence
    bool complete;
};

TEST(AR8000Link, AnswerEndsAtTheFirstCompleteLineEnd) {
    const LineCase cases[] = {
        {"\r\n", "OK\r\nNEXT\r\n", 250, "OK", false, true},
        {"\r", "OK\rNEXT\r", 250, "OK", false, true},
        {"\r\n", "AB\r\r\nCD\r\n", 250, "AB\r\r\nCD", false, true},
        {"\r\n", "AB\r\r\n", 250, "AB\r\r\n", true, false},
        {"\r\n", "OK\n", 250, "OK\n", true, false},
        {"\r\n", "ABCDEFGH\r\n", 5, "ABCD", false, true},
        {"\r\n", "ABC\r\n", 5, "ABC", false, true},
        {"\r\n", "ABC\r", 5, "ABC", false, true}, // cut at the size inside the line end
        {"\r\n", "", 250, "", true, false},
        {"\r\n", "VF RF01455", 250, "VF RF01455", true, false},
        {"\r\n", "VF RF0145500000\r", 250, "VF RF0145500000", true, true}, // CR-only receiver
        {"\r", "?\r", 250, "?", false, true},
    };
    for (const auto& c : cases) {
        FakeLink r(c.lineEnd);
        r.Replies = {c.received};
        char buf[250];
        int n = r.Command("RX", buf, c.size);
        EXPECT_STREQ(buf, c.answer) << c.received;
        EXPECT_EQ(n, int(std::string(c.answer).size())) << c.received;
        EXPECT_EQ(r.LastAnswerComplete(), c.complete) << c.received;
        EXPECT_EQ(r.GetError(), c.silence ? ErrReceive : ErrNone) << c.received;
        EXPECT_EQ(r.Written, std::string("RX") + c.lineEnd);
        EXPECT_FALSE(r.IsBusy());
    }
}

TEST(AR8000Link, TheRestOfACutAnswerIsDrainedByTheNextCommand) {
    FakeLink r;
    r.Replies = {"ABCDEFGH\r\n", "OK\r\n"};
    char buf[250];
    EXPECT_EQ(r.Command("X", buf, 5), 4);
    EXPECT_STREQ(buf, "ABCD");
    EXPECT_EQ(r.Command("Y", buf, sizeof(buf)), 2);
    EXPECT_STREQ(buf, "OK");
    EXPECT_TRUE(r.Errors.empty());
}

TEST(AR8000Link, StaleInputIsDrainedBeforeTheCommand) {
    FakeLink r;
    r.Input = "LM3F\r\nnoise";
    r.Replies = {"DD RF0145500000 ST012500 AU0 MD1 AT0\r\n", "MC0\r\n"};
    EXPECT_TRUE(r.Refresh());
    EXPECT_EQ(r.GetFrequency(), 145500000);
}

// A line whose bytes are still on their way when the next command goes out: nothing of it
// is pending yet, it arrives while the answer is awaited.
class SlowLink : public FakeLink {
public:
    using FakeLink::FakeLink;
    char ReadPendingChar() override { return 0; }
};

// A stray line end splits a status in two; the rest of it must not be taken for the answer
// of the commands after it, where it would shift every answer by one.
TEST(AR8000Link, TheRestOfARefusedLineIsNotTakenForTheNextAnswer) {
    SlowLink r("\r");
    r.Start("DD RF0100000000 ST012500 AU1 MD2 AT1", "MC1");
    r.Replies = {"DD RF01\r45500000 ST012500 AU0 MD1 AT0\r", "LM05\r", "LM06\r"};
    EXPECT_FALSE(r.Refresh());
    EXPECT_EQ(r.GetLevel(), 5);
    EXPECT_EQ(r.GetLevel(), 6);
    EXPECT_EQ(r.Commands, (Lines{"RX", "LM", "LM"}));
    EXPECT_EQ(r.GetFrequency(), 100000000);
}

TEST(AR8000Link, AnAnswerWithoutBufferIsReadAndDropped) {
    FakeLink r;
    r.Replies = {"whatever\r\n"};
    r.Input = "";
    EXPECT_EQ(r.Command("AU1", nullptr, 0), 8);
    EXPECT_TRUE(r.Input.empty());
    EXPECT_TRUE(r.Errors.empty());
}

TEST(AR8000Link, SilenceIsReportedAfterElevenEmptyReads) {
    FakeLink r;
    char buf[AR8000::StatusAnswerSize];
    r.Replies = {"VF RF01"};
    EXPECT_EQ(r.Command("RX", buf, sizeof(buf)), 7);
    EXPECT_STREQ(buf, "VF RF01"); // what arrived is kept
    // One empty read ends the drain; then the answer waits out its attempts.
    EXPECT_EQ(r.SilentReads, 1 + AR8000::LinkAttempts);
    ASSERT_EQ(r.Errors.size(), 1u);
    EXPECT_EQ(r.Errors[0].code, ErrReceive);
    EXPECT_EQ(r.Errors[0].text, "Error receiving data from the scanner.");
    EXPECT_FALSE(r.IsBusy());
}

TEST(AR8000Link, ACutStatusChangesNothing) {
    FakeLink r;
    r.Start("DD RF0100000000 ST012500 AU1 MD2 AT1", "MC1");
    const int flags = r.GetFlags();
    r.Replies = {"VF RF01455"};
    EXPECT_FALSE(r.Refresh());
    EXPECT_EQ(r.GetFrequency(), 100000000);
    EXPECT_EQ(r.GetStep(), 12500);
    EXPECT_EQ(r.GetFlags(), flags);
    EXPECT_EQ(r.Commands, Lines{"RX"});
    // A cut mute answer leaves mute and squelch alone, but the status itself still counts.
    r.Replies = {"VF RF0145500000 ST012500 AU1 MD2 AT1\r\n", "MC0"};
    EXPECT_TRUE(r.Refresh());
    EXPECT_EQ(r.GetFrequency(), 145500000);
    EXPECT_TRUE(r.GetFlags() & FlagMute);
}

TEST(AR8000Link, ARefusedWriteEndsTheCommand) {
    for (int accepted : {0, 1, 2}) { // refused in the command, in the line end, at its end
        FakeLink r;
        r.AcceptBytes = accepted;
        char buf[AR8000::StatusAnswerSize] = "old";
        EXPECT_EQ(r.Command("R", buf, sizeof(buf)), 0);
        EXPECT_STREQ(buf, "");
        EXPECT_EQ(r.Written, std::string("R\r\n").substr(0, accepted));
        EXPECT_EQ(r.RefusedWrites, AR8000::LinkAttempts);
        EXPECT_EQ(r.GetError(), ErrSend);
        ASSERT_EQ(r.Errors.size(), 1u);
        EXPECT_EQ(r.Errors[0].text, "Error sending data to the scanner.");
        EXPECT_FALSE(r.IsBusy());
    }
}

TEST(AR8000Link, ALinkThatRefusesWritesFailsEveryOperation) {
    FakeLink r;
    r.Start("DD RF0100000000 ST012500 AU0 MD1 AT0");
    r.AcceptBytes = 0;
    EXPECT_FALSE(r.Refresh());
    EXPECT_FALSE(r.SetFrequency(145500000));
    EXPECT_EQ(r.GetLevel(), -1);
    r.SetFlags(FlagAttn | FlagMute | 0x012);
    EXPECT_FALSE(r.IsBusy());
    EXPECT_TRUE(r.Written.empty());
    for (const auto& e : r.Errors)
        EXPECT_EQ(e.code, ErrSend);
    EXPECT_EQ(r.GetFrequency(), 100000000);
}

TEST(AR8000Link, ExitIsSentWithoutReadingAnAnswer) {
    FakeLink r;
    r.Replies = {"should stay unread\r\n"};
    EXPECT_EQ(r.Command("EX", nullptr, 0), 0);
    EXPECT_EQ(r.Written, "EX\r\n");
    EXPECT_EQ(r.Input, "should stay unread\r\n");
    EXPECT_FALSE(r.IsBusy());
}

TEST(AR8000Link, LineEndKeepsAtMostSevenCharacters) {
    FakeLink r("123456789");
    EXPECT_STREQ(r.GetLineEnd(), "1234567");
    FakeLink none(nullptr);
    EXPECT_STREQ(none.GetLineEnd(), "");
}

} // namespace
