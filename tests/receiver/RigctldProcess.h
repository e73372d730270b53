// rigctld (Debian libhamlib-utils) started on a free loopback port for a test or benchmark,
// and stopped with it.
#pragma once

#include "RigctldReceiver.h"

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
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

// A TCP port nobody uses now, below the kernel's range for the local ends of outgoing
// connections: a port from that range (what binding port 0 gives) may be taken by any
// program's next connect() before the server meant for it binds it.
inline int FreePort() {
    int lowest = 32768; // the kernel's default start of that range
    std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> lowest;
    const int first = 10000;
    if (lowest <= first + 100) lowest = 65536; // a machine without such room: any high port
    static std::mt19937 pick(std::random_device{}());
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int port = std::uniform_int_distribution<int>(first, lowest - 1)(pick);
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(port));
        a.sin_addr.s_addr = htonl(INADDR_ANY); // free on every address, as a server may want
        const bool free = bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        close(s);
        if (free) return port;
    }
    return 0;
}

// Whether a socket listens on the loopback port, read from the kernel's table instead of by
// connecting: rigctld 4.5 sometimes drops the connection after such a probe unanswered.
inline bool Listening(int port) {
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line); // the header
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            fields >> slot >> local >> remote >> state;
            const auto colon = local.rfind(':');
            if (state == "0A" && colon != std::string::npos &&
                std::stoi(local.substr(colon + 1), nullptr, 16) == port)
                return true;
        }
    }
    return false;
}

// rigctld (the dummy radio, or the given model's arguments) on a loopback port for as long as
// this lives: a free one picked now (another when rigctld cannot bind it), or the given one.
class Rigctld {
public:
    explicit Rigctld(std::vector<std::string> radio = {"-m", "1"}) {
        for (int attempt = 0; attempt < 5 && !Up(); ++attempt) {
            Stop();
            Start(FreePort(), radio);
        }
    }
    explicit Rigctld(int port, std::vector<std::string> radio = {"-m", "1"}) {
        Start(port, radio);
    }
    ~Rigctld() { Stop(); }
    void Stop() {
        if (Pid <= 0) return;
        kill(Pid, SIGTERM);
        waitpid(Pid, nullptr, 0);
        Pid = -1;
    }
    bool Up() const { return Running() && Listening(Port); }
    std::string Url() const { return "rigctl://127.0.0.1:" + std::to_string(Port); }
    RigctldAddress Address() const { return {"127.0.0.1", Port}; }

    int Port = 0; // the port it listens on

private:
    // Starts rigctld on the port and waits until it listens there or has given up.
    void Start(int port, std::vector<std::string> radio) {
        Port = port;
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
        for (int i = 0; i < 400 && Running() && !Listening(Port); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // False once rigctld has exited (it does when it cannot bind its port).
    bool Running() const {
        if (Pid <= 0) return false;
        if (waitpid(Pid, nullptr, WNOHANG) == 0) return true;
        Pid = -1;
        return false;
    }

    mutable pid_t Pid = -1;
};
