// rigctld (Debian libhamlib-utils) started on a free loopback port for a test or benchmark,
// and stopped with it.
#pragma once

#include "RigctldReceiver.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// A TCP port nobody listens on now.
inline int FreePort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

inline bool Listening(int port) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool up = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(s);
    return up;
}

// rigctld (the dummy radio, or the given model's arguments) on a port of its own, for as
// long as this lives.
class Rigctld {
public:
    explicit Rigctld(int port = FreePort(), std::vector<std::string> radio = {"-m", "1"})
        : Port(port) {
        std::vector<std::string> args = {"rigctld", "-T", "127.0.0.1", "-t", std::to_string(Port)};
        args.insert(args.end(), radio.begin(), radio.end());
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&Pid, "rigctld", &quiet, nullptr, argv.data(), environ) != 0) Pid = -1;
        posix_spawn_file_actions_destroy(&quiet);
        for (int i = 0; i < 400 && Pid > 0 && !Listening(Port); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~Rigctld() { Stop(); }
    void Stop() {
        if (Pid <= 0) return;
        kill(Pid, SIGTERM);
        waitpid(Pid, nullptr, 0);
        Pid = -1;
    }
    bool Up() const { return Pid > 0 && Listening(Port); }
    std::string Url() const { return "rigctl://127.0.0.1:" + std::to_string(Port); }
    RigctldAddress Address() const { return {"127.0.0.1", Port}; }

    const int Port;

private:
    pid_t Pid = -1;
};
