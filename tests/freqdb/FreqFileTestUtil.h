// The example tree of the frequency file format and a scratch folder for file tests.
#pragma once

#include "EntryTestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

// Airband, 2m amateur band with repeaters, FM broadcast; modes and switches as the example.
inline std::unique_ptr<FreqEntry> ExampleTree() {
    auto root = std::make_unique<FreqEntry>();
    // The root is not written to a file, so ExampleText has eight lines for the eight entries
    // added below.
    root->Store("All Frequencies", MinEntryFreq, MaxEntryFreq, BlankEntryStep, 0);
    FreqEntry* air = AddChild(*root, "Airband", 118 * MHz, 137 * MHz, 25 * kHz, 2);
    AddChild(*air, "Tower", 118100000, 118100000, 25 * kHz, 2);
    AddChild(*air, "Approach and departure", 119450000, 119450000, 25 * kHz, 2 | FlagAttn);
    FreqEntry* two = AddChild(*root, "2m amateur band", 144 * MHz, 146 * MHz, 12500, 1);
    FreqEntry* rep = AddChild(*two, "Repeaters", 145600000, 145800000, 12500, 1);
    AddChild(*rep, "R0", 145600000, 145600000, 12500, 1 | FlagSquelch);
    AddChild(*rep, "R1", 145612500, 145612500, 12500, 1 | FlagMute);
    // Last although its frequency is the lowest: entries are expected in the order of adding, not
    // of frequency.
    AddChild(*root, "FM broadcast", 87500000, 108 * MHz, 100 * kHz, 0 | FlagAuto);
    return root;
}

// Must change together with ExampleTree, as the written file is compared byte for byte. Tabs of 8
// fill the name up to column 40: Airband has 7 characters and takes five, an indented "Approach
// and departure" ends at 8 + 22 = 30 and takes two.
constexpr const char* ExampleText = "Airband\t\t\t\t\t118MHz-137MHz\t\tAM\t.\t25kHz\n"
                                    "\tTower\t\t\t\t118.1MHz\t\tAM\t.\t25kHz\n"
                                    "\tApproach and departure\t\t119.45MHz\t\tAM\tT\t25kHz\n"
                                    "2m amateur band\t\t\t\t144MHz-146MHz\t\tNFM\t.\t12.5kHz\n"
                                    "\tRepeaters\t\t\t145.6MHz-145.8MHz\tNFM\t.\t12.5kHz\n"
                                    "\t\tR0\t\t\t145.6MHz\t\tNFM\tS\t12.5kHz\n"
                                    "\t\tR1\t\t\t145.6125MHz\t\tNFM\tM\t12.5kHz\n"
                                    "FM broadcast\t\t\t\t87.5MHz-108MHz\t\tWFM\tA\t100kHz\n";

// A root like the main window's: the whole range, mode WFM, the blank step.
inline std::unique_ptr<FreqEntry> EmptyRoot() {
    auto root = std::make_unique<FreqEntry>();
    root->Store("All Frequencies", MinEntryFreq, MaxEntryFreq, BlankEntryStep, 0);
    return root;
}

// A fresh folder per test, removed afterwards.
class FileTest : public ::testing::Test {
protected:
    std::filesystem::path Folder;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process number and test name keep test programs running side by side out of each other's
        // folders.
        Folder = std::filesystem::temp_directory_path() /
                 (Numbered("freqdb-", ::getpid()) + "-" + info->name());
        // An earlier run that was killed may have left a folder of the same name, which would
        // upset FilesInFolder.
        std::filesystem::remove_all(Folder);
        std::filesystem::create_directories(Folder);
    }
    void TearDown() override { std::filesystem::remove_all(Folder); }

    // Gives an empty string for a file that cannot be opened too, so check the save before
    // expecting "".
    static std::string ReadAll(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The view carries its length, so NUL bytes reach the disk. The temporary stream closes the
    // file before the function returns.
    static void WriteText(const std::filesystem::path& path, std::string_view text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    // Counts direct entries only, subfolders included.
    std::size_t FilesInFolder() const {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& f : std::filesystem::directory_iterator(Folder))
            ++n;
        return n;
    }
};
