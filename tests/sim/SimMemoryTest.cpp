// The receiver's memory: letters, value parsing, and the text form it is kept in between runs.
#include "SimMemory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

TEST(SimMemoryTest, LettersMapToTwentyBanks) {
    EXPECT_EQ(BankIndex('A'), 0);
    EXPECT_EQ(BankIndex('J'), 9);
    EXPECT_EQ(BankIndex('a'), 10);
    EXPECT_EQ(BankIndex('j'), 19);
    for (char bad : {'K', 'k', '@', '0', '%'})
        EXPECT_EQ(BankIndex(bad), -1) << bad;
    for (int i = 0; i < SimBankCount; ++i)
        EXPECT_EQ(BankIndex(BankLetter(i)), i);
}

struct ValueCase {
    const char* Digits;
    std::optional<int> Freq;
    std::optional<int> Step;
};

TEST(SimMemoryTest, ValuesAreRoundedTo50HzAndChecked) {
    const ValueCase cases[] = {
        {"0145500000", 145500000, std::nullopt}, // too many digits for a step
        {"145512524", 145512500, std::nullopt},
        {"145512525", 145512550, std::nullopt},
        {"99974", std::nullopt, 99950},
        {"012500", std::nullopt, 12500}, // below the lowest frequency
        {"000024", std::nullopt, std::nullopt},
        {"999975", 1000000, std::nullopt},
        {"1950000024", 1950000000, std::nullopt},
        {"9999999999", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"12a", std::nullopt, std::nullopt},
        {"-12500", std::nullopt, std::nullopt},
    };
    for (const ValueCase& c : cases) {
        EXPECT_EQ(ParseFreqHz(c.Digits), c.Freq) << c.Digits;
        EXPECT_EQ(ParseStepHz(c.Digits), c.Step) << c.Digits;
    }
}

TEST(SimMemoryTest, DefaultsHoldBanksAAndBAndRangesAAndC) {
    SimMemory m = SimMemory::Defaults();
    for (int b = 0; b < SimBankCount; ++b)
        EXPECT_EQ(!m.BankListing(b).empty(), b == BankIndex('A') || b == BankIndex('B')) << b;
    for (int r = 0; r < SimRangeCount; ++r)
        EXPECT_EQ(m.Range(r).Written, r == BankIndex('A') || r == BankIndex('C')) << r;
}

TEST(SimMemoryTest, TextFormRoundTrips) {
    SimMemory m = SimMemory::Defaults();
    m.Channel(19, 49) = {true, {1950000000, 999950, 5, true, true}, true, "Top End"};
    m.Range(12) = {true, 100000, 1950000000, {0, 50, 3, true, false}, ""};
    m.ClearBank(0);
    std::string text = m.ToText();
    EXPECT_NE(text.find("MXj49 MP1 RF1950000000 ST999950 AU1 MD5 AT1 TMTop End\n"),
              std::string::npos);
    EXPECT_NE(text.find("SEc SL0000100000 SU1950000000 AU1 ST000050 MD3 AT0 TT\n"),
              std::string::npos);

    SimMemory loaded;
    std::string error;
    ASSERT_TRUE(loaded.FromText(text, error)) << error;
    EXPECT_EQ(loaded.ToText(), text);
    EXPECT_TRUE(loaded.BankListing(0).empty());
}

TEST(SimMemoryTest, ABadLineIsReportedAndLoadsNothing) {
    SimMemory m = SimMemory::Defaults();
    std::string before = m.ToText(), error;
    EXPECT_FALSE(m.FromText("# comment\n\nMXA00 MP0 RF0145500000 ST012500 AU0 MD1 AT0 TMx\n"
                            "MXA01 RF0145500000\n",
                            error));
    EXPECT_NE(error.find("line 4"), std::string::npos) << error;
    EXPECT_EQ(m.ToText(), before);
}

class SimMemoryFileTest : public ::testing::Test {
protected:
    std::filesystem::path Dir =
        std::filesystem::temp_directory_path() / ("simmemory-" + std::to_string(getpid()));
    void SetUp() override { std::filesystem::create_directories(Dir); }
    void TearDown() override { std::filesystem::remove_all(Dir); }
};

TEST_F(SimMemoryFileTest, SavedMemoryLoadsBack) {
    SimMemory m = SimMemory::Defaults();
    m.Channel(3, 7) = {true, {433500000, 25000, 1, false, true}, false, "PMR"};
    std::string error;
    ASSERT_TRUE(SaveMemoryFile(Dir / "mem.txt", m, error)) << error;
    SimMemory loaded;
    ASSERT_TRUE(LoadMemoryFile(Dir / "mem.txt", loaded, error)) << error;
    EXPECT_EQ(loaded.ToText(), m.ToText());
    EXPECT_FALSE(std::filesystem::exists(Dir / "mem.txt.tmp"));
}

TEST_F(SimMemoryFileTest, MissingOrUnwritablePlacesFail) {
    SimMemory m;
    std::string error;
    EXPECT_FALSE(LoadMemoryFile(Dir / "absent.txt", m, error));
    EXPECT_NE(error.find("absent.txt"), std::string::npos);
    EXPECT_FALSE(SaveMemoryFile(Dir / "no" / "such" / "mem.txt", m, error));
}

} // namespace
