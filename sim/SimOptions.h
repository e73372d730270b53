// The command line of ar8000-sim.
#pragma once

#include "SimFaults.h"
#include "SimReceiver.h"

#include <string>
#include <vector>

constexpr int MinSimBaud = 50;
constexpr int MaxSimBaud = 4000000;
constexpr int MaxSimSettleMs = 60000;

struct SimProgramOptions {
    std::string LinkPath;   // a symlink made to the pseudo-terminal
    std::string DevicePath; // serve this device instead of a pseudo-terminal
    bool CrOnly = false;
    int Baud = 0; // 0: no pacing, answers go out at once
    uint64_t Seed = DefaultSimSeed;
    int SettleMs = 0; // the level follows a retune after this long
    std::string LogPath;
    std::string MemoryPath;
    SimFaults Faults;
};

extern const char SimUsage[];

// False with a message in error for anything it does not understand.
bool ParseSimArgs(const std::vector<std::string>& args, SimProgramOptions& options,
                  std::string& error);
