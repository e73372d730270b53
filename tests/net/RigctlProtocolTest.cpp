// The rigctld protocol alone: lines in both name forms and both reply forms, with their
// arguments, and every kind of bad line, against a fixed receiver state.
#include "RigctlProtocol.h"
#include "RigctldReceiver.h"

#include <gtest/gtest.h>

#include <string>

namespace {

Rigctl::Description Receiver() {
    Rigctl::Description d;
    d.MinFreqHz = 100000;
    d.MaxFreqHz = 1950000000;
    d.MaxLevel = 63;
    d.StepsHz = {50, 12500, 100000};
    d.Info = "AR8000 via Tunerix";
    return d;
}

Rigctl::Reading Tuned() {
    Rigctl::Reading r;
    r.Connected = true;
    r.FreqHz = 145500000;
    r.Modulation = 1;
    r.Level = 63;
    return r;
}

std::string Reply(const std::string& line, const Rigctl::Reading& now = Tuned()) {
    return Rigctl::Answer(Rigctl::ParseLine(line), Receiver(), now);
}

struct LineCase {
    const char* Line;
    const char* Reply;
};

TEST(RigctlProtocol, ReadsInBothFormsAndBothNames) {
    const LineCase cases[] = {
        {"f", "145500000\n"},
        {"\\get_freq", "145500000\n"},
        {"+f", "get_freq:\nFrequency: 145500000\nRPRT 0\n"},
        {"+\\get_freq", "get_freq:\nFrequency: 145500000\nRPRT 0\n"},
        {";f", "get_freq:;Frequency: 145500000;RPRT 0\n"},
        {"|m", "get_mode:|Mode: FM|Passband: 12000|RPRT 0\n"},
        {"  f  \r", "145500000\n"},
        {"m", "FM\n12000\n"},
        {"+m", "get_mode:\nMode: FM\nPassband: 12000\nRPRT 0\n"},
        {"l STRENGTH", "60\n"},
        {"l RAWSTR", "63\n"},
        {"l SQL", "0.000000\n"},
        {"+l STRENGTH", "get_level: STRENGTH\n60\nRPRT 0\n"},
        {"\\get_level\tRAWSTR", "63\n"},
        {"v", "VFOA\n"},
        {"+v", "get_vfo:\nVFO: VFOA\nRPRT 0\n"},
        {"V VFOA", "RPRT 0\n"},
        {"+\\set_vfo Main", "set_vfo: Main\nRPRT 0\n"},
        {"s", "0\nVFOA\n"},
        {"t", "0\n"},
        {"\\get_powerstat", "1\n"},
        {"+\\get_powerstat", "get_powerstat:\nPower Status: 1\nRPRT 0\n"},
        {"\\get_lock_mode", "0\n"},
        {"_", "AR8000 via Tunerix\n"},
        {"+_", "get_info:\nInfo: AR8000 via Tunerix\nRPRT 0\n"},
        {"\\chk_vfo", "0\n"},
        {"+\\chk_vfo", "ChkVFO: 0\n"},
        {"q", "RPRT 0\n"},
        {"", ""},
        {"   \r", ""},
        {"+", ""},
    };
    for (const LineCase& c : cases)
        EXPECT_EQ(Reply(c.Line), c.Reply) << '"' << c.Line << '"';
}

// What a bad line gets: RPRT with Hamlib's error numbers, -1 (invalid), -4 (not known),
// -11 (not available on a receiver).
TEST(RigctlProtocol, BadLinesGetHamlibsErrors) {
    const LineCase cases[] = {
        {"F", "RPRT -1\n"},
        {"F abc", "RPRT -1\n"},
        {"F 145e", "RPRT -1\n"},
        {"F nan", "RPRT -1\n"},
        {"F inf", "RPRT -1\n"},
        {"F 145500000 146000000", "RPRT -1\n"},
        {"+F abc", "set_freq: abc\nRPRT -1\n"},
        {"F 50000", "RPRT -1\n"},      // below the receiver's range
        {"F 2000000000", "RPRT -1\n"}, // above it
        {"M", "RPRT -1\n"},
        {"M FM", "RPRT -1\n"},
        {"M RTTY 0", "RPRT -1\n"},
        {"M fm 0", "RPRT -1\n"},
        {"M FM wide", "RPRT -1\n"},
        {"l", "RPRT -1\n"},
        {"l AF", "RPRT -1\n"},
        {"+l FOO", "get_level: FOO\nRPRT -1\n"},
        {"V VFOB", "RPRT -1\n"},
        {"f now", "RPRT -1\n"},
        {"q later", "RPRT -1\n"},
        {"kxyz", "RPRT -4\n"},
        {"\\foo", "RPRT -4\n"},
        {"+\\foo bar", "RPRT -4\n"},
        {"\\", "RPRT -4\n"},
        {"++f", "RPRT -4\n"},
        {"\x01", "RPRT -4\n"},
        {"T 1", "RPRT -11\n"},
        {"+T 1", "set_ptt: 1\nRPRT -11\n"},
        {"L SQL 0.5", "RPRT -11\n"},
        {"w FA;", "RPRT -11\n"},
        {"\\send_cmd RX", "RPRT -11\n"},
        {"\\set_powerstat 0", "RPRT -11\n"},
    };
    for (const LineCase& c : cases)
        EXPECT_EQ(Reply(c.Line), c.Reply) << '"' << c.Line << '"';
    EXPECT_EQ(Reply(std::string("f\0x", 3)), "RPRT -1\n"); // a NUL inside is an argument
    EXPECT_EQ(Rigctl::Overlong(), "RPRT -1\n");
}

TEST(RigctlProtocol, SetsCarryTheirValuesAndAreCheckedAgainstTheReceiver) {
    const struct {
        const char* Line;
        Rigctl::Op What;
        double FreqHz;
        int Modulation;
        int Error;
    } cases[] = {
        {"F 145500000.000000", Rigctl::Op::SetFreq, 145500000, -1, Rigctl::RigOk},
        {"\\set_freq 1.455e8", Rigctl::Op::SetFreq, 145500000, -1, Rigctl::RigOk},
        {"F 100000", Rigctl::Op::SetFreq, 100000, -1, Rigctl::RigOk},
        {"F 1950000000", Rigctl::Op::SetFreq, 1950000000, -1, Rigctl::RigOk},
        {"F 99999.9", Rigctl::Op::SetFreq, 99999.9, -1, Rigctl::RigEInval},
        {"+F -5", Rigctl::Op::SetFreq, -5, -1, Rigctl::RigEInval},
        {"M FM 0", Rigctl::Op::SetMode, 0, 1, Rigctl::RigOk},
        {"M WFM -1", Rigctl::Op::SetMode, 0, 0, Rigctl::RigOk},
        {"\\set_mode AM 6000", Rigctl::Op::SetMode, 0, 2, Rigctl::RigOk},
        {"M USB 2400", Rigctl::Op::SetMode, 0, 3, Rigctl::RigOk},
        {"M LSB 2400", Rigctl::Op::SetMode, 0, 4, Rigctl::RigOk},
        {"M CW 500", Rigctl::Op::SetMode, 0, 5, Rigctl::RigOk},
        {"M CWR 500", Rigctl::Op::SetMode, 0, 5, Rigctl::RigOk},
    };
    for (const auto& c : cases) {
        const Rigctl::Command command = Rigctl::ParseLine(c.Line);
        EXPECT_EQ(command.What, c.What) << c.Line;
        EXPECT_TRUE(Rigctl::IsSet(command)) << c.Line;
        EXPECT_DOUBLE_EQ(command.FreqHz, c.FreqHz) << c.Line;
        EXPECT_EQ(command.Modulation, c.Modulation) << c.Line;
        EXPECT_EQ(Rigctl::CheckSet(command, Receiver()), c.Error) << c.Line;
    }
    EXPECT_FALSE(Rigctl::IsSet(Rigctl::ParseLine("V VFOA")));
    EXPECT_EQ(Rigctl::Done(Rigctl::ParseLine("+F 145500000"), Rigctl::RigOk),
              "set_freq: 145500000\nRPRT 0\n");
    EXPECT_EQ(Rigctl::Done(Rigctl::ParseLine("M FM 0"), Rigctl::RigETimeout), "RPRT -5\n");
}

// Without a receiver, or before its first level reading, nothing is made up.
TEST(RigctlProtocol, WhatIsNotKnownIsAnError) {
    Rigctl::Reading none;
    const LineCase disconnected[] = {
        {"f", "RPRT -6\n"},           {"+m", "get_mode:\nRPRT -6\n"}, {"l STRENGTH", "RPRT -6\n"},
        {"F 145500000", "RPRT -6\n"}, {"\\get_powerstat", "0\n"},     {"v", "VFOA\n"},
    };
    for (const LineCase& c : disconnected)
        EXPECT_EQ(Reply(c.Line, none), c.Reply) << c.Line;
    Rigctl::Reading noLevel = Tuned();
    noLevel.Level = -1;
    EXPECT_EQ(Reply("l STRENGTH", noLevel), "RPRT -6\n");
    EXPECT_EQ(Reply("l RAWSTR", noLevel), "RPRT -6\n");
    Rigctl::Reading odd = Tuned();
    odd.Modulation = 9;
    EXPECT_EQ(Reply("m", odd), "RPRT -6\n");
}

TEST(RigctlProtocol, StrengthIsTheInverseOfTheLevelScale) {
    for (int level = 0; level <= 63; ++level)
        EXPECT_EQ(LevelOfStrength(Rigctl::StrengthOfLevel(level, 63)), level) << level;
    EXPECT_EQ(Rigctl::StrengthOfLevel(0, 63), -54); // S0
    EXPECT_EQ(Rigctl::StrengthOfLevel(63, 63), 60); // S9+60
    EXPECT_EQ(Rigctl::StrengthOfLevel(200, 63), 60);
    EXPECT_EQ(Rigctl::StrengthOfLevel(-1, 63), -54);
}

// The blocks Hamlib's network client reads in turn, each ended by its terminator line.
TEST(RigctlProtocol, DumpStateDescribesTheReceiver) {
    const std::vector<std::string> lines = Rigctl::DumpState(Receiver());
    ASSERT_GT(lines.size(), 20u);
    EXPECT_EQ(lines[0], "1");
    EXPECT_EQ(lines[1], "5002");
    EXPECT_EQ(lines[3], "100000.000000 1950000000.000000 0x6f -1 -1 0x1 0x1");
    EXPECT_EQ(lines[4], "0 0 0 0 0 0 0");
    EXPECT_EQ(lines[5], "0 0 0 0 0 0 0");
    EXPECT_EQ(lines[6], "0x6f 50");
    EXPECT_EQ(lines[8], "0x6f 100000");
    EXPECT_EQ(lines[9], "0 0");
    EXPECT_EQ(lines.back(), "done");
    for (const std::string& line : lines)
        EXPECT_LT(line.size(), 96u) << line; // the client reads lines into 96 bytes
    const std::string reply = Reply("+\\dump_state");
    EXPECT_EQ(reply.rfind("dump_state:\n1\n5002\n", 0), 0u);
    EXPECT_TRUE(reply.ends_with("\ndone\nRPRT 0\n"));
}

// A control character in an argument is echoed as "?", never as itself.
TEST(RigctlProtocol, ControlCharactersInArgumentsAreNotEchoed) {
    const std::string control = "+F \x01\x7f\n";
    EXPECT_EQ(Reply(control.substr(0, control.size() - 1)), "set_freq: ??\nRPRT -1\n");
}

} // namespace
