// The main window started on a settings file that is garbage, cut short, huge or not a
// file: it starts with the defaults, connected, shows no box, and its exit goes quietly.
#include "CaseName.h"
#include "WindowFixture.h"

#include "AboutPage.h"
#include "Settings.h"

#include <QScrollBar>
#include <QTimer>

#include <random>

namespace {

constexpr size_t GarbageBytes = 64 * 1024;
constexpr size_t HugeLines = 200000;
constexpr uint32_t Seed = 8000;

std::string Garbage() {
    std::mt19937 random(Seed);
    std::string text(GarbageBytes, '\0');
    for (char& c : text) {
        const unsigned byte = random() % 256;
        c = char(byte == '[' ? '{' : byte); // no section header by chance
    }
    return text;
}

std::string HugeJunk() {
    std::string text;
    for (size_t i = 0; i < HugeLines; ++i)
        text += "junk line " + std::to_string(i) + " = no key of ours\n";
    return text;
}

struct BadSettings {
    const char* Name;
    std::function<std::string()> Text; // null: a folder takes the file's place
};

void PrintTo(const BadSettings& bad, std::ostream* out) {
    *out << bad.Name;
}

const BadSettings BadSettingsFiles[] = {
    {"garbage", Garbage},
    {"cut_inside_the_first_header", [] { return std::string("[Gene"); }},
    {"huge", HugeJunk},
    {"a_folder", nullptr},
};

class BadSettingsStart : public WindowTest, public ::testing::WithParamInterface<BadSettings> {};

TEST_P(BadSettingsStart, StartsWithTheDefaultsAndSaysNothing) {
    if (GetParam().Text) {
        WriteFile(IniFileName, GetParam().Text());
    } else {
        std::filesystem::remove(Dir / IniFileName);
        std::filesystem::create_directory(Dir / IniFileName);
    }
    MainWindow& w = Open();
    EXPECT_EQ(Port, PlantedPort); // no port named: the first stable one is proposed
    EXPECT_EQ(Baud, Default::Speed);
    EXPECT_EQ(LineEnd, "\r\n");
    EXPECT_TRUE(w.IsConnected());
    EXPECT_EQ(w.Current, w.TuneSheet);
    EXPECT_EQ(Control<QScrollBar>(w.AboutSheet, "Scan and search speed")->value(), Default::Scans);
    EXPECT_EQ(w.SearchTimer->interval(), Limit::MsPerSecond / Limit::MaxScans); // the fastest
    Close();
    EXPECT_TRUE(Boxes.empty()) << Boxes.front();
}

INSTANTIATE_TEST_SUITE_P(BadSettingsFiles, BadSettingsStart, ::testing::ValuesIn(BadSettingsFiles),
                         NamedBy<&BadSettings::Name>{});

} // namespace
