// Hamlib's own network client, `rigctl -m 2`, run as a child process against a server on this
// process's Qt event loop, which keeps serving while the test waits for the client to end.
#pragma once

#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// Generous: a loaded two-core machine with sanitizers starts a program slowly.
constexpr int ClientTimeoutMs = 60000;

// Runs the event loop until done() holds or the time is up; the result of done().
inline bool WaitFor(const std::function<bool()>& done, int timeoutMs = ClientTimeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec(); // sockets are served meanwhile
    }
    return true;
}

struct RunResult {
    int exitCode = -1; // -1: did not run, did not exit normally or was killed
    std::string out;
    std::string err;
};

inline std::string ReadWhole(const char* path) {
    std::string text;
    if (std::FILE* f = std::fopen(path, "rb")) {
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
            text.append(buf, n);
        std::fclose(f);
    }
    return text;
}

// One run of rigctl with the given commands, started at once.
class RigctlRun {
public:
    RigctlRun(int port, const std::vector<std::string>& commands) {
        std::vector<std::string> args = {"-m", "2", "-r", "127.0.0.1:" + std::to_string(port)};
        args.insert(args.end(), commands.begin(), commands.end());
        OutFd = mkstemp(OutName);
        ErrFd = mkstemp(ErrName);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, OutFd, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, ErrFd, STDERR_FILENO);
        std::vector<char*> argv{const_cast<char*>("rigctl")};
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (OutFd < 0 || ErrFd < 0 ||
            posix_spawnp(&Pid, "rigctl", &actions, nullptr, argv.data(), environ) != 0)
            Pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~RigctlRun() {
        if (Pid > 0 && !Ended) {
            kill(Pid, SIGKILL);
            waitpid(Pid, nullptr, 0);
        }
        for (int fd : {OutFd, ErrFd})
            if (fd >= 0) close(fd);
        unlink(OutName);
        unlink(ErrName);
    }
    RigctlRun(const RigctlRun&) = delete;
    RigctlRun& operator=(const RigctlRun&) = delete;

    bool Finished() {
        if (Pid <= 0 || Ended) return true;
        int status = 0;
        if (waitpid(Pid, &status, WNOHANG) != Pid) return false;
        Ended = true;
        if (WIFEXITED(status)) Result.exitCode = WEXITSTATUS(status);
        Result.out = ReadWhole(OutName);
        Result.err = ReadWhole(ErrName);
        return true;
    }

    RunResult Result;

private:
    pid_t Pid = -1;
    bool Ended = false;
    char OutName[64] = "/tmp/tunerix-rigctl-out-XXXXXX";
    char ErrName[64] = "/tmp/tunerix-rigctl-err-XXXXXX";
    int OutFd = -1, ErrFd = -1;
};

// rigctl run to its end (or killed after the time-out: exit code -1).
inline RunResult RunRigctl(int port, const std::vector<std::string>& commands) {
    RigctlRun run(port, commands);
    WaitFor([&] { return run.Finished(); });
    return run.Result;
}
