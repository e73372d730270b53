// The far end of a pseudo-terminal, answering each command line through a function.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

class PtyPeer {
public:
    // Gets a command line without its end; returns the bytes to send back.
    using Responder = std::function<std::string(const std::string& command)>;

    explicit PtyPeer(Responder respond) : Respond(std::move(respond)) {
        Master = posix_openpt(O_RDWR | O_NOCTTY);
        if (Master >= 0 && grantpt(Master) == 0 && unlockpt(Master) == 0) Path = ptsname(Master);
        Thread = std::thread([this] { Serve(); });
    }

    ~PtyPeer() {
        Stop = true;
        Thread.join();
        HangUp();
    }

    const std::string& DevicePath() const { return Path; }

    // Closes the master side: the device vanishes for whoever holds the terminal.
    void HangUp() {
        std::lock_guard<std::mutex> lock(Mutex);
        if (Master >= 0) close(Master);
        Master = -1;
    }

    // Puts bytes on the line at once, whatever was asked: the far end finds them waiting.
    void Put(const std::string& bytes) {
        std::lock_guard<std::mutex> lock(Mutex);
        if (Master >= 0) (void)!write(Master, bytes.data(), bytes.size());
    }

    std::vector<std::string> Commands() {
        std::lock_guard<std::mutex> lock(Mutex);
        return Received;
    }

private:
    void Serve() {
        std::string line;
        while (!Stop) {
            int fd;
            {
                std::lock_guard<std::mutex> lock(Mutex);
                fd = Master;
            }
            pollfd p{fd, POLLIN, 0};
            char c;
            // With no terminal side open the master reports a hang-up at once; do not spin.
            if (fd < 0 || poll(&p, 1, PollMs) <= 0 || !(p.revents & POLLIN) ||
                read(fd, &c, 1) != 1) {
                std::this_thread::sleep_for(std::chrono::milliseconds(PollMs));
                continue;
            }
            if (c == '\n' || c == '\r') {
                if (line.empty()) continue;
                std::string answer = Respond(line);
                {
                    std::lock_guard<std::mutex> lock(Mutex);
                    Received.push_back(line);
                    if (Master >= 0 && !answer.empty())
                        (void)!write(Master, answer.data(), answer.size());
                }
                line.clear();
            } else {
                line += c;
            }
        }
    }

    static constexpr int PollMs = 5;
    Responder Respond;
    int Master = -1;
    std::string Path;
    std::atomic<bool> Stop{false};
    std::mutex Mutex;
    std::vector<std::string> Received;
    std::thread Thread;
};
