// ar8000-sim: a simulated AR8000 receiver on a pseudo-terminal (or a given device).
#include "SimOptions.h"
#include "SimServer.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

volatile std::sig_atomic_t StopRequested = 0;

void OnStopSignal(int) {
    StopRequested = 1;
}

// A wait that returns at once with an event leaves a signal pending instead of running its
// handler, so pending stop signals count too.
bool StopWanted() {
    sigset_t pending;
    sigpending(&pending);
    return StopRequested || sigismember(&pending, SIGTERM) == 1 ||
           sigismember(&pending, SIGINT) == 1;
}

// Signals are held back except while the server waits, so none is lost between a check of
// the flag and the wait.
sigset_t BlockStopSignals() {
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigset_t stopSignals, waitMask;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigprocmask(SIG_BLOCK, &stopSignals, &waitMask);
    sigdelset(&waitMask, SIGTERM);
    sigdelset(&waitMask, SIGINT);
    return waitMask;
}

// Control characters of the log written as \xHH, so each exchange stays one line.
std::string Printable(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        if (c >= ' ' && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

void LogTo(std::FILE* log, const SimClock& clock, std::string_view command,
           const std::vector<std::string>& answer) {
    constexpr double MsPerSecond = 1000;
    double seconds = static_cast<double>(clock.NowMs()) / MsPerSecond;
    std::fprintf(log, "%10.3f > %s\n", seconds, Printable(command).c_str());
    for (const std::string& line : answer)
        std::fprintf(log, "%10.3f < %s\n", seconds, Printable(line).c_str());
    std::fflush(log);
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "ar8000-sim: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(SimUsage, stdout);
        return 0;
    }
    SimProgramOptions options;
    std::string error;
    if (!ParseSimArgs(args, options, error)) {
        std::fprintf(stderr, "ar8000-sim: %s\n%s", error.c_str(), SimUsage);
        return 2;
    }
    SteadyClock clock;
    SimReceiver model(clock, options.Seed);
    model.SetCrOnly(options.CrOnly);
    model.SetSettleMs(options.SettleMs);
    model.Faults() = options.Faults;
    model.SetRecording(false); // the log keeps the record; a long demo must not grow
    if (!options.MemoryPath.empty() && std::filesystem::exists(options.MemoryPath) &&
        !LoadMemoryFile(options.MemoryPath, model.Memory(), error))
        return Fail(error);
    std::FILE* log = nullptr;
    if (!options.LogPath.empty() && !(log = std::fopen(options.LogPath.c_str(), "w")))
        return Fail(options.LogPath + ": " + std::strerror(errno));
    if (log)
        model.SetObserver([&](std::string_view command, const std::vector<std::string>& answer) {
            LogTo(log, clock, command, answer);
        });

    sigset_t waitMask = BlockStopSignals();
    SimServer server(model, options);
    int status = server.Run(StopWanted, waitMask) ? 0 : Fail(server.Error());
    if (status == 0 && !options.MemoryPath.empty() &&
        !SaveMemoryFile(options.MemoryPath, model.Memory(), error))
        status = Fail(error);
    if (!options.LinkPath.empty()) RemoveLink(options.LinkPath, server.DevicePath());
    if (log) std::fclose(log);
    return status;
}
