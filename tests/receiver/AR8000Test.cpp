// The commands behind each receiver operation, and what the receiver's answers do to the state.
#include "FakeLink.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

const std::string Status25k = "VF RF0100000000 ST025000 AU0 MD1 AT0";

// Every reply of a command without answer, then the status read back.
void ScriptChange(FakeLink& r, int commands, const std::string& status = Status25k) {
    for (int i = 0; i < commands; ++i)
        r.Replies.push_back("\r\n");
    r.Replies.push_back(status + "\r\n");
    r.Replies.push_back("MC0\r\n");
}

struct WriteCase {
    const char* name;
    std::function<bool(FakeLink&)> op;
    Lines sent; // commands before the status read-back; empty: nothing at all is sent
};

TEST(AR8000, EachOperationWritesItsCommandsThenReadsTheStateBack) {
    const WriteCase cases[] = {
        {"nearest step below",
         [](FakeLink& r) { return r.SetFrequency(145512000); },
         {"RF0145500000"}},
        {"half a step rounds up",
         [](FakeLink& r) { return r.SetFrequency(145512500); },
         {"RF0145525000"}},
        {"same frequency", [](FakeLink& r) { return r.SetFrequency(100012499); }, {}},
        {"frequency text",
         [](FakeLink& r) { return r.SetFrequencyText("145.5M"); },
         {"RF0145500000"}},
        {"half the smallest step rounds down",
         [](FakeLink& r) { return r.SetStep(75); },
         {"ST000050"}},
        {"step rounds up", [](FakeLink& r) { return r.SetStep(76); }, {"ST000100"}},
        {"largest step", [](FakeLink& r) { return r.SetStep(999975); }, {"ST999950"}},
        {"same step", [](FakeLink& r) { return r.SetStep(25010); }, {}},
        {"same flags", [](FakeLink& r) { return r.SetFlags(0x011); }, {}},
        {"modulation", [](FakeLink& r) { return r.SetModulation(2); }, {"MD2"}},
        {"mute", [](FakeLink& r) { return r.SetFlags(0x011 | FlagMute); }, {"MC1"}},
        {"squelch", [](FakeLink& r) { return r.SetFlags(0x011 | FlagSquelch); }, {"MC2"}},
        {"every setting, in order",
         [](FakeLink& r) { return r.SetFlags(0x022 | FlagAuto | FlagAttn | FlagSquelch); },
         {"MR", "AU1", "AT1", "MC2", "MD2"}},
    };
    for (const auto& c : cases) {
        FakeLink r;
        r.Start(Status25k);
        ScriptChange(r, int(c.sent.size()));
        EXPECT_TRUE(c.op(r)) << c.name;
        Lines expected = c.sent;
        if (!expected.empty()) expected.insert(expected.end(), {"RX", "MC"});
        EXPECT_EQ(r.Commands, expected) << c.name;
        EXPECT_FALSE(r.IsBusy()) << c.name;
        EXPECT_TRUE(r.Errors.empty()) << c.name;
    }
}

TEST(AR8000, SetFlagsComparesWithTheFlagsBeforeTheCall) {
    FakeLink r;
    r.Start("VF RF0145500000 ST025000 AU0 MD1 AT1"); // flags 0x111
    ASSERT_EQ(r.GetFlags(), 0x111);
    ScriptChange(r, 3);
    EXPECT_TRUE(r.SetFlags(0x412));
    EXPECT_EQ(r.Commands, (Lines{"AT0", "MC1", "MD2", "RX", "MC"}));
}

TEST(AR8000, EachModeHasTheCommandOfItsStatusTag) {
    const char* tags[] = {"DD", "VF", "MR", "MS", "SM", "SS"};
    const std::string fields = " RF0145500000 ST025000 AU0 MD1 AT0";
    for (int mode = 0; mode < 6; ++mode) {
        EXPECT_STREQ(AR8000::ModeCommand(mode), tags[mode]);
        FakeLink r;
        r.Start(tags[(mode + 1) % 6] + fields);
        ScriptChange(r, 1, tags[mode] + fields);
        EXPECT_TRUE(r.SetMode(mode << 4));
        EXPECT_EQ(r.Commands, (Lines{tags[mode], "RX", "MC"}));
        EXPECT_EQ(r.GetFlags() & ModeMask, mode << 4) << tags[mode];
    }
}

TEST(AR8000, BankLetterMapsBoxPositions) {
    const struct {
        int index;
        char letter;
    } cases[] = {{0, 'A'}, {9, 'J'}, {10, 'a'}, {19, 'j'}, {20, 'A'}, {35, 'f'}, {39, 'j'}};
    for (const auto& c : cases)
        EXPECT_EQ(AR8000::BankLetter(c.index), c.letter) << c.index;
    const char below = AR8000::BankLetter(-1);
    EXPECT_FALSE((below >= 'A' && below <= 'Z') || (below >= 'a' && below <= 'z'));
}

