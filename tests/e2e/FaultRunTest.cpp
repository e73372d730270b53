// The main window against ar8000-sim with each fault of the line: it never crashes, the
// sanitizers report nothing, every command to the window is answered within the time the
// exchanges' time-outs allow, tuning works again once the receiver answers again (where the
// port is still there), and the frequency tree saves as it was loaded.
#include "DrivenRun.h"
#include "FreqFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/wait.h>

namespace {

constexpr auto StartPatience = 90s; // sanitizer builds on a loaded machine start slowly
// A command to the window waits at most for the exchange in progress; every exchange ends
// by its time-outs within seconds, so this only catches a window that hangs.
constexpr auto ResponseLimit = 30s;
constexpr int TunesDuringFault = 8;
constexpr int RecoveryAttempts = 40;
constexpr int IdleMs = 3000;
// While the device is gone, the window must not spin: far below one whole processor.
constexpr double MaxCpuShareWhileGone = 0.8;
constexpr int TreeGroups = 20;
constexpr int ChannelsPerGroup = 15;

// A tree for the default frequency file, written as the writer writes it.
std::string FrequencyFileText(const std::filesystem::path& dir) {
    FreqEntry root;
    root.Store("All Frequencies", MinEntryFreq, MaxEntryFreq, BlankEntryStep, 0);
    for (int g = 0; g < TreeGroups; ++g) {
        const int32_t low = 140000000 + g * 1000000;
        auto group = root.New();
        group->Store("Band " + std::to_string(g), low, low + 900000, 12500, 1);
        FreqEntry* parent = group.get();
        root.Adopt(std::move(group));
        for (int c = 0; c < ChannelsPerGroup; ++c) {
            auto channel = parent->New();
            channel->Store("Ch " + std::to_string(c), low + c * 25000, low + c * 25000, 12500,
                           1 | (c % 2 ? FlagAttn : 0));
            parent->Adopt(std::move(channel));
        }
    }
    WriteFreqFile(root, dir / "reference.frq");
    return ReadText(dir / "reference.frq");
}

// True when every line of part appears in whole, in order.
bool LinesKeptInOrder(const std::string& part, const std::string& whole) {
    std::istringstream a(part), b(whole);
    std::string want, have;
    while (std::getline(a, want)) {
        bool found = false;
        while (!found && std::getline(b, have))
            found = have == want;
        if (!found) return false;
    }
    return true;
}

// Frequencies to type, each differing from the one before; a band of MHz apart from another.
std::string TuneText(int i, int bandMHz = 145) {
    return std::to_string(bandMHz + i % 3) + "." + std::to_string(100 + 25 * (i % 30)) + "M";
}
// Recovery tunes away from every frequency tuned during the fault, so that a tune cannot
// succeed by the receiver being there already.
constexpr int RecoveryBandMHz = 433;

class DrivenRun {
public:
    DrivenRun() {
        char pattern[] = "/tmp/tunerix-fault-XXXXXX";
        if (::mkdtemp(pattern)) Dir = pattern;
    }
    ~DrivenRun() {
        Program.reset();
        Sim.reset();
        if (!::testing::Test::HasFailure()) std::filesystem::remove_all(Dir);
    }

    // The simulator with the fault options, the window on its terminal; false on failure.
    bool Start(const std::vector<std::string>& faults) {
        std::vector<std::string> args = {SIM_PROGRAM, "--log", (Dir / "sim.log").string()};
        args.insert(args.end(), faults.begin(), faults.end());
        Sim = std::make_unique<Child>();
        if (!Sim->Start(args, Dir, Dir / "sim.err")) return false;
        const auto pty = Sim->ReadLine(StartPatience);
        if (!pty || pty->rfind("/dev/", 0) != 0) return false;
        std::ofstream(Dir / "Tunerix.ini") << "[General]\nPort=" << *pty << "\n";
        FrqText = FrequencyFileText(Dir);
        std::ofstream(Dir / "Tunerix.frq") << FrqText;
        Program = std::make_unique<Child>();
        if (!Program->Start({DRIVEN_PROGRAM}, Dir, Dir / "program.err")) return false;
        return Program->ReadLine(StartPatience) == "ready";
    }

