// The receiver model: answers to each command, the state they leave, line ends, the record.
#include "SimReceiver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

class SimReceiverTest : public ::testing::Test {
protected:
    ManualClock Clock;
    SimReceiver Sim{Clock};

    // The level at a frequency, as a receiver without settling would read it now.
    int LevelAtNoSettle(int freqHz) {
        ManualClock same;
        same.Advance(Clock.NowMs());
        SimReceiver other(same);
        other.Stations() = Sim.Stations();
        other.State().Tuning.FreqHz = freqHz;
        return other.Level();
    }

    // Runs each command and returns the answer of the last one.
    Lines Run(const std::vector<std::string>& commands) {
        Lines last;
        for (const std::string& c : commands)
            last = Sim.Execute(c);
        return last;
    }
};

struct AnswerCase {
    const char* Command;
    Lines Answer;
};

TEST_F(SimReceiverTest, AnswersEachCommandFromTheStartState) {
    const AnswerCase cases[] = {
        {"RX", {"DD RF0145500000 ST012500 AU0 MD1 AT0"}},
        {"MC", {"MC0"}},
        {"EX", {}},
        {"XY", {"?"}},
        {"rx", {"?"}},
        {"RX1", {"?"}},
        {"RF0118700000", {""}},
        {"RF99990", {""}},       // rounds up to the lower limit
        {"RF0000099974", {"?"}}, // rounds down to 99950, below it
        {"RF1950000024", {""}},  // rounds down to the upper limit
        {"RF1950000025", {"?"}}, // rounds up past it
        {"RF", {"RF0145500000 ST012500 AU0 MD1 AT0"}},
        {"RF01455000000", {"?"}}, // eleven digits
        {"RF14550000x", {"?"}},
        {"ST000024", {"?"}}, // rounds to 0
        {"ST000025", {""}},  // rounds to 50
        {"ST999975", {"?"}}, // rounds to 1000000
        {"ST1000000", {"?"}},
        {"MD5", {""}},
        {"MD6", {"?"}},
        {"AU1", {""}},
        {"AU2", {"?"}},
        {"AT1", {""}},
        {"AT0", {""}},
        {"MC2", {""}},
        {"MC3", {"?"}},
        {"\x1E", {""}},
        {"\x1F", {""}},
        {"DD", {""}},
        {"SM", {""}},
        {"SRA", {"SRA SL0118000000 SU0137000000 ST025000 AU0 MD2 AT0 TTAirband"}},
        {"SRC", {"SRC SL0144000000 SU0146000000 ST012500 AU0 MD1 AT0 TT2m Band"}},
        {"SRB", {"?"}},
        {"SRk", {"?"}},
        {"SR", {"?"}},
        {"MRA01", {"MXA01 MP0 RF0145600000 ST012500 AU0 MD1 AT0 TMR0"}},
        {"MRA40", {"MXA40 ---"}},
        {"MRj49", {"MXj49 ---"}},
        {"MRA50", {"?"}},
        {"MRk00", {"?"}},
        {"MRA1", {"?"}},
        {"MAC", {""}},
        {"MAk", {"?"}},
        {"MQ%%", {"MQA"}},
        {"MQ", {"?"}}, // no channel of its own outside the memory read mode
        // A setting command alone reads the setting back.
        {"MD", {"MD1"}},
        {"ST", {"ST012500"}},
        {"AU", {"AU0"}},
        {"AT", {"AT0"}},
        {"VV", {"VV0"}},
        {"VA", {"VF VA0145500000 ST012500 AU0 MD1 AT0"}},
        {"VB", {"VF VB0145500000 ST012500 AU0 MD1 AT0"}},
        {"VC", {"?"}},
        {"VV1", {""}},
        {"VV2", {"?"}},
        {"\x01", {"00"}},
        {"VR", {"VR1.00"}},
    };
    for (const AnswerCase& c : cases) {
        SimReceiver fresh(Clock);
        EXPECT_EQ(fresh.Execute(c.Command), c.Answer) << "command " << c.Command;
    }
}