TEST(AR8000, BadModulationIsReportedOutsideTheTransaction) {
    FakeLink r;
    r.Start("VF RF0145500000 ST025000 AU0 MD1 AT1");
    ScriptChange(r, 1);
    r.SetFlags(0x016); // attenuator off, modulation 6
    ASSERT_EQ(r.Errors.size(), 1u);
    EXPECT_EQ(r.Errors[0].code, ErrModulation);
    EXPECT_EQ(r.Errors[0].text, "Bad modulation type supplied.");
    EXPECT_FALSE(r.Errors[0].busy);
    EXPECT_EQ(r.Commands, (Lines{"AT0", "RX", "MC"}));
}

struct RoundCase {
    int step;
    int request;
    const char* sent; // nullptr: refused with ErrFrequency
};

// Each case on a receiver at its step: what tune(request) sends, or that it refuses.
template <size_t N> void CheckTunes(const RoundCase (&cases)[N], bool (FakeLink::*tune)(int)) {
    for (const auto& c : cases) {
        FakeLink r;
        char status[64];
        std::snprintf(status, sizeof(status), "DD RF0500000000 ST%06d AU0 MD1 AT0", c.step);
        r.Start(status);
        ASSERT_EQ(r.GetStep(), c.step);
        ScriptChange(r, 1, status);
        const bool ok = (r.*tune)(c.request);
        EXPECT_EQ(ok, c.sent != nullptr) << c.request;
        if (c.sent) {
            EXPECT_EQ(r.Commands, (Lines{c.sent, "RX", "MC"})) << c.request;
        } else {
            EXPECT_TRUE(r.Commands.empty()) << c.request;
            EXPECT_EQ(r.GetError(), ErrFrequency) << c.request;
        }
    }
}

TEST(AR8000, FrequencyRoundsToTheStepInsideTheRange) {
    const RoundCase cases[] = {
        {9000, 100000, "RF0000108000"},     // nearest multiple 99000 is below the range
        {9000, 1950000000, "RF1949994000"}, // nearest multiple 1950003000 is above it
        {9000, 99999, nullptr},
        {25000, 1950012500, nullptr},
        {25000, 1949987500, "RF1950000000"},
        {25000, 0, nullptr},
        {25000, -145500000, nullptr},
        {25000, INT_MAX, nullptr},
        {25000, INT_MIN, nullptr},
        {50, 100000, "RF0000100000"},
    };
    CheckTunes(cases, &FakeLink::SetFrequency);
}

// A typed frequency keeps off the step's grid: it goes to the receiver's 50 Hz resolution,
// in the same command as a step's.
TEST(AR8000, ExactFrequencyRoundsToFiftyHertzWhateverTheStep) {
    const RoundCase cases[] = {
        {12500, 146520000, "RF0146520000"},
        {12500, 145512340, "RF0145512350"},
        {12500, 145500025, "RF0145500050"}, // a half rounds up
        {12500, 145500024, "RF0145500000"},
        {25000, 145500074, "RF0145500050"},
        {9000, 100000, "RF0000100000"},
        {9000, 1950000000, "RF1950000000"},
        {9000, 1950000024, "RF1950000000"},
        {9000, 1950000025, nullptr}, // rounds to above the range
        {9000, 99975, "RF0000100000"},
        {9000, 99974, nullptr},
        {25000, 0, nullptr},
        {25000, INT_MAX, nullptr},
        {25000, INT_MIN, nullptr},
    };
    CheckTunes(cases, &FakeLink::SetExactFrequency);
}

TEST(AR8000, StepOutsideTheLimitsIsRefused) {
    for (int hz : {0, 24, 25, -50, 999976, 1000000, INT_MAX, INT_MIN}) {
        FakeLink r;
        r.Start(Status25k);
        EXPECT_FALSE(r.SetStep(hz)) << hz;
        EXPECT_TRUE(r.Commands.empty()) << hz;
        EXPECT_EQ(r.GetError(), ErrStep) << hz;
    }
}

struct StatusCase {
    const char* rx;
    const char* mc;
    bool ok;
    int frequency;
    int step;
    int flags;
};

// The state before each case: 100 MHz, 12.5 kHz, AM, auto, attenuator and mute on, mode DD.
constexpr int StartFreq = 100000000, StartStep = 12500, StartFlags = 0x702;

