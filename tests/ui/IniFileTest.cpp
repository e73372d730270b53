// The settings file's reader and writer.
#include "IniFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tunerix-ini-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Dir = pattern;
        Path = Dir / "Tunerix.ini";
    }
    void TearDown() override { std::filesystem::remove_all(Dir); }
    void Write(const std::string& text) { std::ofstream(Path, std::ios::binary) << text; }
    std::string Read() const {
        std::ifstream in(Path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::filesystem::path Dir, Path;
};

TEST_F(IniFileTest, ReadsKeysByTheRules) {
    const struct {
        const char* File;
        int Int;          // ReadInt of General/Speed with default -7
        const char* Text; // ReadString of General/Speed with default "none"
    } cases[] = {
        {"", -7, "none"},
        {"[General]\nSpeed=4800\n", 4800, "4800"},
        {"[general]\nSPEED = 4800 \n", 4800, "4800"},
        {"[ General ]\r\nSpeed=2400\r\n", 2400, "2400"},
        {"[General]\nSpeed=12abc\n", 12, "12abc"},
        {"[General]\nSpeed=abc\n", 0, "abc"},
        {"[General]\nSpeed=\n", 0, ""},
        {"[General]\nSpeed=-5\n", -5, "-5"},
        {"[General]\nSpeed=99999999999\n", 2147483647, "99999999999"},
        {"[General]\nSpeed=\"9600\"\n", 9600, "9600"},
        {"[General]\n;Speed=1200\n", -7, "none"},
        {"[Search]\nSpeed=1200\n", -7, "none"},
        {"[General]\nPort=COM1\n[Search]\nSpeed=1200\n", -7, "none"},
        {"[General]\nSpeed=1200\n[General]\nSpeed=4800\n", 1200, "1200"},
        {"Speed=1200\n[General]\n", -7, "none"},
    };
    for (const auto& c : cases) {
        Write(c.File);
        IniFile ini(Path);
        EXPECT_EQ(ini.ReadInt({"General", "Speed"}, -7), c.Int) << c.File;
        EXPECT_EQ(ini.ReadString({"General", "Speed"}, "none"), c.Text) << c.File;
    }
}

TEST_F(IniFileTest, BoolsAndLongTexts) {
    Write("[G]\nA=0\nB=5\nC=x\nP=" + std::string(80, 'p') + "\n");
    IniFile ini(Path);
    EXPECT_FALSE(ini.ReadBool({"G", "A"}, true));
    EXPECT_TRUE(ini.ReadBool({"G", "B"}, false));
    EXPECT_FALSE(ini.ReadBool({"G", "C"}, true));
    EXPECT_TRUE(ini.ReadBool({"G", "D"}, true));
    EXPECT_EQ(ini.ReadString({"G", "P"}, "", 59), std::string(59, 'p'));
}

TEST_F(IniFileTest, WritesKeepEveryOtherLine) {
    Write("; settings\n[General]\nPort=COM1\n\n[Other]\nx = 1\n");
    {
        IniFile ini(Path);
        EXPECT_TRUE(ini.WriteString({"general", "PORT"}, "COM2"));
        EXPECT_TRUE(ini.WriteInt({"General", "Speed"}, 4800));
        EXPECT_TRUE(ini.WriteBool({"Scan", "Mute"}, true));
    }
    EXPECT_EQ(Read(), "; settings\n[General]\nPORT=COM2\nSpeed=4800\n\n[Other]\nx = 1\n"
                      "[Scan]\nMute=1\n");
    IniFile again(Path);
    EXPECT_EQ(again.ReadString({"General", "Port"}, ""), "COM2");
    EXPECT_EQ(again.ReadInt({"Scan", "Mute"}, 0), 1);
}

TEST_F(IniFileTest, AWriteCreatesTheFileAndAFailedOneSaysSo) {
    IniFile ini(Path);
    EXPECT_TRUE(ini.WriteInt({"General", "Scans"}, 10));
    EXPECT_EQ(Read(), "[General]\nScans=10\n");
    std::ofstream(Dir / "file") << "x";
    IniFile inFile(Dir / "file" / "Tunerix.ini"); // a folder that is really a file
    EXPECT_FALSE(inFile.WriteInt({"General", "Scans"}, 10));
}

// Held writes reach the file only at Flush, as the same lines the writes one by one make.
TEST_F(IniFileTest, HeldWritesGoOutTogetherAtFlush) {
    Write("; settings\n[General]\nPort=COM1\n");
    IniFile ini(Path);
    ini.HoldWrites();
    EXPECT_TRUE(ini.WriteString({"General", "Port"}, "COM2"));
    EXPECT_TRUE(ini.WriteInt({"Scan", "Mute"}, 1));
    EXPECT_EQ(Read(), "; settings\n[General]\nPort=COM1\n");
    EXPECT_TRUE(ini.Flush());
    EXPECT_EQ(Read(), "; settings\n[General]\nPort=COM2\n[Scan]\nMute=1\n");
    EXPECT_TRUE(ini.WriteInt({"Scan", "Mute"}, 0)); // at once again
    EXPECT_EQ(Read(), "; settings\n[General]\nPort=COM2\n[Scan]\nMute=0\n");
    IniFile inFile(Dir / "file-is-not" / "Tunerix.ini");
    inFile.HoldWrites();
    EXPECT_TRUE(inFile.WriteInt({"General", "Scans"}, 10));
    EXPECT_FALSE(inFile.Flush()); // the failure is told at the write that happens
}

TEST(LeadingNumber, ReadsTheLeadingDecimalNumber) {
    const struct {
        const char* Text;
        int Value;
    } cases[] = {{"42", 42},
                 {" 42x", 42},
                 {"x42", 0},
                 {"", 0},
                 {"-", 0},
                 {"+7", 7},
                 {"-2147483648", -2147483647 - 1},
                 {"-99999999999", -2147483647 - 1},
                 {"0x10", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(LeadingNumber(c.Text), c.Value) << c.Text;
}

} // namespace
