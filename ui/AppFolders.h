// Where Tunerix keeps its files: the settings in the user's configuration folder, the
// frequency database, the lockouts and the activity logs in the user's data folder (the XDG
// base directories), whichever folder the program starts from. A Tunerix.ini in the current
// folder keeps everything there (portable mode, as the demo runs); --config-dir chooses one
// folder for everything.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

inline constexpr const char* AppFolderName = "Tunerix";

struct AppFolders {
    std::filesystem::path Config; // Tunerix.ini
    std::filesystem::path Data;   // Tunerix.frq, Lockouts.frq, Scan.frq, ConsoleHistory.txt,
                                  // activity-*.csv
    enum class Rule { Chosen, Portable, Xdg } How = Rule::Xdg;
    std::string Problem; // a folder that cannot be made or written: which, why, what to do
};

// The environment's value of a variable, or null (getenv; tests give their own).
using Environment = std::function<const char*(const char* name)>;

// The folders by the rules above; chosen is --config-dir's folder (empty when not given).
AppFolders ChooseFolders(const std::filesystem::path& current, const std::filesystem::path& chosen,
                         const Environment& env);
// Makes the folders that are not there yet; false, with Problem set, when one cannot be made
// or is not writable.
bool MakeFolders(AppFolders& folders);

// The folder of the device nodes the port box lists and a first start proposes a port from:
// /dev, or TUNERIX_DEV_DIR when set (tests plant their own devices there). Without env, the
// process's environment.
std::filesystem::path DeviceFolder(const Environment& env = {});
