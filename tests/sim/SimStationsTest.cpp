// The simulated band and the level the receiver reports, with the squelch bit.
#include "SimReceiver.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

int ParseHex(const std::string& levelLine) {
    return std::stoi(levelLine.substr(2), nullptr, 16);
}

class SimLevelTest : public ::testing::Test {
protected:
    ManualClock Clock;
    SimReceiver Sim{Clock};

    // One station always on the air at 145.600 MHz, level 40, gone 10 kHz away.
    void SetUp() override {
        SimStation s;
        s.FreqHz = 145600000;
        s.Modulation = 1;
        s.PeakLevel = 40;
        s.WidthHz = 10000;
        Sim.Stations() = {s};
    }
    std::string LevelAt(const char* rf) {
        Sim.Execute(rf);
        return Sim.Execute("LM").at(0);
    }
};

TEST_F(SimLevelTest, LevelFallsOffAwayFromTheStation) {
    EXPECT_EQ(LevelAt("RF0145600000"), "LM28"); // 40
    EXPECT_EQ(LevelAt("RF0145605000"), "LM14"); // 20, half way out
    Sim.Execute("AT1");
    EXPECT_EQ(LevelAt("RF0145600000"), "LM1C"); // 40 less the attenuator
}

TEST_F(SimLevelTest, SquelchSetsBit7OnlyBelowTheSquelchPoint) {
    Sim.Execute("MC2");
    EXPECT_EQ(LevelAt("RF0145600000"), "LM28");
    std::string quiet = LevelAt("RF0433000000");
    EXPECT_EQ(quiet.substr(0, 3), "LM8") << quiet; // noise 0..3 with bit 7
    EXPECT_LE(quiet[3], '0' + NoiseFloorMax);
    Sim.Execute("MC1"); // mute alone does not close the squelch
    EXPECT_EQ(LevelAt("RF0433000000").substr(0, 3), "LM0");
}

TEST_F(SimLevelTest, NoiseStaysLowAndIsTheSameForTheSameSeedAndTime) {
    Sim.Execute("RF0433000000");
    ManualClock other;
    SimReceiver twin(other);
    twin.Execute("RF0433000000");
    for (int i = 0; i < 200; ++i) {
        Clock.Advance(NoiseSlotMs);
        other.Advance(NoiseSlotMs);
        EXPECT_LE(Sim.Level(), NoiseFloorMax);
        EXPECT_EQ(Sim.Level(), twin.Level());
    }
}

TEST(SimStationsTest, TheBandHoldsEachKindOfStation) {
    std::vector<SimStation> band = MakeStations(DefaultSimSeed);
    auto count = [&](int lowHz, int highHz, int modulation, bool keyed) {
        return std::count_if(band.begin(), band.end(), [&](const SimStation& s) {
            return s.FreqHz >= lowHz && s.FreqHz <= highHz && s.Modulation == modulation &&
                   (s.PeriodMs > 0) == keyed;
        });
    };
    EXPECT_GE(count(87500000, 108000000, 0, false), 5); // broadcast, always on
    EXPECT_GE(count(118000000, 137000000, 2, true), 4); // airband, now and then
    EXPECT_GE(count(144000000, 146000000, 1, true), 3); // 2 m repeaters
    EXPECT_EQ(count(156800000, 156800000, 1, true), 1); // marine channel 16
    for (const SimStation& s : band) {
        EXPECT_LE(s.PeakLevel, SimMaxLevel);
        if (s.FreqHz >= 144000000 && s.FreqHz <= 146000000) {
            EXPECT_GE(s.PeriodMs, 3000);
            EXPECT_LE(s.PeriodMs, 10000);
        }
    }
}

TEST(SimStationsTest, TheSeedChoosesTheBand) {
    auto freqs = [](uint64_t seed) {
        std::vector<int> f;
        for (const SimStation& s : MakeStations(seed))
            f.push_back(s.FreqHz);
        return f;
    };
    EXPECT_EQ(freqs(1), freqs(1));
    EXPECT_NE(freqs(1), freqs(2));
}

TEST(SimStationsTest, ARepeaterKeysUpAndDropsWithinSeconds) {
    ManualClock clock;
    SimReceiver sim(clock);
    sim.Execute("RF0145600000");
    sim.Execute("MC2");
    bool open = false, closed = false;
    for (int ms = 0; ms < 20000; ms += 100, clock.Advance(100)) {
        bool squelched = (ParseHex(sim.Execute("LM").at(0)) & SquelchClosedBit) != 0;
        (squelched ? closed : open) = true;
    }
    EXPECT_TRUE(open);
    EXPECT_TRUE(closed);
}

} // namespace
