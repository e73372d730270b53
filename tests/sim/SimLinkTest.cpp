// The in-process link: an AR8000 talking to the model with no terminal in between.
#include "SimLink.h"

#include <gtest/gtest.h>

namespace {

TEST(SimLinkTest, RefreshReadsTheModelsState) {
    SimAR8000 rx;
    ASSERT_TRUE(rx.Refresh());
    EXPECT_EQ(rx.GetFrequency(), DefaultFreqHz);
    EXPECT_EQ(rx.GetStep(), DefaultStepHz);
    EXPECT_EQ(rx.GetFlags() & ModulationMask, DefaultModulation);
    EXPECT_EQ(rx.Model().Commands(), (std::vector<std::string>{"RX", "MC"}));
}

TEST(SimLinkTest, SettersChangeTheModel) {
    SimAR8000 rx;
    ASSERT_TRUE(rx.Refresh());
    EXPECT_TRUE(rx.SetStep(25000));
    EXPECT_TRUE(rx.SetFrequency(118700000));
    EXPECT_TRUE(rx.SetFlags((rx.GetFlags() & ~ModulationMask) | 2 | FlagSquelch | FlagAttn));
    const SimState& st = rx.Model().State();
    EXPECT_EQ(st.Tuning.FreqHz, 118700000);
    EXPECT_EQ(st.Tuning.StepHz, 25000);
    EXPECT_EQ(st.Tuning.Modulation, 2);
    EXPECT_TRUE(st.Tuning.Attn);
    EXPECT_EQ(st.Muting, MutingSquelch);
    EXPECT_EQ(rx.GetFrequency(), 118700000);
    EXPECT_EQ(rx.GetFlags() & (FlagSquelch | FlagAttn), FlagSquelch | FlagAttn);
}

TEST(SimLinkTest, EveryModeCommandLeadsToTheModeRefreshReports) {
    SimAR8000 rx;
    ASSERT_TRUE(rx.Refresh());
    for (int mode = SimModeCount - 1; mode >= 0; --mode) {
        EXPECT_TRUE(rx.SetMode(mode << 4));
        EXPECT_EQ((rx.GetFlags() & ModeMask) >> 4, mode);
    }
}

TEST(SimLinkTest, LevelFollowsTheModelsClock) {
    SimAR8000 rx;
    SimStation s;
    s.FreqHz = DefaultFreqHz;
    s.PeakLevel = 50;
    s.WidthHz = NfmWidthHz;
    s.PeriodMs = 2000;
    s.OnMs = 1000;
    rx.Model().Stations() = {s};
    EXPECT_EQ(rx.GetLevel(), 50);
    rx.Time().Advance(1500);
    EXPECT_LE(rx.GetLevel(), NoiseFloorMax);
}

TEST(SimLinkTest, NothingPendingReadsAsZeroAtOnce) {
    SimAR8000 rx;
    EXPECT_EQ(rx.ReadChar(), 0);
    EXPECT_TRUE(rx.WriteChar('L'));
    EXPECT_TRUE(rx.WriteChar('M'));
    EXPECT_EQ(rx.ReadChar(), 0); // no line end yet
}

TEST(SimLinkTest, ASilentModelGivesReceiveErrors) {
    SimAR8000 rx;
    rx.Model().SetSilent(true);
    EXPECT_FALSE(rx.Refresh());
    EXPECT_EQ(rx.GetError(), ErrReceive);
    EXPECT_EQ(rx.GetLevel(), -1);
    rx.Model().SetSilent(false);
    EXPECT_TRUE(rx.Refresh());
}

TEST(SimLinkTest, AHungUpLineRefusesWrites) {
    SimAR8000 rx;
    rx.Model().Faults().HangupAfter = 1;
    rx.Model().Faults().HangupMs = HangupForever;
    char answer[70];
    EXPECT_GT(rx.Command("RX", answer, sizeof answer), 0);
    EXPECT_EQ(rx.Command("RX", answer, sizeof answer), 0);
    EXPECT_EQ(rx.GetError(), ErrSend);
}

TEST(SimLinkTest, ACrClientGetsCrAnswers) {
    SimAR8000 rx("\r");
    char answer[70];
    EXPECT_EQ(rx.Command("MC", answer, sizeof answer), 3);
    EXPECT_STREQ(answer, "MC0");
    EXPECT_EQ(rx.ReadChar(), 0); // no LF left behind
}

TEST(SimLinkTest, CommandReachesTheMemory) {
    SimAR8000 rx;
    char answer[70];
    rx.Command("MXc07 MP0 RF0446006250 ST006250 AU0 MD1 AT0 TMPMR1", nullptr, 0);
    EXPECT_GT(rx.Command("MRc07", answer, sizeof answer), 0);
    EXPECT_STREQ(answer, "MXc07 MP0 RF0446006250 ST006250 AU0 MD1 AT0 TMPMR1");
}

} // namespace
