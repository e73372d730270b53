// tunerix-soak [seconds]: the window searches, scans and is tuned over the network in turns,
// against ar8000-sim with a low rate of every byte and line fault, while two network clients
// read the frequency and the level all along (and tune in the network turn), and the
// receiver's line hangs up every few minutes and comes back. Reports the commands sent, the
// receiver's failures, hang-ups and reconnects, late answers, the network requests served and
// failed, and the window's memory at the start and the end. Exits with an error when the
// window died, stopped answering or did not reconnect, a network request went unanswered, or
// the window's memory grew.
#include "DrivenRun.h"
#include "FreqFile.h"
#include "RigctldProcess.h" // FreePort
#include "SoakClient.h"
#include "SoakLine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int DefaultSeconds = 600;
// The pages take turns this long; the line hangs up this often; memory is measured from
// the end of the warm-up (caches and histories made). A short run shortens each: a sixth, a
// third and a quarter of it, but the line stays up long enough for the window to come back.
constexpr auto PhaseLength = 30s;
constexpr auto HangUpPeriod = 180s;
constexpr auto ShortestHangUpPeriod = 10s;
constexpr auto WarmUp = 60s;
constexpr auto StartPatience = 90s;
constexpr auto ResponseLimit = 30s;
constexpr auto LateAnswer = ResponseLimit / 10;
constexpr long MaxGrowthKb = 10 * 1024;
constexpr int TreeGroups = 10;
constexpr int ChannelsPerGroup = 20;
const std::vector<std::string> LowFaults = {"--drop", "0.001", "--garbage", "0.001",      "--nul",
                                            "0.001",  "--cut", "0.002",     "--overlong", "0.002"};
// The turns, in order; in the last one the network clients tune.
const char* const Turns[] = {"Search", "Scan", "Tune"};
constexpr size_t NetworkTurn = 2;
// Where each network client tunes, in 12.5 kHz channels from there.
constexpr int32_t ClientBandsHz[] = {145000000, 433000000};

struct Schedule {
    Clock::duration Phase, HangUpEvery, WarmUp;
};

Schedule ScheduleFor(std::chrono::seconds run) {
    return {std::clamp<Clock::duration>(run / 6, 1s, PhaseLength),
            std::clamp<Clock::duration>(run / 3, ShortestHangUpPeriod, HangUpPeriod),
            std::min<Clock::duration>(WarmUp, run / 4)};
}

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

struct Memory {
    long StartKb = -1, WarmKb = -1, PeakKb = 0;
    void Sample(pid_t pid, bool warm) {
        const long kb = ResidentKb(pid);
        if (StartKb < 0) StartKb = kb;
        if (WarmKb < 0 && warm) WarmKb = kb;
        PeakKb = std::max(PeakKb, kb);
    }
};

struct Soak {
    explicit Soak(std::filesystem::path dir) : Dir(std::move(dir)), Line(Dir, LowFaults) {}
    std::filesystem::path Dir;
    SimulatedLine Line;
    Child Program;
    std::vector<std::unique_ptr<SoakClient>> Clients;
    Memory Rss;
    long LateAnswers = 0;

    // The settings: the receiver by its link, the network server on a free port.
    bool Start() {
        if (!Line.Start()) return false;
        const int port = FreePort();
        std::ofstream(Dir / "Tunerix.ini")
            << "[General]\nPort=" << Line.Link().string() << "\nScans=20\n"
            << "[Network]\nRigctl=1\nRigctlPort=" << port << "\n";
        WriteFrequencyFile(Dir / "Tunerix.frq");
        if (!Program.Start({DRIVEN_PROGRAM}, Dir, Dir / "program.err") ||
            Program.ReadLine(StartPatience) != "ready")
            return false;
        for (int32_t hz : ClientBandsHz)
            Clients.push_back(std::make_unique<SoakClient>(port, hz));
        return true;
    }

    bool Ask(const std::string& command, std::string* answer = nullptr) {
        if (!Program.WriteLine(command)) return false;
        const auto start = Clock::now();
        const auto reply = Program.ReadLine(ResponseLimit);
        if (!reply) return false;
        if (Clock::now() - start > LateAnswer) ++LateAnswers;
        if (answer) *answer = *reply;
        return reply->rfind("ok", 0) == 0;
    }

    // Each turn a page; the clients tune in the network turn only, as their tunes make the
    // Tune page current (and so stop a search or a scan).
    bool Run(std::chrono::seconds length) {
        const Schedule plan = ScheduleFor(length);
        const auto start = Clock::now(), end = start + length;
        auto nextHangUp = start + plan.HangUpEvery;
        bool alive = Ask("scanlist") && Ask("tab Search") && Ask("click Search Start");
        for (size_t turn = 0; alive && Clock::now() < end; ++turn) {
            for (auto& c : Clients)
                c->AllowTuning(turn % std::size(Turns) == NetworkTurn);
            alive = Ask(std::string("tab ") + Turns[turn % std::size(Turns)]);
            const auto turnEnd = std::min(end, Clock::now() + plan.Phase);
            while (alive && Clock::now() < turnEnd) {
                alive = Ask("wait 1000") && Ask("ping");
                Rss.Sample(Program.Pid(), Clock::now() - start >= plan.WarmUp);
                Line.Reconnected();
                // No hang-up so late that the window had no time to come back.
                if (Clock::now() >= nextHangUp && nextHangUp + plan.HangUpEvery / 2 <= end) {
                    if (!Line.HangUp()) {
                        std::printf("soak: no simulator came up after hang-up %d\n",
                                    Line.HangUps());
                        return false;
                    }
                    nextHangUp += plan.HangUpEvery;
                }
            }
        }
        return alive;
    }

