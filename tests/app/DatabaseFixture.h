// A frequency database over a small tree, and the tree as the .frq writer saves it.
#pragma once

#include "EntryTestUtil.h"
#include "FreqFile.h"
#include "FrequencyDatabase.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

// Airband, 2m with a folder of repeaters, Marine with one channel, FM broadcast.
inline std::unique_ptr<FreqEntry> FixtureTree() {
    auto tree = std::make_unique<FreqEntry>(); // a holder: its children become the root's
    FreqEntry* air = AddChild(*tree, "Airband", 118 * MHz, 137 * MHz, 25 * kHz, 2);
    AddChild(*air, "Tower", 118100000, 118100000, 25 * kHz, 2);
    AddChild(*air, "Approach", 119450000, 119450000, 25 * kHz, 2);
    FreqEntry* two = AddChild(*tree, "2m", 144 * MHz, 146 * MHz, 12500, 1);
    FreqEntry* rep = AddChild(*two, "Repeaters", 145600000, 145800000, 12500, 1);
    AddChild(*rep, "R0", 145600000, 145600000, 12500, 1);
    AddChild(*rep, "R1", 145612500, 145612500, 12500, 1);
    AddChild(*two, "Simplex", 145500000, 145500000, 12500, 1);
    FreqEntry* marine = AddChild(*tree, "Marine", 156 * MHz, 162 * MHz, 25 * kHz, 1);
    AddChild(*marine, "Ch16", 156800000, 156800000, 25 * kHz, 1);
    AddChild(*tree, "FM broadcast", 87500000, 108 * MHz, 100 * kHz, 0);
    return tree;
}

class DatabaseTest : public ::testing::Test {
public:
    explicit DatabaseTest(std::size_t maxUndoEntries = MaxUndoEntries)
        : Db(nullptr, maxUndoEntries) {
        Db.Start(FixtureTree(), false);
    }

    // The first entry of the tree named name, or null.
    FreqEntry* Find(std::string_view name) const {
        for (FreqEntry* e = &Db.Root(); e; e = FreqEntry::NextInTree(e, &Db.Root()))
            if (e->GetName() == name) return e;
        return nullptr;
    }
    FreqEntry& At(std::string_view name) const {
        FreqEntry* e = Find(name);
        EXPECT_NE(e, nullptr) << name;
        return e ? *e : Db.Root();
    }

    // The bytes a save of the tree writes now.
    std::string Saved() {
        EXPECT_TRUE(Dir.Made());
        const std::filesystem::path file = Dir / "saved.frq";
        std::string why;
        EXPECT_EQ(WriteFreqFile(Db.Root(), file, &why), 1) << why;
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // A step that adds one channel under 2m, at a frequency of its own by n.
    bool AddChannel(int n) {
        const int32_t hz = 144 * MHz + n * 1000;
        return Db.Add(At("2m"), MakeEntry(Numbered("Ch ", n), hz, hz, 12500, 1),
                      QStringLiteral("New entry")) != nullptr;
    }

    FrequencyDatabase Db;
    ScratchDir Dir{"database"};
};
