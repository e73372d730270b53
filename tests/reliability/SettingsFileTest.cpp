// Settings files that are garbage, cut short, huge or unreadable: every key the file does
// not hold reads as its default, and nothing fails loudly.
#include "CaseName.h"
#include "IniFile.h"
#include "Settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <unistd.h>

namespace {

// Passed as the default for every key, so getting it back shows that the file supplied no value.
constexpr const char* Absent = "(absent)";
constexpr int32_t AbsentNumber = -7;
constexpr size_t GarbageBytes = 64 * 1024;
constexpr size_t HugeLines = 200000;
constexpr size_t HugeLineBytes = 8 * 1024 * 1024;
constexpr uint32_t Seed = 8000;

// The cut rows slice this text: its first 5 characters are "[Gene", and a cut 2 characters into
// "4800" leaves "Speed=48" as the last line, with no line end.
const std::string WindowsFile = "[General]\r\nPort=COM2\r\nSpeed=4800\r\nLineFeed=0\r\n"
                                "[Search]\r\nStep=12500\r\nFreq=145500000\r\n";

// The seed is fixed, so each run gets the same bytes. Without NULs, a zero byte becomes a line
// feed, which keeps the length and adds line breaks.
std::string Garbage(size_t bytes, bool withNul) {
    std::mt19937 random(Seed);
    std::string text(bytes, '\0');
    for (char& c : text) {
        c = char(random() % 256);
        if (!withNul && c == 0) c = '\n';
        if (c == '[') c = '{'; // no section header by chance
    }
    return text;
}

struct BadFile {
    const char* Name;
    std::function<void(const std::filesystem::path&)> Make;
    // Where this is null, Port falls through to the last branch of the test and is checked like
    // any other key.
    const char* PortExpected; // nullptr: absent; every key but Port and Speed is absent
    int32_t SpeedExpected;
};

// The temporary stream is closed at the end of the statement, so the bytes are written out before
// the settings are read. Binary mode keeps each CR LF as given.
void Write(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

const BadFile BadFiles[] = {
    {"garbage", [](const auto& p) { Write(p, Garbage(GarbageBytes, false)); }, nullptr,
     AbsentNumber},
    {"binary with NUL bytes", [](const auto& p) { Write(p, Garbage(GarbageBytes, true)); }, nullptr,
     AbsentNumber},
    {"cut inside the first header", [](const auto& p) { Write(p, WindowsFile.substr(0, 5)); },
     nullptr, AbsentNumber},
    {"cut inside a value",
     [](const auto& p) { Write(p, WindowsFile.substr(0, WindowsFile.find("4800") + 2)); }, "COM2",
     48},
    {"huge, of junk lines",
     [](const auto& p) {
         // Each line has an equals sign and so looks like a setting, yet no section header comes
         // before it.
         std::ofstream out(p, std::ios::binary);
         for (size_t i = 0; i < HugeLines; ++i)
             out << "junk line " << i << " = no key of ours\n";
     },
     nullptr, AbsentNumber},
    {"huge, one line, settings after it",
     [](const auto& p) {
         // The valid section after the 8 MiB line shows that an overlong line neither ends the
         // reading nor swallows what follows it.
         Write(p, std::string(HugeLineBytes, 'x') + "\n[General]\nPort=COM2\nSpeed=4800\n");
     },
     "COM2", 4800},
    {"a folder", [](const auto& p) { std::filesystem::create_directory(p); }, nullptr,
     AbsentNumber},
    {"a dangling link",
     [](const auto& p) { std::filesystem::create_symlink(p.parent_path() / "gone", p); }, nullptr,
     AbsentNumber},
    {"empty", [](const auto& p) { Write(p, ""); }, nullptr, AbsentNumber},
};

class SettingsFile : public ::testing::TestWithParam<BadFile> {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this has to be a writable array, not a
        // pointer to a literal.
        char pattern[] = "/tmp/tunerix-ini-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        Dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(Dir); }
    std::filesystem::path Dir;
};

void PrintTo(const BadFile& file, std::ostream* out) {
    *out << file.Name;
}

TEST_P(SettingsFile, KeysItDoesNotHoldReadAsTheirDefaults) {
    const std::filesystem::path path = Dir / IniFileName;
    GetParam().Make(path);
    const IniFile ini(path);
    for (const IniKey& key : Key::All) {
        // Section and name are compared together, so a key of the same name in another section is
        // still expected to be absent.
        const bool port = key.Name == Key::Port.Name && key.Section == Key::Port.Section;
        const bool speed = key.Name == Key::Speed.Name && key.Section == Key::Speed.Section;
        const std::string text = ini.ReadString(key, Absent);
        const int32_t number = ini.ReadInt(key, AbsentNumber);
        if (port && GetParam().PortExpected) {
            EXPECT_EQ(text, GetParam().PortExpected);
        } else if (speed) {
            // Speed is checked only as a number, in every row: 48 for the value cut short, 4800
            // after the huge line, and the absent number elsewhere.
            EXPECT_EQ(number, GetParam().SpeedExpected);
        } else {
            // The key is named in the message because one loop checks them all and goes on after a
            // failure.
            EXPECT_EQ(text, Absent) << key.Section << "/" << key.Name;
            EXPECT_EQ(number, AbsentNumber) << key.Section << "/" << key.Name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BadFiles, SettingsFile, ::testing::ValuesIn(BadFiles),
                         NamedBy<&BadFile::Name>{});

// Where the file cannot be read, it cannot be written either: the write says so, quietly.
TEST(SettingsFileWrite, AFolderInThePlaceOfTheFileRefusesTheWrite) {
    char pattern[] = "/tmp/tunerix-ini-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path dir = pattern;
    std::filesystem::create_directory(dir / IniFileName);
    IniFile ini(dir / IniFileName);
    EXPECT_FALSE(ini.WriteInt(Key::Speed, Default::Speed));
    // The folder must still be there: a refused write may not remove it or put a file in its
    // place.
    EXPECT_TRUE(std::filesystem::is_directory(dir / IniFileName));
    std::filesystem::remove_all(dir);
}

} // namespace
