/*
 * Settles where settings and data live. ChooseFolders tries its rules in order (the chosen folder,
 * then the current folder, then the XDG pair) and creates nothing. MakeFolders then creates the
 * two folders picked and checks that they can be written, leaving a message in Problem when one
 * fails. DeviceFolder stands apart and finds the device nodes.
 */
#include "AppFolders.h"

#include "Settings.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// An XDG variable counts only when it holds an absolute path; otherwise HOME's default.
fs::path Base(const Environment& env, const char* variable, const char* underHome) {
    const char* value = env(variable);
    if (value && *value && fs::path(value).is_absolute()) return value;
    const char* home = env("HOME");
    if (home && *home && fs::path(home).is_absolute()) return fs::path(home) / underHome;
    return {};
}

bool Make(const fs::path& folder, std::string& problem) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    // create_directories reports no error for a folder that is already there, so write access
    // needs its own check; errno is read right after access sets it.
    if (!ec && ::access(folder.c_str(), W_OK) != 0)
        ec = std::error_code(errno, std::generic_category());
    if (!ec) return true;
    problem = "Tunerix cannot use the folder " + folder.string() + " (" + ec.message() +
              "): settings and lists made now will not be saved. Start it with --config-dir "
              "and a folder you may write to.";
    return false;
}

} // namespace

AppFolders ChooseFolders(const fs::path& current, const fs::path& chosen, const Environment& env) {
    AppFolders f;
    if (!chosen.empty()) {
        f.Config = f.Data = chosen.is_absolute() ? chosen : current / chosen;
        f.How = AppFolders::Rule::Chosen;
        return f;
    }
    std::error_code ec;
    const fs::path config = Base(env, "XDG_CONFIG_HOME", ".config");
    const fs::path data = Base(env, "XDG_DATA_HOME", ".local/share");
    // Without a home to put them in, the folder of the start is all there is.
    if (fs::exists(current / IniFileName, ec) || config.empty() || data.empty()) {
        f.Config = f.Data = current;
        f.How = AppFolders::Rule::Portable;
        return f;
    }
    f.Config = config / AppFolderName;
    f.Data = data / AppFolderName;
    f.How = AppFolders::Rule::Xdg;
    return f;
}

bool MakeFolders(AppFolders& folders) {
    folders.Problem.clear();
    // A failure in Config skips Data, so Problem names the first folder that failed.
    return Make(folders.Config, folders.Problem) && Make(folders.Data, folders.Problem);
}

fs::path DeviceFolder(const Environment& env) {
    constexpr const char* Variable = "TUNERIX_DEV_DIR";
    // Calling an empty std::function would throw, hence the test of env itself first.
    const char* planted = env ? env(Variable) : std::getenv(Variable);
    return planted && *planted ? fs::path(planted) : fs::path("/dev");
}