    // The window's answer to a command; fails the test when it does not come in time.
    std::string Ask(const std::string& command) {
        EXPECT_TRUE(Program->WriteLine(command)) << command;
        const auto answer = Program->ReadLine(ResponseLimit);
        EXPECT_TRUE(answer.has_value()) << "no answer to \"" << command << "\" in time";
        return answer.value_or("");
    }

    // Tunes until the display shows the frequency; false when it never did.
    bool TuneWorks() {
        for (int i = 0; i < RecoveryAttempts; ++i) {
            const std::string text = TuneText(i, RecoveryBandMHz);
            const std::string answer = Ask("tune " + text);
            if (answer.empty()) return false;
            if (answer.find(text.substr(0, text.size() - 1)) != std::string::npos) return true;
        }
        return false;
    }

    double CpuShareOver(const std::string& command) {
        const double cpu = Program->CpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        Ask(command);
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
        return (Program->CpuSeconds() - cpu) / wall.count();
    }

    // Saves the tree, closes the window and checks how the program ended.
    void Finish() {
        EXPECT_EQ(Ask("savetree " + (Dir / "saved.frq").string()), "ok");
        EXPECT_TRUE(LinesKeptInOrder(FrqText, ReadText(Dir / "saved.frq")))
            << "the tree lost or changed entries";
        EXPECT_EQ(Ask("quit"), "ok");
        const auto status = Program->Wait(StartPatience);
        ASSERT_TRUE(status.has_value()) << "the window did not close";
        EXPECT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
        EXPECT_EQ(WEXITSTATUS(*status), 0);
        const auto reports = SanitizerReports(Dir / "program.err");
        EXPECT_TRUE(reports.empty()) << reports.front();
    }

    int CommandsSoFar() const { return int(LoggedCommands(Dir / "sim.log").size()); }

    std::filesystem::path Dir;
    std::unique_ptr<Child> Sim, Program;
    std::string FrqText;
};

// Commands the window sends while it starts and first tunes, measured on a clean line.
int StartUpCommands() {
    static int count = -1;
    if (count >= 0) return count;
    DrivenRun run;
    if (!run.Start({}) || run.Ask("ping") != "ok") return 0;
    count = run.CommandsSoFar();
    run.Ask("quit");
    run.Program->Wait(StartPatience);
    return count;
}

struct LineFault {
    const char* Name;
    std::vector<std::string> Options;
    bool AnswersAgain;   // the receiver comes back on the same port
    int HangupAfterMore; // commands after start-up before the line hangs up; -1: never
};

void PrintTo(const LineFault& fault, std::ostream* out) {
    *out << fault.Name;
}

const LineFault LineFaults[] = {
    {"silence_that_ends", {"--silent-for", "40"}, true, -1},
    {"dropped_bytes", {"--drop", "0.05"}, true, -1},
    {"garbage", {"--garbage", "0.05"}, true, -1},
    {"nul_bytes", {"--nul", "0.05"}, true, -1},
    {"answers_cut_short", {"--cut", "0.2"}, true, -1},
    {"overlong_lines", {"--overlong", "0.2"}, true, -1},
    {"hang_up", {"--hangup-ms", "2000"}, false, 4},
};

class FaultRun : public ::testing::TestWithParam<LineFault> {};

TEST_P(FaultRun, TheWindowKeepsAnsweringAndTheTreeStaysWhole) {
    const LineFault& fault = GetParam();
    const int startUp = StartUpCommands();
    ASSERT_GT(startUp, 0) << "the clean run did not start";
    std::vector<std::string> options = fault.Options;
    if (fault.Options.front() == "--silent-for")
        options.insert(options.end(), {"--silent-after", std::to_string(startUp + 3)});
    if (fault.HangupAfterMore >= 0)
        options.insert(options.end(),
                       {"--hangup-after", std::to_string(startUp + fault.HangupAfterMore)});
    DrivenRun run;
    ASSERT_TRUE(run.Start(options)) << "in " << run.Dir;
    for (int i = 0; i < TunesDuringFault; ++i)
        ASSERT_FALSE(run.Ask("tune " + TuneText(i)).empty());
    if (!fault.AnswersAgain)
        EXPECT_LT(run.CpuShareOver("wait " + std::to_string(IdleMs)), MaxCpuShareWhileGone);
    else
        EXPECT_TRUE(run.TuneWorks()) << "tuning did not come back";
    run.Finish();
}

INSTANTIATE_TEST_SUITE_P(LineFaults, FaultRun, ::testing::ValuesIn(LineFaults),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
