// tunerix-soak [seconds]: searches and scans for a long time against ar8000-sim with a low
// rate of every byte and line fault, and reports the commands sent, the receiver's failures,
// the answers that came late and the window's memory at the start and the end. Exits with
// an error when the window died, stopped answering or its memory grew.
#include "DrivenRun.h"
#include "FreqFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int DefaultSeconds = 600;
constexpr auto PhaseLength = 30s; // search and scan take turns
// Memory is measured from here (or a quarter of a shorter run): caches and histories are made.
constexpr auto WarmUp = 60s;
constexpr auto StartPatience = 90s;
constexpr auto ResponseLimit = 30s;
constexpr long MaxGrowthKb = 10 * 1024;
constexpr int TreeGroups = 10;
constexpr int ChannelsPerGroup = 20;
const std::vector<std::string> LowFaults = {"--drop", "0.001", "--garbage", "0.001",      "--nul",
                                            "0.001",  "--cut", "0.002",     "--overlong", "0.002"};

long ResidentKb(pid_t pid) {
    std::istringstream status(ReadText("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

void WriteFrequencyFile(const std::filesystem::path& path) {
    FreqEntry root;
    root.Store("All Frequencies", MinEntryFreq, MaxEntryFreq, BlankEntryStep, 0);
    for (int g = 0; g < TreeGroups; ++g) {
        const int32_t low = 144000000 + g * 200000;
        auto group = root.New();
        group->Store("Band " + std::to_string(g), low, low + 190000, 12500, 1);
        FreqEntry* parent = group.get();
        root.Adopt(std::move(group));
        for (int c = 0; c < ChannelsPerGroup; ++c) {
            auto channel = parent->New();
            channel->Store("Ch " + std::to_string(c), low + c * 12500, low + c * 12500, 12500, 1);
            parent->Adopt(std::move(channel));
        }
    }
    WriteFreqFile(root, path);
}

struct Soak {
    explicit Soak(std::filesystem::path dir) : Dir(std::move(dir)) {}
    std::filesystem::path Dir;
    Child Sim, Program;
    long LateAnswers = 0;

    bool Ask(const std::string& command, std::string* answer = nullptr) {
        if (!Program.WriteLine(command)) return false;
        const auto start = Clock::now();
        const auto reply = Program.ReadLine(ResponseLimit);
        if (!reply) return false;
        if (Clock::now() - start > ResponseLimit / 10) ++LateAnswers;
        if (answer) *answer = *reply;
        return reply->rfind("ok", 0) == 0;
    }
};

} // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : DefaultSeconds;
    char pattern[] = "/tmp/tunerix-soak-XXXXXX";
    if (!::mkdtemp(pattern)) return 2;
    Soak soak(pattern);
    std::vector<std::string> simArgs = {SIM_PROGRAM, "--log", (soak.Dir / "sim.log").string()};
    simArgs.insert(simArgs.end(), LowFaults.begin(), LowFaults.end());
    if (!soak.Sim.Start(simArgs, soak.Dir, soak.Dir / "sim.err")) return 2;
    const auto pty = soak.Sim.ReadLine(StartPatience);
    if (!pty) return 2;
    std::ofstream(soak.Dir / "Tunerix.ini") << "[General]\nPort=" << *pty << "\nScans=20\n";
    WriteFrequencyFile(soak.Dir / "Tunerix.frq");
    if (!soak.Program.Start({DRIVEN_PROGRAM}, soak.Dir, soak.Dir / "program.err") ||
        soak.Program.ReadLine(StartPatience) != "ready")
        return 2;

    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(seconds);
    const auto warmUp = std::min<Clock::duration>(WarmUp, std::chrono::seconds(seconds) / 4);
    bool alive = soak.Ask("scanlist") && soak.Ask("tab Search") && soak.Ask("click Search Start");
    long startKb = -1, peakKb = 0;
    for (bool search = false; alive && Clock::now() < end; search = !search) {
        alive = soak.Ask(search ? "tab Search" : "tab Scan");
        const auto phaseEnd = std::min(end, Clock::now() + PhaseLength);
        while (alive && Clock::now() < phaseEnd) {
            alive = soak.Ask("wait 1000") && soak.Ask("ping");
            const long kb = ResidentKb(soak.Program.Pid());
            if (startKb < 0 && Clock::now() - start >= warmUp) startKb = kb;
            peakKb = std::max(peakKb, kb);
        }
    }
    const long endKb = ResidentKb(soak.Program.Pid());
    std::string errors = "?";
    alive = alive && soak.Ask("errors", &errors);
    const std::chrono::duration<double> ran = Clock::now() - start;
    alive = alive && soak.Ask("quit");
    const auto status = soak.Program.Wait(StartPatience);
    const bool clean = alive && status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
    const std::vector<std::string> logged = LoggedCommands(soak.Dir / "sim.log");
    const long commands = long(logged.size());
    // The search steps with the one-byte step commands (logged as \x1E, \x1F); the scan
    // tunes each channel.
    const long steps = std::count_if(logged.begin(), logged.end(), [](const std::string& c) {
        return c == "\\x1E" || c == "\\x1F";
    });
    const long tunes = std::count_if(logged.begin(), logged.end(),
                                     [](const std::string& c) { return c.rfind("RF", 0) == 0; });
    const bool flat = startKb > 0 && endKb - startKb <= MaxGrowthKb;

    std::printf("soak: %.0f s, %ld commands, receiver failures (receive send other): %s\n",
                ran.count(), commands, errors.substr(errors.find(' ') + 1).c_str());
    std::printf("soak: %ld search steps, %ld frequencies set (scan)\n", steps, tunes);
    std::printf("soak: memory after warm-up %ld kB, at the end %ld kB, peak %ld kB\n", startKb,
                endKb, peakKb);
    std::printf(
        "soak: answers later than %lld s: %ld; window %s\n",
        (long long)std::chrono::duration_cast<std::chrono::seconds>(ResponseLimit / 10).count(),
        soak.LateAnswers, clean ? "closed normally" : "FAILED (see program.err)");
    if (!flat) std::printf("soak: memory grew by more than %ld kB\n", MaxGrowthKb);
    if (clean && flat)
        std::filesystem::remove_all(soak.Dir);
    else
        std::printf("soak: files kept in %s\n", soak.Dir.c_str());
    return clean && flat ? 0 : 1;
}
