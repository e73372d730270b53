// The program's serving loop: moves bytes between the line and the receiver model, paced as
// a real line when asked, and survives clients that come and go and a line that hangs up.
#pragma once

#include "SimOptions.h"
#include "SimPort.h"
#include "SimReceiver.h"

#include <csignal>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

constexpr int BitsPerByte = 11;           // start bit, 8 data bits, 2 stop bits
constexpr int64_t ClientGonePauseMs = 50; // how often to look for a new client
constexpr int64_t ReopenRetryMs = 500;    // how often to retry a device that would not open
constexpr size_t ReadChunk = 512;
constexpr int64_t HangupLingerMs = 3000; // longest wait for the client to read the last answer
constexpr int64_t HangupSettleMs = 100;  // the terminal counts written bytes only a moment later
constexpr int64_t HangupCheckMs = 10;
constexpr int64_t ExclusiveLiftMs = 1000; // how often a client's TIOCEXCL is lifted when idle

class SimServer {
public:
    // The model and the options must outlive the server.
    SimServer(SimReceiver& model, const SimProgramOptions& options);

    // Serves until stopRequested() says so; signals are taken with waitMask in force.
    // False when the line could not be opened at the start (the message is in Error()).
    bool Run(const std::function<bool()>& stopRequested, const sigset_t& waitMask);
    const std::string& Error() const { return Err; }
    // Where clients find the simulator: the pseudo-terminal or the device.
    const std::string& DevicePath() const { return Path; }

private:
    struct PacedByte {
        int64_t DueUs; // when the last bit of the byte has crossed the line
        char Byte;
    };

    bool OpenLine();
    bool HangUp(int64_t nowUs, const sigset_t& waitMask);
    void Reopen(int64_t nowUs, const sigset_t& waitMask);
    void CloseLine();
    void ClientGone(int64_t nowUs);
    void ReadInput(int64_t nowUs);
    void Deliver(int64_t nowUs);
    void Collect(int64_t nowUs);
    void WriteOutput(int64_t nowUs);
    int64_t NextWakeUs(int64_t nowUs) const;
    void Wait(int64_t untilUs, short events, const sigset_t& waitMask, short& revents);

    SimReceiver& Model;
    const SimProgramOptions& Opt;
    SimPort Line;
    std::string Path;
    std::string Err;
    bool Started = false;
    bool ReopenFailing = false;
    int64_t ByteUs = 0; // 0: no pacing
    std::deque<PacedByte> In, Out;
    int64_t LastInUs = 0, LastOutUs = 0;
    int64_t QuietUntilUs = 0; // the client is gone: do not look before this
    int64_t NextLiftUs = 0;
    int64_t LingerUntilUs = -1; // set while a hang-up waits for the last answer to be read
    int64_t SettledUs = -1;
};
