// The memory transfer over a real pseudo-terminal, against the simulator program.
#include "ChildProcess.h"
#include "FreqEntry.h"
#include "MemoryTransfer.h"
#include "Win8000.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

Lines Children(const FreqEntry& group) {
    Lines out;
    for (const FreqEntry* c = group.GetFirstChild(); c; c = c->GetNext())
        out.push_back(c->GetName() + " " + std::to_string(c->GetMinFreq()) + " " +
                      std::to_string(c->GetStep()) + " " + std::to_string(c->GetFlags()));
    return out;
}

TEST(AR8000MemorySim, BanksAndRangesTravelBothWays) {
    SimProcess sim;
    ASSERT_FALSE(sim.DevicePath().empty()) << "ar8000-sim did not start";
    Lines boxes;
    Win8000 r(sim.DevicePath().c_str(), 9600, "\r\n",
              [&boxes](const char* text) { boxes.push_back(text); });
    ASSERT_TRUE(r.IsOpen());

    std::unique_ptr<FreqEntry> ranges = DownloadSearchRanges(r);
    EXPECT_EQ(Children(*ranges), (Lines{"Airband 118000000 25000 2", "2m Band 144000000 12500 1"}));

    FreqEntry source;
    const struct {
        const char* name;
        int32_t hz, step, flags;
    } channels[] = {{"Tower", 118700000, 25000, 2},
                    {"Repeat1", 145500000, 12500, FlagAttn | 1},
                    {"Marine", 156800000, 25000, FlagAuto | 1}};
    for (const auto& c : channels) {
        auto e = std::make_unique<FreqEntry>();
        e->Store(c.name, c.hz, c.hz, c.step, c.flags);
        source.Adopt(std::move(e));
    }
    EXPECT_EQ(UploadScanBank(r, 'b', source), 3);
    std::unique_ptr<FreqEntry> bank = DownloadScanBank(r, 'b');
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(Children(*bank), Children(source));

    EXPECT_TRUE(ClearScanBank(r, 'b'));
    FreqEntry empty;
    EXPECT_EQ(DownloadScanBank(r, 'b', empty).GetFirstChild(), nullptr);
    // Silence is what ends an empty listing's wait; only a failure shows a box.
    r.SetErrorBoxes(0);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

} // namespace
