// The soak's simulated receiver behind a stable link, as a USB adapter's by-id path is. A
// hang-up ends the simulator, so its terminal closes under the window as an unplugged
// adapter's does; after the line was down a while a new simulator comes up on the same link.
// (ar8000-sim's own --hangup-after hangs up once a run; a soak needs one every few minutes.)
#pragma once

#include "DrivenRun.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class SimulatedLine {
public:
    // How long the line stays down after a hang-up: ar8000-sim's own default.
    static constexpr auto DownTime = 2s;

    SimulatedLine(std::filesystem::path dir, std::vector<std::string> faults);
    // Brings up the first simulator; false when it did not come up.
    bool Start();
    // Hangs up and brings up the next simulator on the link; false when it did not come up.
    bool HangUp();
    // Looks whether the window talks to the simulator that came up last; true once it has
    // since the last hang-up.
    bool Reconnected();

    std::filesystem::path Link() const { return Dir / "ar8000"; }
    int HangUps() const { return Generation; }
    int Reconnects() const { return ReconnectCount; }
    // The longest time from a hang-up to the window's first command to the new simulator.
    std::chrono::duration<double> LongestReconnect() const { return Longest; }
    // What every simulator logged, in order.
    std::vector<std::string> Commands() const;

private:
    std::filesystem::path LogOf(int generation) const;
    bool Bring();

    std::filesystem::path Dir;
    std::vector<std::string> Faults;
    std::unique_ptr<Child> Sim;
    int Generation = 0; // the running simulator's number: hang-ups so far
    int ReconnectCount = 0;
    bool Awaiting = false;
    std::chrono::steady_clock::time_point HungUpAt;
    std::chrono::duration<double> Longest{0};
};
