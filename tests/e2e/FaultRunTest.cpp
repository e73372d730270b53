// The main window against ar8000-sim with each fault of the line: it never crashes, the
// sanitizers report nothing, every command to the window is answered within the time the
// exchanges' time-outs allow, tuning works again once the receiver answers again (where the
// port is still there), and the frequency tree saves as it was loaded.
#include "../reliability/LinesKept.h"
#include "CaseName.h"
#include "DrivenRun.h"
#include "FreqFile.h"

#include <gtest/gtest.h>

#include <algorithm>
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
constexpr int RecoveryAttempts = 40;
constexpr int IdleMs = 3000;
// While the device is gone, the window must not spin: it waits out each byte time-out and
// uses a few per cent of a processor; a loop that spins would take most of one.
constexpr double MaxCpuShareWhileGone = 0.5;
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

// Frequencies to type, each different from the one before, within three MHz from bandMHz.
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
    // byLink: the simulator's stable link is the port, as a by-id path would be.
    bool Start(const std::vector<std::string>& faults, const std::string& moreSettings = "",
               bool byLink = false) {
        std::vector<std::string> args = {SIM_PROGRAM, "--log", (Dir / "sim.log").string()};
        if (byLink) args.insert(args.end(), {"--link", (Dir / "ar8000").string()});
        args.insert(args.end(), faults.begin(), faults.end());
        Sim = std::make_unique<Child>();
        if (!Sim->Start(args, Dir, Dir / "sim.err")) return false;
        const auto pty = Sim->ReadLine(StartPatience);
        if (!pty || pty->rfind("/dev/", 0) != 0) return false;
        const std::string port = byLink ? (Dir / "ar8000").string() : *pty;
        std::ofstream(Dir / "Tunerix.ini") << "[General]\nPort=" << port << "\n" << moreSettings;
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
        const std::string saved = ReadText(Dir / "saved.frq");
        EXPECT_TRUE(LinesKeptInOrder(FrqText, saved)) << "the tree lost or changed entries";
        FreqEntry reloaded;
        reloaded.Store("All Frequencies", MinEntryFreq, MaxEntryFreq, BlankEntryStep, 0);
        ReadFreqFile(reloaded, Dir / "saved.frq");
        ASSERT_EQ(WriteFreqFile(reloaded, Dir / "resaved.frq"), 1);
        EXPECT_EQ(ReadText(Dir / "resaved.frq"), saved) << "the saved tree reloads differently";
        EXPECT_EQ(Ask("quit"), "ok");
        const auto status = Program->Wait(StartPatience);
        ASSERT_TRUE(status.has_value()) << "the window did not close";
        EXPECT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
        EXPECT_EQ(WEXITSTATUS(*status), 0);
        EXPECT_TRUE(LinesKeptInOrder(FrqText, ReadText(Dir / "Tunerix.frq")))
            << "the program's own save lost or changed entries";
        const auto reports = SanitizerReports(Dir / "program.err");
        EXPECT_TRUE(reports.empty()) << reports.front();
        // The simulator too ends cleanly, leak check included, whatever the line went through.
        Sim->Signal(SIGTERM);
        const auto simStatus = Sim->Wait(StartPatience);
        EXPECT_TRUE(simStatus && WIFEXITED(*simStatus) && WEXITSTATUS(*simStatus) == 0);
        const auto simReports = SanitizerReports(Dir / "sim.err");
        EXPECT_TRUE(simReports.empty()) << simReports.front();
    }

    // Commands before the first one of the timer (the level poll): those of start-up itself.
    int StartUpCommandsLogged() const {
        const std::vector<std::string> commands = LoggedCommands(Dir / "sim.log");
        int n = 0;
        while (n < int(commands.size()) && commands[size_t(n)] != "LM")
            ++n;
        return n;
    }

    std::filesystem::path Dir;
    std::unique_ptr<Child> Sim, Program;
    std::string FrqText;
};

// Commands the window sends while it starts, measured on a clean line.
int StartUpCommands() {
    static int count = -1;
    if (count >= 0) return count;
    DrivenRun run;
    if (!run.Start({}) || run.Ask("ping") != "ok") return 0;
    count = run.StartUpCommandsLogged();
    run.Ask("quit");
    run.Program->Wait(StartPatience);
    return count;
}

