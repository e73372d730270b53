// A large tree saved again and again by a child process that is killed at chosen and at
// random moments of the save: the file is every time one of the two complete versions.
#include "FreqFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <poll.h>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int Groups = 100;
constexpr int ChannelsPerGroup = 120; // 12,000 channels: a file of some 700 kB
constexpr int32_t GroupWidthHz = 1000000;
constexpr int32_t ChannelStepHz = 5000;
constexpr int32_t FirstGroupHz = 100000000;
constexpr int Rounds = 16;
constexpr int MaxRandomDelayMs = 40;
constexpr int PatienceMs = 60000; // generous: a loaded machine with a slow disk
constexpr uint32_t Seed = 8000;

// Two versions of the tree that differ in every line.
std::unique_ptr<FreqEntry> LargeTree(const char* version) {
    auto root = std::make_unique<FreqEntry>();
    root->Store("All Frequencies", MinEntryFreq, MaxEntryFreq, BlankEntryStep, 0);
    for (int g = 0; g < Groups; ++g) {
        const int32_t low = FirstGroupHz + g * GroupWidthHz;
        auto group = root->New();
        group->Store("Group " + std::to_string(g) + " " + version, low,
                     low + GroupWidthHz - ChannelStepHz, ChannelStepHz, 1);
        FreqEntry* parent = group.get();
        root->Adopt(std::move(group));
        for (int c = 0; c < ChannelsPerGroup; ++c) {
            auto channel = parent->New();
            const int32_t hz = low + c * ChannelStepHz;
            channel->Store(std::string("Channel ") + version + std::to_string(c), hz, hz,
                           ChannelStepHz, c % 6);
            parent->Adopt(std::move(channel));
        }
    }
    return root;
}

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Tells the parent once that the save has reached its pauseAt-th write; with pause, it then
// waits there to be killed.
struct SaveProbe {
    int Fd;
    int PauseAt;
    bool Pause;
    int Writes = 0;
    long operator()(int fd, const char* data, std::size_t size) {
        if (++Writes == PauseAt) {
            const char byte = 1;
            if (::write(Fd, &byte, 1) != 1) _exit(2);
            if (Pause)
                for (;;)
                    ::pause();
        }
        return ::write(fd, data, size);
    }
};

// The child: saves first (complete), then second for ever, each save probed.
[[noreturn]] void SaveForEver(const FreqEntry& first, const FreqEntry& second,
                              const std::filesystem::path& target, SaveProbe probe) {
    if (WriteFreqFile(first, target) != 1) _exit(1);
    for (;;) {
        SaveProbe each = probe;
        if (WriteFreqFile(second, target, std::ref(each)) != 1) _exit(1);
        probe.PauseAt = 0; // the parent has been told; later saves run unprobed
        probe.Fd = -1;
    }
}

bool WaitReadable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, PatienceMs) == 1;
}

// Kills the child and reaps it: true when the kill ended it (it had not failed by itself).
bool KilledByUs(pid_t child) {
    ::kill(child, SIGKILL);
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFSIGNALED(status);
}

class SaveKill : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tunerix-savekill-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        Dir = pattern;
        Target = Dir / "Tunerix.frq";
        Old = LargeTree("old");
        New = LargeTree("new");
        ASSERT_EQ(WriteFreqFile(*Old, Dir / "old.frq"), 1);
        ASSERT_EQ(WriteFreqFile(*New, Dir / "new.frq"), 1);
        OldText = ReadAll(Dir / "old.frq");
        NewText = ReadAll(Dir / "new.frq");
    }
    void TearDown() override { std::filesystem::remove_all(Dir); }

    std::filesystem::path Dir, Target;
    std::unique_ptr<FreqEntry> Old, New;
    std::string OldText, NewText;
};

TEST_F(SaveKill, TheFileIsAlwaysTheOldOrTheNewOne) {
    const int writesPerSave = int(NewText.size() / (64 * 1024)) + 1;
    ASSERT_GT(writesPerSave, 4) << "the tree is too small to be cut into pieces";
    std::mt19937 random(Seed);
    int sawOld = 0;
    for (int round = 0; round < Rounds; ++round) {
        // Even rounds stop the save inside its writes; odd ones kill it at a random moment
        // after it began, which may be while it syncs or renames or in a later save.
        const bool pause = round % 2 == 0;
        const int pauseAt = pause ? 2 + round * 7 % (writesPerSave - 2) : 1;
        const bool oldFirst = round % 4 < 2;
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            SaveForEver(oldFirst ? *Old : *New, oldFirst ? *New : *Old, Target,
                        SaveProbe{fds[1], pauseAt, pause});
        }
        ::close(fds[1]);
        const bool reached = WaitReadable(fds[0]);
        if (!pause)
            std::this_thread::sleep_for(
                std::chrono::milliseconds(random() % (MaxRandomDelayMs + 1)));
        const bool killed = KilledByUs(child);
        ::close(fds[0]);
        ASSERT_TRUE(reached) << "round " << round << ": the save never began";
        ASSERT_TRUE(killed) << "round " << round << ": the child failed to save";

        const std::string now = ReadAll(Target);
        EXPECT_TRUE(now == OldText || now == NewText)
            << "round " << round << ": " << now.size() << " bytes, neither version";
        if (pause) {
            // Stopped inside the second save: the first one's file is still there, whole.
            EXPECT_EQ(now == OldText, oldFirst) << "round " << round;
            sawOld += now == OldText;
        }
        auto reread = std::make_unique<FreqEntry>();
        reread->Store("All Frequencies", MinEntryFreq, MaxEntryFreq, BlankEntryStep, 0);
        EXPECT_EQ(ReadFreqFile(*reread, Target), Groups * (ChannelsPerGroup + 1));
    }
    EXPECT_GT(sawOld, 0);
}

// The byte writer that the CSV export, the lockouts and the activity export share: killed at
// random moments while it replaces a file again and again, the file is one version, whole.
TEST_F(SaveKill, TheSharedAtomicWriterLeavesOneWholeVersion) {
    std::mt19937 random(Seed + 1);
    for (int round = 0; round < Rounds; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            if (!WriteFileAtomically(Target, OldText)) _exit(1);
            const char byte = 1;
            if (::write(fds[1], &byte, 1) != 1) _exit(2);
            for (int i = 0;; ++i)
                if (!WriteFileAtomically(Target, i % 2 ? OldText : NewText)) _exit(1);
        }
        ::close(fds[1]);
        const bool reached = WaitReadable(fds[0]);
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % (MaxRandomDelayMs + 1)));
        const bool killed = KilledByUs(child);
        ::close(fds[0]);
        ASSERT_TRUE(reached) << "round " << round << ": the first write never ended";
        ASSERT_TRUE(killed) << "round " << round << ": the child failed to write";
        const std::string now = ReadAll(Target);
        EXPECT_TRUE(now == OldText || now == NewText) << "round " << round << ": " << now.size();
    }
}

} // namespace
