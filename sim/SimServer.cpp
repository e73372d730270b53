#include "SimServer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr int64_t UsPerMs = 1000;
constexpr int64_t UsPerSecond = 1000000;
constexpr int64_t NsPerUs = 1000;
constexpr int64_t NoWake = -1;

int64_t NowUs() {
    auto t = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::microseconds>(t).count();
}

int64_t Earliest(int64_t a, int64_t b) {
    return a == NoWake ? b : b == NoWake ? a : std::min(a, b);
}

} // namespace

SimServer::SimServer(SimReceiver& model, const SimProgramOptions& options)
    : Model(model), Opt(options) {
    if (Opt.Baud > 0) ByteUs = BitsPerByte * UsPerSecond / Opt.Baud;
}

bool SimServer::OpenLine() {
    bool pty = Opt.DevicePath.empty();
    std::string error;
    bool ok = pty ? Line.OpenPty(Path, error) : Line.OpenDevice(Opt.DevicePath, Opt.Baud, error);
    if (!pty) Path = Opt.DevicePath;
    if (ok && !Opt.LinkPath.empty() && !MakeLink(Opt.LinkPath, Path, error)) {
        Line.Close();
        ok = false;
    }
    if (!ok) {
        Err = error;
        return false;
    }
    // The first line tells clients where to connect; a new pseudo-terminal after a hang-up
    // adds a line of its own.
    if (!Started || pty) {
        std::printf("%s\n", Path.c_str());
        std::fflush(stdout);
    }
    Started = true;
    return true;
}

void SimServer::CloseLine() {
    Line.Close();
    In.clear();
    Out.clear();
    Model.ResetInput();
}

// Nobody holds the other end: what was on its way is lost. A line that keeps reporting the
// hang-up is looked at again only after a pause; a device is opened anew. (Our own pseudo-
// terminal does not get here: the simulator holds its device open itself.)
void SimServer::ClientGone(int64_t nowUs) {
    In.clear();
    Out.clear();
    Model.ResetInput();
    QuietUntilUs = nowUs + ClientGonePauseMs * UsPerMs;
    if (!Opt.DevicePath.empty()) Line.Close();
}

void SimServer::ReadInput(int64_t nowUs) {
    char buf[ReadChunk];
    ssize_t n = read(Line.Handle(), buf, sizeof buf);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n <= 0) {
        ClientGone(nowUs);
        return;
    }
    Line.LiftExclusive(); // the client has opened it: a later reopen must not be refused
    for (ssize_t i = 0; i < n; ++i) {
        if (ByteUs == 0) {
            Model.Input(buf[i]);
            continue;
        }
        LastInUs = std::max(LastInUs, nowUs) + ByteUs;
        In.push_back({LastInUs, buf[i]});
    }
}

void SimServer::Deliver(int64_t nowUs) {
    while (!In.empty() && In.front().DueUs <= nowUs) {
        Model.Input(In.front().Byte);
        In.pop_front();
    }
}

void SimServer::Collect(int64_t nowUs) {
    for (char c : Model.TakeOutput()) {
        int64_t due = nowUs;
        if (ByteUs > 0) due = LastOutUs = std::max(LastOutUs, nowUs) + ByteUs;
        Out.push_back({due, c});
    }
}

void SimServer::WriteOutput(int64_t nowUs) {
    if (!Line.IsOpen()) return;
    char buf[ReadChunk];
    size_t n = 0;
    for (const PacedByte& b : Out) {
        if (b.DueUs > nowUs || n == sizeof buf) break;
        buf[n++] = b.Byte;
    }
    if (n == 0) return;
    ssize_t written = write(Line.Handle(), buf, n);
    if (written > 0)
        Out.erase(Out.begin(), Out.begin() + written);
    else if (written < 0 && errno != EAGAIN && errno != EINTR)
        ClientGone(nowUs);
}