struct StateCase {
    std::vector<std::string> Commands;
    const char* Status;
};

TEST_F(SimReceiverTest, StatusFollowsTheCommands) {
    const StateCase cases[] = {
        {{"RF0145512530"}, "DD RF0145512550 ST012500 AU0 MD1 AT0"},
        {{"AU1", "AT1", "MD2", "ST025000"}, "DD RF0145500000 ST025000 AU1 MD2 AT1"},
        {{"VF"}, "VF VA0145500000 ST012500 AU0 MD1 AT0"},
        {{"VF", "DD"}, "DD RF0145500000 ST012500 AU0 MD1 AT0"},
        {{"MRA03"}, "MR MXA03 MP0 RF0145650000 ST012500 AU0 MD1 AT0 TMR2"},
        {{"MRB00", "DD", "MS"}, "MS MXB00 MP0 RF0118700000 ST025000 AU0 MD2 AT0 TMTower"},
        {{"MRA00", "SM"}, "SM MXA00 MP0 RF0145500000 ST012500 AU0 MD1 AT0 TMCalling"},
        {{"MRA00", "MQ%%"}, "MR MXA00 --- RF0145500000 ST012500 AU0 MD1 AT0"},
        {{"MRA40"}, "MR MXA40 --- RF0145500000 ST012500 AU0 MD1 AT0"},
        {{"SS"}, "SS RF0118000000 ST025000 AU0 MD2 AT0 TTAirband"},
        {{"SRC", "SS"}, "SS RF0144000000 ST012500 AU0 MD1 AT0 TT2m Band"},
        {{"\x1E", "\x1E"}, "DD RF0145525000 ST012500 AU0 MD1 AT0"},
        {{"\x1F"}, "DD RF0145487500 ST012500 AU0 MD1 AT0"},
        {{"RF0000100000", "\x1F"}, "DD RF0000100000 ST012500 AU0 MD1 AT0"},
        {{"RF1950000000", "\x1E"}, "DD RF1950000000 ST012500 AU0 MD1 AT0"},
        {{"RF2000000000", "ST0", "MD9", "AU2", "AT7"}, "DD RF0145500000 ST012500 AU0 MD1 AT0"},
        {{"VB"}, "VF VB0145500000 ST012500 AU0 MD1 AT0"},
        {{"VB", "VA"}, "VF VA0145500000 ST012500 AU0 MD1 AT0"},
        {{"VB", "RF"}, "DD RF0145500000 ST012500 AU0 MD1 AT0"},
        {{"MRA03", "VA", "MRA03"}, "MR MXA03 MP0 RF0145650000 ST012500 AU0 MD1 AT0 TMR2"},
        {{"VV1"}, "VF VA0145500000 ST012500 AU0 MD1 AT0"},
        {{"MRA03", "MQ"}, "MR MXA03 --- RF0145650000 ST012500 AU0 MD1 AT0"},
    };
    for (const StateCase& c : cases) {
        SimReceiver fresh(Clock);
        for (const std::string& cmd : c.Commands)
            fresh.Execute(cmd);
        EXPECT_EQ(fresh.StatusLine(), c.Status) << "after " << c.Commands.front();
    }
}

// Until the settle time has passed since a retune (by frequency or by step), the level is
// the one of the frequency before; a second retune meanwhile keeps that older frequency.
TEST_F(SimReceiverTest, TheLevelFollowsARetuneAfterTheSettleTime) {
    SimStation s;
    s.FreqHz = 145500000; // the start frequency
    s.Modulation = ModNfm;
    s.PeakLevel = 50;
    s.WidthHz = 5000;
    Sim.Stations() = {s};
    Sim.SetSettleMs(20);
    const int onStation = Sim.Level();
    ASSERT_GE(onStation, 40);
    Run({"RF0146000000"});
    const int offStation = LevelAtNoSettle(146000000);
    EXPECT_EQ(Sim.Level(), onStation);
    Clock.Advance(10);
    Run({"\x1E"}); // a step during the settling
    Clock.Advance(15);
    EXPECT_EQ(Sim.Level(), onStation);
    Clock.Advance(5);
    EXPECT_EQ(Sim.Level(), LevelAtNoSettle(146012500));
    EXPECT_LT(offStation, onStation);
    Sim.SetSettleMs(0);
    Run({"RF0145500000"});
    EXPECT_EQ(Sim.Level(), onStation);
}

