// Programs the tests start: the simulated receiver on its pseudo-terminal, and one-shot runs
// of a program with its output and exit status.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace child {

// Generous: a loaded machine with sanitizers may take a while to start a program.
constexpr int StartTimeoutMs = 20000;

inline std::vector<char*> Argv(const std::string& program, std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

inline std::string ReadFile(const std::string& path) {
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof(buf), f)) > 0;)
            text.append(buf, n);
        std::fclose(f);
    }
    return text;
}

} // namespace child

// ar8000-sim running on a pseudo-terminal of its own, terminated when this goes away.
class SimProcess {
public:
    explicit SimProcess(std::vector<std::string> args = {}) {
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string program = AR8000_SIM;
        auto argv = child::Argv(program, args);
        if (posix_spawn(&Pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            Pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        Out = out[0];
        if (Pid > 0) ReadFirstLine();
    }

    ~SimProcess() {
        if (Pid > 0) {
            kill(Pid, SIGCONT); // a stopped one would never take the SIGTERM
            kill(Pid, SIGTERM);
            waitpid(Pid, nullptr, 0);
        }
        if (Out >= 0) close(Out);
    }

    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // The device the simulator serves; empty when it did not start.
    const std::string& DevicePath() const { return Path; }
    // Stops the simulator where it is (SIGSTOP): the line goes dead, the terminal stays open.
    bool Freeze() const { return Pid > 0 && kill(Pid, SIGSTOP) == 0; }

private:
    void ReadFirstLine() {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(child::StartTimeoutMs);
        std::string line;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{Out, POLLIN, 0};
            char c;
            if (poll(&p, 1, child::StartTimeoutMs) <= 0 || read(Out, &c, 1) != 1) return;
            if (c == '\n') {
                Path = line;
                return;
            }
            line += c;
        }
    }

    pid_t Pid = -1;
    int Out = -1;
    std::string Path;
};

struct RunResult {
    int exitCode = -1; // -1: did not run or did not exit normally
    std::string out;
    std::string err;
};

// Runs a program to its end; its standard output and error are collected in files.
inline RunResult RunProgram(const std::string& program, std::vector<std::string> args) {
    RunResult result;
    char outName[] = "/tmp/tunerix-run-out-XXXXXX";
    char errName[] = "/tmp/tunerix-run-err-XXXXXX";
    int outFd = mkstemp(outName);
    int errFd = mkstemp(errName);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errFd, STDERR_FILENO);
    auto argv = child::Argv(program, args);
    pid_t pid = -1;
    int status = 0;
    if (outFd >= 0 && errFd >= 0 &&
        posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0 &&
        waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    posix_spawn_file_actions_destroy(&actions);
    for (int fd : {outFd, errFd})
        if (fd >= 0) close(fd);
    result.out = child::ReadFile(outName);
    result.err = child::ReadFile(errName);
    unlink(outName);
    unlink(errName);
    return result;
}