int64_t SimServer::NextWakeUs(int64_t nowUs) const {
    int64_t wake = NoWake;
    if (!In.empty()) wake = In.front().DueUs;
    if (!Out.empty() && Out.front().DueUs > nowUs) wake = Earliest(wake, Out.front().DueUs);
    if (QuietUntilUs > nowUs) wake = Earliest(wake, QuietUntilUs);
    return Earliest(wake, NextLiftUs);
}

// Sleeps until untilUs (NoWake: until something happens), an event on the line, or a signal.
void SimServer::Wait(int64_t untilUs, short events, const sigset_t& waitMask, short& revents) {
    timespec ts{}, *timeout = nullptr;
    if (untilUs != NoWake) {
        int64_t us = std::max<int64_t>(0, untilUs - NowUs());
        ts.tv_sec = us / UsPerSecond;
        ts.tv_nsec = (us % UsPerSecond) * NsPerUs;
        timeout = &ts;
    }
    pollfd p{Line.Handle(), events, 0};
    int r = ppoll(events ? &p : nullptr, events ? 1 : 0, timeout, &waitMask);
    revents = r > 0 ? p.revents : 0;
}

// The line goes down once the answers before the hang-up have reached the client (closing
// the terminal would throw away what it has not read), and stays down while the model says.
bool SimServer::HangUp(int64_t nowUs, const sigset_t& waitMask) {
    if (!Model.IsHungUp()) {
        LingerUntilUs = -1;
        return false;
    }
    if (!Out.empty()) return false;
    short revents = 0;
    if (LingerUntilUs < 0) {
        LingerUntilUs = nowUs + HangupLingerMs * UsPerMs;
        SettledUs = nowUs + HangupSettleMs * UsPerMs;
    }
    bool unread = nowUs < SettledUs || Line.Unread() > 0;
    if (Line.IsOpen() && unread && nowUs < LingerUntilUs) {
        Wait(nowUs + HangupCheckMs * UsPerMs, 0, waitMask, revents);
        return true;
    }
    if (Line.IsOpen()) {
        // Hung up, the terminal is gone, and so is the link to it, as a device node goes with
        // its unplugged adapter: a client reopening by the link must not reach whatever
        // terminal takes the old number meanwhile. It comes back with the new terminal.
        if (!Opt.LinkPath.empty() && Opt.DevicePath.empty()) RemoveLink(Opt.LinkPath, Path);
        CloseLine();
    }
    Wait(nowUs + ClientGonePauseMs * UsPerMs, 0, waitMask, revents);
    return true;
}

// A line that would not open is tried again after a pause; the failure is told once.
void SimServer::Reopen(int64_t nowUs, const sigset_t& waitMask) {
    if (nowUs >= QuietUntilUs) {
        if (OpenLine()) {
            ReopenFailing = false;
            return;
        }
        if (!ReopenFailing) std::fprintf(stderr, "ar8000-sim: %s\n", Err.c_str());
        ReopenFailing = true;
        QuietUntilUs = nowUs + ReopenRetryMs * UsPerMs;
    }
    short revents = 0;
    Wait(QuietUntilUs, 0, waitMask, revents);
}

bool SimServer::Run(const std::function<bool()>& stopRequested, const sigset_t& waitMask) {
    if (!OpenLine()) return false;
    short revents = 0;
    while (!stopRequested()) {
        int64_t now = NowUs();
        if (HangUp(now, waitMask)) continue;
        if (!Line.IsOpen()) {
            Reopen(now, waitMask);
            continue;
        }
        if (now >= NextLiftUs) {
            Line.LiftExclusive(); // also for a client that opened and left without a word
            NextLiftUs = now + ExclusiveLiftMs * UsPerMs;
        }
        short events = now >= QuietUntilUs ? POLLIN : 0;
        if (events && !Out.empty() && Out.front().DueUs <= now) events |= POLLOUT;
        Wait(NextWakeUs(now), events, waitMask, revents);
        now = NowUs();
        if (revents & POLLIN)
            ReadInput(now);
        else if (revents & (POLLHUP | POLLERR))
            ClientGone(now);
        Deliver(now);
        Collect(now);
        WriteOutput(now);
    }
    CloseLine();
    return true;
}