TEST(AR8000, RefreshReadsTheStatusAnswer) {
    const StatusCase cases[] = {
        {"VF RF0145500000 ST025000 AU0 MD1 AT0", "MC0", true, 145500000, 25000, 0x011},
        {"VF ST025000 MD1 AT0 AU0 RF0145500000", "MC0", true, 145500000, 25000, 0x011},
        {"VF VB0482612500 ST005000 AU1 MD0 AT0", "MC2", true, 482612500, 5000, 0xA10},
        {"VF VA0145500000 ST025000 AU0 MD1 AT0", "MC1", true, 145500000, 25000, 0x411},
        {"MR MXA03 MP0 RF0145500000 ST012500 AU0 MD1 AT0 TMRepeat1", "MC0", true, 145500000, 12500,
         0x021},
        {"SS RF0118000000 ST025000 AU0 MD2 AT0 TTAirband", "MC0", true, 118000000, 25000, 0x052},
        {"MS RF0145500000 ST025000 AU0 MD1 AT0 TMOTTAWA", "MC0", true, 145500000, 25000, 0x031},
        {"SM RF0000100000 ST000050 AU1 MD2 AT1", "MC1", true, 100000, 50, 0x742},
        {"DD RF1950000000 ST999950 MD9 AU7 AT1", "MC1", true, 1950000000, 999950, 0x702},
        {"DD RF0145500000 ST012500 AU1 MD2 AT1", "MC9", true, 145500000, StartStep, 0x702},
        {"DD RF0145500000 ST012500 AU1 MD2 AT1", "MC10", true, 145500000, StartStep, 0x702},
        {"DD RF0145500000 ST012500 AU1 MD2 AT1", "?", true, 145500000, StartStep, 0x702},
        {"XX RF0145500000", "MC0", false, StartFreq, StartStep, StartFlags},
        {"dd RF0145500000", "MC0", false, StartFreq, StartStep, StartFlags},
        {"?", "MC0", false, StartFreq, StartStep, StartFlags},
        {"V", "MC0", false, StartFreq, StartStep, StartFlags},
        {"", "MC0", false, StartFreq, StartStep, StartFlags},
    };
    for (const auto& c : cases) {
        FakeLink r;
        r.Start("DD RF0100000000 ST012500 AU1 MD2 AT1", "MC1");
        ASSERT_EQ(r.GetFlags(), StartFlags);
        r.Replies = {std::string(c.rx) + "\r\n", std::string(c.mc) + "\r\n"};
        EXPECT_EQ(r.Refresh(), c.ok) << c.rx;
        EXPECT_EQ(r.GetFrequency(), c.frequency) << c.rx;
        EXPECT_EQ(r.GetStep(), c.step) << c.rx;
        EXPECT_EQ(r.GetFlags(), c.flags) << c.rx;
        EXPECT_FALSE(r.IsBusy());
    }
}

// A stray byte from a noisy line can end the status early (a line end) or split a number in
// two; what is left must not be taken for the receiver's state.
TEST(AR8000, RefreshRefusesAStatusDamagedOnTheWay) {
    const char* damaged[] = {
        "DD RF0145#500000 ST01~2500 AU0 MD1 AT0", // split numbers: 145 Hz, 1 Hz
        "VF RF0145",                              // a line end inside the frequency
        "VF VA0145",
        "DD RF0145500000 ST01",
        "DD RF0145500000 ST0*12500 AU0",
        "DD", // a line end right after the mode
        "SS",
        "DD RF0145500000", // ... before the step
        "DD RF0145500000 ST",
        "VF ST012500 AU0 MD1 AT0", // the frequency's tag itself damaged
        "DD RF/0145500000 ST012500",
        "DD RF20145500000 ST012500", // a stray digit: 2014.55 MHz
        "DD RF50145500000 ST012500", // beyond 32 bits
        "DD RF-145500000 ST012500",
        "DD RF0000000000 ST000000",
        "DD RF0000099999 ST012500", // just outside the receiver's limits
        "DD RF1950000001 ST012500",
        "DD RF0145500000 ST000049",
        "DD RF0145500000 ST999951",
        "DD RF01455000009 ST0250001 AU0 MD1 AT0", // a byte too many in each
    };
    for (const char* rx : damaged) {
        FakeLink r;
        r.Start("DD RF0100000000 ST012500 AU1 MD2 AT1", "MC1");
        r.Replies = {std::string(rx) + "\r\n", "MC0\r\n"};
        EXPECT_FALSE(r.Refresh()) << rx;
        EXPECT_EQ(r.GetFrequency(), StartFreq) << rx;
        EXPECT_EQ(r.GetStep(), StartStep) << rx;
        EXPECT_EQ(r.GetFlags(), StartFlags) << rx;
        EXPECT_FALSE(r.IsStateKnown()) << rx;
        EXPECT_EQ(r.Commands, Lines{"RX"}) << rx;
        ASSERT_EQ(r.Errors.size(), 1u) << rx;
        EXPECT_EQ(r.Errors[0].code, ErrReceive) << rx;
        EXPECT_FALSE(r.Errors[0].busy) << rx << ": reported outside the transaction";
        EXPECT_FALSE(r.IsBusy()) << rx;
    }
}

