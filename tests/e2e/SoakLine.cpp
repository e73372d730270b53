/*
 * Runs simulator processes one after another on a single link, each writing its own numbered log.
 * Start brings up number 0 and must come before HangUp, which signals the process Bring made.
 * After a hang-up, repeated calls to Reconnected watch the new log for its first command.
 */
#include "SoakLine.h"

#include <algorithm>
#include <csignal>
#include <thread>

namespace {

constexpr auto StartPatience = 90s;

} // namespace

SimulatedLine::SimulatedLine(std::filesystem::path dir, std::vector<std::string> faults)
    : Dir(std::move(dir)), Faults(std::move(faults)) {}

std::filesystem::path SimulatedLine::LogOf(int generation) const {
    return Dir / ("sim-" + std::to_string(generation) + ".log");
}

bool SimulatedLine::Bring() {
    std::vector<std::string> args = {SIM_PROGRAM, "--link", Link().string(), "--log",
                                     LogOf(Generation).string()};
    args.insert(args.end(), Faults.begin(), Faults.end());
    const std::string name = "sim-" + std::to_string(Generation);
    Sim = std::make_unique<Child>();
    if (!Sim->Start(args, Dir, Dir / (name + ".err"))) return false;
    const auto pty = Sim->ReadLine(StartPatience); // it names its terminal once the link is there
    return pty && pty->rfind("/dev/", 0) == 0;
}

bool SimulatedLine::Start() {
    return Bring();
}

// The simulator ends on SIGTERM and takes its link with it.
bool SimulatedLine::HangUp() {
    Sim->Signal(SIGTERM);
    Sim->Wait(StartPatience);
    HungUpAt = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(DownTime);
    // Raised before Bring, so the new simulator gets a fresh log and Reconnected cannot mistake
    // the old one's commands for a reconnect.
    ++Generation;
    Awaiting = true;
    return Bring();
}

bool SimulatedLine::Reconnected() {
    if (Awaiting && !LoggedCommands(LogOf(Generation)).empty()) {
        Awaiting = false;
        ++ReconnectCount;
        // Includes DownTime: a command first seen 5 s after HungUpAt counts as 5 s, 2 s of them
        // with the line down.
        Longest = std::max<std::chrono::duration<double>>(
            Longest, std::chrono::steady_clock::now() - HungUpAt);
    }
    return !Awaiting;
}

std::vector<std::string> SimulatedLine::Commands() const {
    std::vector<std::string> all;
    // Generation itself is included: after two hang-ups, logs 0, 1 and 2 are joined.
    for (int g = 0; g <= Generation; ++g) {
        const std::vector<std::string> some = LoggedCommands(LogOf(g));
        all.insert(all.end(), some.begin(), some.end());
    }
    return all;
}