// What the window does while the line is faulty: commands to the driven window.
const std::vector<std::string> Tuning = {"tune 145.1M", "tune 145.125M", "tune 146.15M",
                                         "tune 147.175M"};
const std::vector<std::string> Searching = {"tab Search", "click Search Start", "wait 2500"};
const std::vector<std::string> Scanning = {"scanlist", "tab Scan", "click Scan Scan", "wait 2500"};
const std::vector<std::string> Downloading = {"click AR8000 Download All Banks"};
const std::vector<std::string> Everything = {
    "tune 145.1M", "tune 146.15M",
    "tab Search",  "click Search Start",
    "wait 2000",   "scanlist",
    "tab Scan",    "click Scan Scan",
    "wait 2000",   "click AR8000 Download All Banks",
    "tab Tune",
};

struct LineFault {
    const char* Name;
    std::vector<std::string> Options;
    std::vector<std::string> Steps;
    // Commands after start-up before the fault begins; -1: from the start.
    int FaultAfter;
    bool AnswersAgain; // false: the port is gone for good (a hang-up)
};

void PrintTo(const LineFault& fault, std::ostream* out) {
    *out << fault.Name;
}

const LineFault LineFaults[] = {
    {"silence_that_ends", {"--silent-for", "60"}, Everything, 3, true},
    {"dropped_bytes", {"--drop", "0.03"}, Everything, -1, true},
    {"garbage", {"--garbage", "0.03"}, Everything, -1, true},
    {"nul_bytes", {"--nul", "0.03"}, Everything, -1, true},
    {"answers_cut_short", {"--cut", "0.1"}, Everything, -1, true},
    {"overlong_lines", {"--overlong", "0.1"}, Everything, -1, true},
    {"hang_up_while_tuning", {"--hangup-ms", "2000"}, Tuning, 4, false},
    {"hang_up_while_searching", {"--hangup-ms", "2000"}, Searching, 12, false},
    {"hang_up_while_scanning", {"--hangup-ms", "2000"}, Scanning, 12, false},
    {"hang_up_while_downloading_banks", {"--hangup-ms", "2000"}, Downloading, 6, false},
};

class FaultRun : public ::testing::TestWithParam<LineFault> {};

TEST_P(FaultRun, TheWindowKeepsAnsweringAndTheTreeStaysWhole) {
    const LineFault& fault = GetParam();
    std::vector<std::string> options = fault.Options;
    if (fault.FaultAfter >= 0) {
        const int startUp = StartUpCommands();
        ASSERT_GT(startUp, 0) << "the clean run did not start";
        const bool hangUp = !fault.AnswersAgain;
        options.insert(options.end(), {hangUp ? "--hangup-after" : "--silent-after",
                                       std::to_string(startUp + fault.FaultAfter)});
    }
    DrivenRun run;
    ASSERT_TRUE(run.Start(options)) << "in " << run.Dir;
    for (const std::string& step : fault.Steps) {
        const std::string answer = run.Ask(step);
        ASSERT_FALSE(answer.empty()) << step;
        EXPECT_EQ(answer.rfind("ok", 0), 0u) << step << ": " << answer;
    }
    if (fault.AnswersAgain) {
        EXPECT_TRUE(run.TuneWorks()) << "tuning did not come back";
    } else {
        EXPECT_LT(run.CpuShareOver("wait " + std::to_string(IdleMs)), MaxCpuShareWhileGone);
        EXPECT_EQ(run.Ask("ping"), "ok");
        // The simulator names its new terminal once the line is back: the hang-up happened.
        EXPECT_TRUE(run.Sim->ReadLine(ResponseLimit).has_value()) << "the line never hung up";
    }
    run.Finish();
}