struct LevelCase {
    const char* answer;
    int level;
};

TEST(AR8000, LevelAnswers) {
    const LevelCase cases[] = {
        {"LM3F", 63}, {"LM3f", 63}, {"LM00", 0},   {"LM85", 5},  {"LMBF", 63},
        {"LM40", -1}, {"LMC0", -1}, {"LMXY", -1},  {"XX3F", -1}, {"LM3", -1},
        {"?", -1},    {"", -1},     {"LM3F5", -1}, // a byte too many: which of them is the level is
                                                   // not known
    };
    for (const auto& c : cases) {
        FakeLink r;
        r.Replies = {std::string(c.answer) + "\r\n"};
        EXPECT_EQ(r.GetLevel(), c.level) << c.answer;
        EXPECT_EQ(r.Commands, Lines{"LM"});
    }
    FakeLink silent;
    EXPECT_EQ(silent.GetLevel(), -1);
}

TEST(AR8000, HexByte) {
    EXPECT_EQ(AR8000::HexByte("3f"), 63);
    EXPECT_EQ(AR8000::HexByte("FF"), 255);
    EXPECT_EQ(AR8000::HexByte("00"), 0);
    EXPECT_EQ(AR8000::HexByte("G1"), 0);
    EXPECT_EQ(AR8000::HexByte("1G"), 0);
    EXPECT_EQ(AR8000::HexByte(""), 0);
}

struct FieldCase {
    const char* text;
    const char* name;
    int low, high, step, flags;
};

TEST(AR8000, ParseFieldsReadsFieldsBeforeTheName) {
    constexpr int U = -1;            // an untouched number target
    constexpr int F = 0x3F5;         // the flags target before each case
    constexpr const char* N = "old"; // an untouched name target
    const FieldCase cases[] = {
        {"MX0 TMAB", "AB", U, U, U, F},
        {"TMZ", "Z", U, U, U, F},
        {"MX0 TM", "", U, U, U, F},
        {"MX0 TM  \r", "", U, U, U, F},
        {"MX0 TMAB \t", "AB", U, U, U, F},
        {"MX0 TMRepeater12", "Repeate", U, U, U, F},
        // A tag is cut to its seven bytes where a UTF-8 character begins, never inside one.
        {"SRA TTabcdef\xc3\xa9", "abcdef", U, U, U, F},
        {"MX0 TMabcde\xc3\xa9", "abcde\xc3\xa9", U, U, U, F},
        {"MX0 TMab\xe2\x82\xac\xe2\x82\xac", "ab\xe2\x82\xac", U, U, U, F},
        {"MX0 TM\xf0\x9f\x93\xbb\xf0\x9f\x93\xbb", "\xf0\x9f\x93\xbb", U, U, U, F},
        {"MX0 TMabc \xc3\xa9xyz", "abc \xc3\xa9x", U, U, U, F},
        {"MX0 TMabcde \xc3\xa9", "abcde", U, U, U, F},
        {"MXA03 MP0 RF0145500000 ST012500 AU1 MD1 AT1 TMRepeat1", "Repeat1", 145500000, 145500000,
         12500, 0x3F1},
        {"MXA03 AT0 TMOTTAWA", "OTTAWA", U, U, U, 0x2F5},
        {"MXA03 TMRF0145 ST5", "RF0145", U, U, U, F},
        {"SRA SL0118000000 SU0137000000 ST025000 AU0 MD2 AT0 TTAirband", "Airband", 118000000,
         137000000, 25000, 0x0F2},
        {"SL0118000000 SU0137000000 RF0145500000", N, 145500000, 145500000, U, F},
        {"RF 145500 ST 12500", N, 145500, 145500, 12500, F},
        {"RF+145500", N, 145500, 145500, U, F},
        {"RF ABC MD6 AU2 AT", N, U, U, U, F},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        int low = U, high = U, step = U, flags = F;
        char name[AR8000::NameSize] = "old";
        FakeLink r;
        r.ParseFields(text.data(), &low, &high, &step, &flags, name);
        EXPECT_STREQ(name, c.name) << c.text;
        EXPECT_EQ(low, c.low) << c.text;
        EXPECT_EQ(high, c.high) << c.text;
        EXPECT_EQ(step, c.step) << c.text;
        EXPECT_EQ(flags, c.flags) << c.text;
        EXPECT_EQ(text, c.text) << "the text is left unchanged";
    }
}

} // namespace