// Each setting reads back as it was set.
TEST_F(SimReceiverTest, ASettingAloneReadsBackTheValueSet) {
    for (const char* m : {"MC0", "MC1", "MC2", "MD0", "MD4", "MD5", "AU1", "AU0", "AT1", "AT0",
                          "ST000050", "ST999950", "VV1", "VV0"}) {
        Sim.Execute(m);
        EXPECT_EQ(Sim.Execute(std::string(m, 2)), Lines{m});
    }
}

TEST_F(SimReceiverTest, RfAloneTellsTheTuningSet) {
    Run({"RF0118700000", "ST025000", "MD2", "AT1"});
    EXPECT_EQ(Run({"RF"}), Lines{"RF0118700000 ST025000 AU0 MD2 AT1"});
}

TEST_F(SimReceiverTest, BankListingEndsWithAnEmptyLine) {
    Lines listing = Run({"MAB"});
    ASSERT_EQ(listing.size(), 5u);
    EXPECT_EQ(listing[0], "MXB00 MP0 RF0118700000 ST025000 AU0 MD2 AT0 TMTower");
    EXPECT_EQ(listing[3], "MXB03 MP0 RF0128600000 ST025000 AU0 MD2 AT0 TMVolmet");
    EXPECT_EQ(listing[4], "");
    EXPECT_EQ(Run({"MRB00", "MQ%%", "MAB"}), Lines{""});
    EXPECT_EQ(Run({"MAA"}).size(), 7u); // clearing B left A alone
}

TEST_F(SimReceiverTest, WrittenChannelsAndRangesReadBackAsWritten) {
    const char* channel = "MXb03 MP0 RF0145500000 ST012500 AU0 MD1 AT1 TMRepeat1";
    EXPECT_EQ(Run({channel}), Lines{""});
    EXPECT_EQ(Run({"MAb"}), (Lines{channel, ""}));
    EXPECT_EQ(Run({"MRb03"}), Lines{channel});
    EXPECT_EQ(Sim.StatusLine(), "MR MXb03 MP0 RF0145500000 ST012500 AU0 MD1 AT1 TMRepeat1");

    EXPECT_EQ(Run({"SEA SL0118012300 SU0136987650 AU1 ST025000 MD2 AT0 TTAirband"}), Lines{""});
    EXPECT_EQ(Run({"SRA"}), Lines{"SRA SL0118012300 SU0136987650 ST025000 AU1 MD2 AT0 TTAirband"});
    EXPECT_EQ(Run({"SEj SL0000100000 SU0000200000 AU0 ST000050 MD0 AT0 TT"}), Lines{""});
    EXPECT_EQ(Run({"SRj"}), Lines{"SRj SL0000100000 SU0000200000 ST000050 AU0 MD0 AT0 TT"});
}

TEST_F(SimReceiverTest, BadWritesAreRefusedAndChangeNothing) {
    const char* bad[] = {
        "MXA50 MP0 RF0145500000 ST012500 AU0 MD1 AT0 TMx",        // channel 50
        "MXk00 MP0 RF0145500000 ST012500 AU0 MD1 AT0 TMx",        // no bank k
        "MXA00 MP0 ST012500 AU0 MD1 AT0 TMx",                     // no frequency
        "MXA00 MP0 RF0145500000 ST012500 AU0 MD7 AT0 TMx",        // modulation 7
        "MXA00 MP0 RF0009000000 ST000000 AU0 MD1 AT0 TMx",        // step 0
        "MXA00 MP0 RF0145500000 ST012500 AU0 MD1 AT0 QQ1",        // unknown field
        "MXA00MP0 RF0145500000 ST012500 AU0 MD1 AT0",             // no blank after the number
        "SEA SL0137000000 SU0118000000 AU0 ST025000 MD2 AT0 TTx", // upper below lower
        "SEA SL0118000000 SU0137000000 AU0 MD2 AT0 TTx",          // no step
        "SEz SL0118000000 SU0137000000 AU0 ST025000 MD2 AT0 TTx",
    };
    std::string before = Sim.Memory().ToText();
    for (const char* c : bad)
        EXPECT_EQ(Sim.Execute(c), Lines{"?"}) << c;
    EXPECT_EQ(Sim.Memory().ToText(), before);
}