// On a slow line a sweep step holds the receiver for most of a second; the window still
// takes a page switch and a keypad entry while it runs. Proven by order, not by a clock: a
// ping sent after the switch is answered before the switch is (which waits for the
// receiver), so the message loop ran while the engine worked.
TEST(SlowLine, TheWindowAnswersWhileASweepRuns) {
    DrivenRun run;
    ASSERT_TRUE(run.Start({"--baud", "1200"}, "Speed=1200\nScans=20\n")) << "in " << run.Dir;
    EXPECT_EQ(run.Ask("tab Search").rfind("ok", 0), 0u);
    EXPECT_EQ(run.Ask("click Search >>").rfind("ok", 0), 0u);
    ASSERT_TRUE(run.Program->WriteLine("tab Tune"));
    ASSERT_TRUE(run.Program->WriteLine("ping"));
    EXPECT_EQ(run.Program->ReadLine(ResponseLimit), "ok");
    const auto switched = run.Program->ReadLine(ResponseLimit);
    ASSERT_TRUE(switched.has_value());
    EXPECT_EQ(switched->rfind("ok", 0), 0u) << *switched;
    EXPECT_NE(run.Ask("tune 145.5M").find("145.50000MHz"), std::string::npos);
    run.Finish();
}

// The cable pulled and plugged in again: the simulator hangs up during a search, a scan or
// while the Tune page idles, and comes back on the same link. The window reconnects by
// itself and what ran goes on: the simulator keeps getting that activity's commands.
struct Replug {
    const char* Name;
    std::vector<std::string> Steps;
    const char* Goes; // a command that shows the activity going on
};

void PrintTo(const Replug& r, std::ostream* out) {
    *out << r.Name;
}

class Cable : public ::testing::TestWithParam<Replug> {};

TEST_P(Cable, TheWindowReconnectsByItselfAndGoesOn) {
    const int startUp = StartUpCommands();
    ASSERT_GT(startUp, 0) << "the clean run did not start";
    const int hangUpAfter = startUp + 30;
    DrivenRun run;
    ASSERT_TRUE(run.Start({"--hangup-after", std::to_string(hangUpAfter), "--hangup-ms", "1500"},
                          "Scans=20\n", /*byLink=*/true))
        << "in " << run.Dir;
    for (const std::string& step : GetParam().Steps)
        EXPECT_EQ(run.Ask(step).rfind("ok", 0), 0u) << step;
    // The simulator names its new terminal once it is back.
    ASSERT_TRUE(run.Sim->ReadLine(ResponseLimit).has_value()) << "the line never hung up";
    // The window says it is back; commands the simulator logged while it was hanging up do
    // not count as the activity going on, only those after that.
    bool back = false;
    for (int i = 0; i < 40 && !back; ++i) {
        EXPECT_EQ(run.Ask("wait 250"), "ok");
        back = run.Ask("display").find("Receiver lost") == std::string::npos;
    }
    ASSERT_TRUE(back) << "the window never reconnected";
    const size_t backAt = std::max(LoggedCommands(run.Dir / "sim.log").size(), size_t(hangUpAfter));
    bool goesOn = false;
    for (int i = 0; i < 40 && !goesOn; ++i) {
        EXPECT_EQ(run.Ask("wait 250"), "ok");
        const std::vector<std::string> log = LoggedCommands(run.Dir / "sim.log");
        int after = 0;
        for (size_t k = backAt; k < log.size(); ++k)
            if (log[k].rfind(GetParam().Goes, 0) == 0) ++after;
        goesOn = after >= 5;
    }
    EXPECT_TRUE(goesOn) << "no " << GetParam().Goes << " after the receiver came back";
    EXPECT_TRUE(run.TuneWorks()) << "tuning did not come back";
    run.Finish();
}

INSTANTIATE_TEST_SUITE_P(
    Replugs, Cable,
    ::testing::Values(Replug{"Searching", {"tab Search", "click Search Start"}, R"(\x1E)"},
                      Replug{"Scanning", {"scanlist", "tab Scan", "click Scan Scan"}, "RF"},
                      Replug{"Idle", {"tab Tune"}, "LM"}),
    NamedBy<&Replug::Name>{});

INSTANTIATE_TEST_SUITE_P(LineFaults, FaultRun, ::testing::ValuesIn(LineFaults),
                         NamedBy<&LineFault::Name>{});

} // namespace