    SoakClient::Counts NetworkTotals() const {
        SoakClient::Counts all;
        for (const auto& c : Clients) {
            const SoakClient::Counts one = c->Totals();
            all.Served += one.Served;
            all.Refused += one.Refused;
            all.Unanswered += one.Unanswered;
            all.Late += one.Late;
            all.Reconnects += one.Reconnects;
        }
        return all;
    }
};

long CountOf(const std::vector<std::string>& commands, bool (*is)(const std::string&)) {
    return long(std::count_if(commands.begin(), commands.end(), is));
}

} // namespace

int main(int argc, char** argv) {
    const std::chrono::seconds length(argc > 1 ? std::atoi(argv[1]) : DefaultSeconds);
    char pattern[] = "/tmp/tunerix-soak-XXXXXX";
    if (!::mkdtemp(pattern)) return 2;
    Soak soak(pattern);
    if (!soak.Start()) {
        std::printf("soak: the simulator or the window did not start; files kept in %s\n",
                    soak.Dir.c_str());
        return 2;
    }

    const auto start = Clock::now();
    soak.Rss.Sample(soak.Program.Pid(), false);
    bool alive = soak.Run(length);
    soak.Line.Reconnected();
    const SoakClient::Counts network = soak.NetworkTotals();
    soak.Clients.clear(); // they stop before the window closes
    const long endKb = ResidentKb(soak.Program.Pid());
    std::string errors = "?";
    alive = alive && soak.Ask("errors", &errors);
    const std::chrono::duration<double> ran = Clock::now() - start;
    alive = alive && soak.Ask("quit");
    const auto status = soak.Program.Wait(StartPatience);
    const bool clean = alive && status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
    const std::vector<std::string> logged = soak.Line.Commands();
    // The search steps with the one-byte step commands (logged as \x1E, \x1F); the scan
    // tunes each channel, and so does a network tune.
    const long steps =
        CountOf(logged, [](const std::string& c) { return c == "\\x1E" || c == "\\x1F"; });
    const long tunes = CountOf(logged, [](const std::string& c) { return c.rfind("RF", 0) == 0; });
    const bool flat = soak.Rss.WarmKb > 0 && endKb - soak.Rss.WarmKb <= MaxGrowthKb;
    const bool back = soak.Line.Reconnects() == soak.Line.HangUps();
    const bool networkServed = network.Unanswered == 0;

    std::printf("soak: %.0f s, %zu commands, receiver failures (receive send other): %s\n",
                ran.count(), logged.size(), errors.substr(errors.find(' ') + 1).c_str());
    std::printf("soak: %ld search steps, %ld frequencies set (scan and network)\n", steps, tunes);
    std::printf("soak: line hung up %d times, the window reconnected %d times (at most %.1f s "
                "after the hang-up, %lld s of it the line was down)\n",
                soak.Line.HangUps(), soak.Line.Reconnects(), soak.Line.LongestReconnect().count(),
                (long long)std::chrono::seconds(SimulatedLine::DownTime).count());
    std::printf(
        "soak: network requests served %ld, refused %ld (the receiver away, or no level yet), "
        "unanswered %ld, later than %lld s %ld; connections lost %ld\n",
        network.Served, network.Refused, network.Unanswered,
        (long long)std::chrono::seconds(SoakClient::LateReply).count(), network.Late,
        network.Reconnects);
    std::printf("soak: memory (RSS) at the start %ld kB, after warm-up %ld kB, at the end %ld kB, "
                "peak %ld kB\n",
                soak.Rss.StartKb, soak.Rss.WarmKb, endKb, soak.Rss.PeakKb);
    std::printf("soak: answers later than %lld s: %ld; window %s\n",
                (long long)std::chrono::duration_cast<std::chrono::seconds>(LateAnswer).count(),
                soak.LateAnswers, clean ? "closed normally" : "FAILED (see program.err)");
    if (!flat) std::printf("soak: memory grew by more than %ld kB\n", MaxGrowthKb);
    if (!back) std::printf("soak: the window did not reconnect after every hang-up\n");
    if (!networkServed) std::printf("soak: network requests went unanswered\n");
    const bool passed = clean && flat && back && networkServed;
    if (passed)
        std::filesystem::remove_all(soak.Dir);
    else
        std::printf("soak: files kept in %s\n", soak.Dir.c_str());
    return passed ? 0 : 1;
}