TEST_F(SimReceiverTest, TagsAreCutToSevenCharactersAndTrailingBlanksDropped) {
    Run({"MXA10 MP1 RF0156800000 ST025000 AU1 MD1 AT0 TMAirport Tower"});
    EXPECT_EQ(Run({"MRA10"}), Lines{"MXA10 MP1 RF0156800000 ST025000 AU1 MD1 AT0 TMAirport"});
    Run({"MXA11 RF0156800000 ST025000 AU1 MD1 AT0 TMA B   "});
    EXPECT_EQ(Run({"MRA11"}), Lines{"MXA11 MP0 RF0156800000 ST025000 AU1 MD1 AT0 TMA B"});
}

TEST_F(SimReceiverTest, AcceptsAnyLineEndAndNeverEchoes) {
    const std::string inputs[] = {
        "RX\r",           "RX\n",
        "RX\r\n",         std::string("R\0X\r\n", 5), // a NUL on the line is no character
        "\r\n\r\nRX\r\n",                             // blank lines are no commands
    };
    for (const std::string& input : inputs) {
        SimReceiver fresh(Clock);
        fresh.Input(input);
        EXPECT_EQ(fresh.TakeOutput(), "DD RF0145500000 ST012500 AU0 MD1 AT0\r\n");
        EXPECT_EQ(fresh.Commands(), std::vector<std::string>{"RX"});
    }
}

TEST_F(SimReceiverTest, SendsCrAloneInCrMode) {
    Sim.SetCrOnly(true);
    Sim.Input("MC\r\nAT1\r");
    EXPECT_EQ(Sim.TakeOutput(), "MC0\r\r");
}

TEST_F(SimReceiverTest, AnswersEachCommandOfAChunkInTurn) {
    Sim.Input("RF0118700000\rR");
    Sim.Input("X\nEX\r\nLM");
    EXPECT_EQ(Sim.TakeOutput(), "\r\nDD RF0118700000 ST012500 AU0 MD1 AT0\r\n");
    EXPECT_EQ(Sim.Commands(), (std::vector<std::string>{"RF0118700000", "RX", "EX"}));
    EXPECT_FALSE(Sim.HasOutput()); // "LM" has no line end yet
}

TEST_F(SimReceiverTest, AnOverlongCommandIsRefusedAsAWhole) {
    Sim.Input(std::string(MaxCommandLength + 10, 'R') + "\rRX\r");
    EXPECT_EQ(Sim.TakeOutput(), "?\r\nDD RF0145500000 ST012500 AU0 MD1 AT0\r\n");
    ASSERT_EQ(Sim.Commands().size(), 2u);
    EXPECT_EQ(Sim.Commands()[0].size(), static_cast<size_t>(MaxCommandLength));
}

TEST_F(SimReceiverTest, ReadByteHandsOutTheAnswerInOrder) {
    Sim.Input("MC\r");
    std::string got;
    char c;
    while (Sim.ReadByte(c))
        got += c;
    EXPECT_EQ(got, "MC0\r\n");
    EXPECT_FALSE(Sim.ReadByte(c));
}

TEST_F(SimReceiverTest, ObserverSeesEachCommandWithItsAnswer) {
    std::vector<std::string> seen;
    Sim.SetObserver([&](std::string_view cmd, const Lines& answer) {
        seen.push_back(std::string(cmd) + "=" + std::to_string(answer.size()));
    });
    Sim.Input("MAA\rEX\r");
    EXPECT_EQ(seen, (std::vector<std::string>{"MAA=7", "EX=0"}));
}

} // namespace
