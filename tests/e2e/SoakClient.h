// A program on the network that reads and tunes the receiver through the window's
// rigctld-compatible server, as a logger or a Doppler tracker does: one connection on its own
// thread, opened as Hamlib's client opens it, then the frequency and the level read over and
// over, and a tune each round while tuning is allowed. It speaks the extended form, in which
// every reply ends with its "RPRT n" line.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

class SoakClient {
public:
    // A reply later than this counts as late (the window's own limit for a late answer).
    static constexpr auto LateReply = std::chrono::seconds(3);
    // No reply by then counts as unanswered, and the connection is opened anew: longer than
    // the server's own limit for a set.
    static constexpr auto ReplyLimit = std::chrono::seconds(30);

    struct Counts {
        long Served = 0;     // RPRT 0
        long Refused = 0;    // RPRT -n: the server said no (while the receiver is away, say)
        long Unanswered = 0; // no reply in time, or the connection went before it came
        long Late = 0;       // answered, but later than LateReply
        long Reconnects = 0; // connections opened anew after one was lost
    };

    SoakClient(int port, int32_t firstHz);
    ~SoakClient();
    SoakClient(const SoakClient&) = delete;
    SoakClient& operator=(const SoakClient&) = delete;

    // Once it returns false, no tune of this client is on its way or being carried out.
    void AllowTuning(bool on);
    Counts Totals() const;

private:
    enum class Outcome { Served, Refused, Unanswered };
    void Run();
    bool Connect();
    void Ask(const std::string& request);
    void Count(Outcome outcome, std::chrono::steady_clock::duration took);
    // The reply's last line, once it is all in Pending; empty while it is not.
    std::string TakeReply();

    const int Port;
    const int32_t FirstHz;
    int Fd = -1;
    std::string Pending;
    std::mutex TuneGate; // held while a tune is asked, and to change Tuning
    bool Tuning = false;
    std::atomic<bool> Stopping{false};
    std::atomic<long> Served{0}, Refused{0}, Unanswered{0}, Late{0}, Reconnects{0};
    std::thread Thread;
};
