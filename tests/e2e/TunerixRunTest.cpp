// The real program against ar8000-sim on a pseudo-terminal: start, close, and what the
// receiver got and the settings file kept.
#include "IniFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
constexpr auto Patience = 60s; // generous: sanitizer builds on a loaded machine are slow

// Starts a program in a folder; with out, its standard output comes through a pipe.
pid_t Start(const std::vector<std::string>& args, const std::filesystem::path& dir, int* out) {
    int pipeFds[2] = {-1, -1};
    if (out && pipe(pipeFds) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        if (out) dup2(pipeFds[1], STDOUT_FILENO);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (out) {
        close(pipeFds[1]);
        *out = pipeFds[0];
    }
    return pid;
}

std::string ReadLine(int fd) {
    std::string line;
    char c;
    while (read(fd, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// True once the process has its own handler for SIGTERM (its window is up).
bool CatchesTerm(pid_t pid) {
    std::istringstream status(ReadAll("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

template <typename Condition> bool WaitFor(Condition done) {
    for (auto end = std::chrono::steady_clock::now() + Patience;
         std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(20ms))
        if (done()) return true;
    return false;
}

// The commands the simulator logged ("   1.234 > RX"), in order.
std::vector<std::string> Commands(const std::string& log) {
    std::vector<std::string> commands;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        size_t at = line.find(" > ");
        if (at != std::string::npos) commands.push_back(line.substr(at + 3));
    }
    return commands;
}

// Ends the processes a failed check left running, so none outlives the test.
struct Reaper {
    std::vector<pid_t> Pids;
    ~Reaper() {
        for (pid_t pid : Pids)
            if (waitpid(pid, nullptr, WNOHANG) == 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
    }
};

TEST(TunerixRun, ClosingTheWindowSavesTheSettingsAndEndsTheSession) {
    char pattern[] = "/tmp/tunerix-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path dir = pattern;
    int simOut = -1;
    const pid_t sim = Start({SIM_PROGRAM, "--log", (dir / "sim.log").string()}, dir, &simOut);
    ASSERT_GT(sim, 0);
    Reaper reaper{{sim}};
    const std::string pty = ReadLine(simOut);
    ASSERT_EQ(pty.rfind("/dev/", 0), 0u) << pty;
    std::ofstream(dir / "Tunerix.ini") << "[General]\nPort=" << pty << "\nScans=4\n";

    const pid_t program = Start({TUNERIX_PROGRAM}, dir, nullptr);
    ASSERT_GT(program, 0);
    reaper.Pids.push_back(program);
    ASSERT_TRUE(WaitFor([&] { return CatchesTerm(program); }));
    // The window shows at once and connects behind it: the gauge's first reading ("LM") says
    // that it has taken the receiver.
    ASSERT_TRUE(WaitFor([&] {
        const std::vector<std::string> sent = Commands(ReadAll(dir / "sim.log"));
        return std::find(sent.begin(), sent.end(), "LM") != sent.end();
    }));
    kill(program, SIGTERM);
    int status = -1;
    EXPECT_TRUE(WaitFor([&] { return waitpid(program, &status, WNOHANG) == program; }));
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The simulator logs the sign-off once it has read it, which may be after the program ended.
    EXPECT_TRUE(WaitFor([&] {
        const std::vector<std::string> seen = Commands(ReadAll(dir / "sim.log"));
        return !seen.empty() && seen.back() == "EX";
    }));
    kill(sim, SIGTERM);
    EXPECT_EQ(waitpid(sim, nullptr, 0), sim);
    close(simOut);

    const std::vector<std::string> commands = Commands(ReadAll(dir / "sim.log"));
    ASSERT_GE(commands.size(), 2u);
    EXPECT_EQ(commands.front(), "RX");
    EXPECT_EQ(commands.back(), "EX");
    IniFile ini(dir / "Tunerix.ini");
    EXPECT_EQ(ini.ReadString({"General", "Port"}, ""), pty);
    EXPECT_EQ(ini.ReadInt({"General", "Scans"}, -1), 4);
    EXPECT_EQ(ini.ReadInt({"Search", "Freq"}, -1), 145500000);
    EXPECT_EQ(ini.ReadInt({"Search", "Step"}, -1), 12500);
    EXPECT_EQ(ini.ReadInt({"Scan", "Mute"}, -1), 0);
    std::filesystem::remove_all(dir);
}

// Without any display: the options that only print work, and the window says in one line
// what it lacks instead of Qt's abort.
TEST(TunerixRun, WithoutADisplayHelpAndVersionPrintAndTheWindowSaysWhatItNeeds) {
    struct Case {
        const char* Option;
        int Exit;
        const char* Says;
    };
    const Case cases[] = {
        {"--help", 0, "--config-dir <folder>"},
        {"--version", 0, "tunerix 1.0"},
        {nullptr, 1, "Tunerix needs a graphical session"},
        {"--bogus", 1, "Unknown option 'bogus'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Option ? c.Option : "no option");
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            dup2(out[1], STDERR_FILENO);
            for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
                unsetenv(name);
            execl(TUNERIX_PROGRAM, TUNERIX_PROGRAM, c.Option, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        std::string text;
        char buffer[512];
        for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, size_t(n));
        close(out[0]);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << ": " << text;
        EXPECT_EQ(WEXITSTATUS(status), c.Exit) << text;
        EXPECT_NE(text.find(c.Says), std::string::npos) << text;
    }
}

} // namespace
