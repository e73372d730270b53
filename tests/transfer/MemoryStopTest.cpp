// A memory transfer ends at its next channel once the receiver's stop is asked for: the
// program closing the link waits for one channel, not for a whole bank.
#include "FreqEntry.h"
#include "MemoryTransfer.h"
#include "SimLink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

namespace {

// Asks for the stop once it has sent or heard a number of lines since Arm.
class StoppingSim : public SimAR8000 {
public:
    StoppingSim() { WatchStop(&Stop); }
    void Arm(int lines) {
        Left = lines;
        Stop = lines == 0;
    }
    char ReadChar() override { return Count(SimAR8000::ReadChar()); }
    bool WriteChar(char c) override {
        Count(c == '\r' ? '\n' : 0); // each command line counts once
        return SimAR8000::WriteChar(c);
    }
    std::atomic<bool> Stop{false};

private:
    char Count(char c) {
        if (c == '\n' && Left > 0 && --Left == 0) Stop = true;
        return c;
    }
    int Left = -1;
};

std::unique_ptr<FreqEntry> Channels(int count) {
    auto list = std::make_unique<FreqEntry>();
    for (int i = 0; i < count; ++i) {
        auto e = std::make_unique<FreqEntry>();
        const int32_t hz = 145000000 + i * 25000;
        e->Store("Ch" + std::to_string(i), hz, hz, 25000, 1);
        list->Adopt(std::move(e));
    }
    return list;
}

int Count(const FreqEntry& group) {
    int n = 0;
    for (const FreqEntry* c = group.GetFirstChild(); c; c = c->GetNext())
        ++n;
    return n;
}

TEST(MemoryStop, ABankListingEndsAtTheNextChannel) {
    const struct {
        int LinesBeforeStop; // -1: never
        int Channels;
    } cases[] = {{-1, 50}, {0, 0}, {1, 0}, {2, 0}, {3, 1}, {12, 10}};
    for (const auto& c : cases) {
        StoppingSim sim;
        ASSERT_EQ(UploadScanBank(sim, 'c', *Channels(50)), 50);
        // The command's own line, then one line per channel: the channel whose line brought
        // the stop is not taken.
        sim.Arm(c.LinesBeforeStop);
        FreqEntry bank;
        DownloadScanBank(sim, 'c', bank);
        EXPECT_EQ(Count(bank), c.Channels) << "stop after " << c.LinesBeforeStop << " lines";
    }
}

TEST(MemoryStop, AnUploadAndTheRangesEndAtTheNextOne) {
    StoppingSim sim;
    sim.Arm(0);
    EXPECT_EQ(UploadScanBank(sim, 'c', *Channels(50)), 0);
    sim.Arm(-1);
    FreqEntry ranges;
    sim.Stop = true;
    DownloadSearchRanges(sim, ranges);
    EXPECT_EQ(Count(ranges), 0);
    sim.Stop = false;
    DownloadSearchRanges(sim, ranges);
    EXPECT_GT(Count(ranges), 0); // the simulator's ranges, when nothing stops them
}

} // namespace
