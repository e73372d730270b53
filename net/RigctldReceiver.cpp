#include "RigctldReceiver.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int S0Db = -54; // Hamlib's STRENGTH of S0
constexpr int TopDb = 60; // S9+60 dB, full scale
constexpr int TopLevel = 63;
constexpr char Echoless[] = "+"; // the extended-response form: every answer ends in RPRT
constexpr int RigEInval = -1;
constexpr int DefaultStepHz = 12500;

struct ModeName {
    const char* Name;
    int Modulation;
};
// Hamlib's names for what the pages call a modulation; the first of each is what is sent.
constexpr ModeName Modes[] = {
    {"WFM", 0}, {"FM", 1},  {"FMN", 1}, {"AM", 2}, {"AMS", 2},
    {"SAM", 2}, {"USB", 3}, {"LSB", 4}, {"CW", 5}, {"CWR", 5},
};

// A host that does not answer at all would hold a blocking connect for minutes, and with it
// the engine's thread: the attempt ends after ConnectTimeoutMs. 0, or the reason it failed.
int ConnectWithin(int socket, const sockaddr* address, socklen_t length) {
    constexpr int ConnectTimeoutMs = 3000;
    if (connect(socket, address, length) != 0) {
        if (errno != EINPROGRESS) return errno;
        pollfd p{socket, POLLOUT, 0};
        if (poll(&p, 1, ConnectTimeoutMs) <= 0) return ETIMEDOUT;
        int error = 0;
        socklen_t size = sizeof error;
        if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return errno;
        if (error != 0) return error;
    }
    // Blocking from here on; every wait is bounded by poll and the send time-out.
    return fcntl(socket, F_SETFL, fcntl(socket, F_GETFL) & ~O_NONBLOCK) == 0 ? 0 : errno;
}

bool ParseInt(std::string_view text, int64_t& out) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    const char* end = text.data() + text.size();
    // Frequencies may come as "145500000.000000".
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && (p == end || *p == '.' || *p == ' ');
}

} // namespace

std::optional<RigctldAddress> ParseRigctldAddress(std::string_view text) {
    constexpr std::string_view scheme = "rigctl://";
    if (text.substr(0, scheme.size()) != scheme) return std::nullopt;
    text.remove_prefix(scheme.size());
    RigctldAddress a;
    const size_t colon = text.rfind(':');
    a.Host = std::string(text.substr(0, colon));
    if (colon != std::string_view::npos) {
        int64_t port = 0;
        if (!ParseInt(text.substr(colon + 1), port) || port < 1 || port > 65535)
            return std::nullopt;
        a.Port = int(port);
    }
    if (a.Host.empty()) a.Host = "127.0.0.1";
    return a;
}

int ModulationOfHamlibMode(std::string_view mode) {
    for (const ModeName& m : Modes)
        if (mode == m.Name) return m.Modulation;
    return -1;
}

const char* HamlibModeOf(int modulation) {
    for (const ModeName& m : Modes)
        if (m.Modulation == modulation) return m.Name;
    return nullptr;
}

int LevelOfStrength(int strengthDb) {
    const int db = std::clamp(strengthDb, S0Db, TopDb);
    return (db - S0Db) * TopLevel / (TopDb - S0Db);
}

std::string RigctldReply::Value(std::string_view key) const {
    for (const std::string& line : Lines) {
        const size_t colon = line.find(": ");
        if (key.empty() ? colon == std::string::npos : line.compare(0, colon, key) == 0)
            return key.empty() ? line : line.substr(colon + 2);
    }
    return {};
}

RigctldReceiver::RigctldReceiver(const RigctldAddress& address, ErrorBoxFn box)
    : AR8000("\n"), Address(address), Box(std::move(box)) {
    Step = DefaultStepHz; // the pages' own: rigctld radios have no step to read back
    if (Connect()) ReadRanges();
}

RigctldReceiver::~RigctldReceiver() {
    Close();
}

bool RigctldReceiver::Connect() {
    Close();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(Address.Port);
    if (getaddrinfo(Address.Host.c_str(), port.c_str(), &hints, &found) != 0) {
        ConnectErrno = EHOSTUNREACH;
        return false;
    }
    for (addrinfo* a = found; a && Socket < 0; a = a->ai_next) {
        Socket =
            socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (Socket < 0) continue;
        ConnectErrno = ConnectWithin(Socket, a->ai_addr, a->ai_addrlen);
        if (ConnectErrno != 0) {
            close(Socket);
            Socket = -1;
        }
    }
    freeaddrinfo(found);
    if (Socket < 0) return false;
    timeval limit{AnswerTimeoutMs / 1000, (AnswerTimeoutMs % 1000) * 1000};
    setsockopt(Socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    ConnectErrno = 0;
    Lost = false;
    Pending.clear();
    return true;
}

void RigctldReceiver::Close() {
    if (Socket >= 0) close(Socket);
    Socket = -1;
    Known = false;
}

bool RigctldReceiver::Reconnect() {
    if (!Connect()) return false;
    ReadRanges();
    return true;
}

std::string RigctldReceiver::LinkName() const {
    return "rigctld at " + Address.Host + ":" + std::to_string(Address.Port);
}

std::string RigctldReceiver::ConnectProblem() const {
    if (Socket < 0)
        return "Could not reach " + LinkName() + ": " +
               std::strerror(ConnectErrno ? ConnectErrno : ECONNREFUSED) +
               ". Start rigctld for the radio first, for example: rigctld -m MODEL -r DEVICE";
    return LinkName() + " does not answer as rigctld does. Check the port number.";
}

void RigctldReceiver::ShowError(int code, const char* text) {
    if (!text || code < 0 || code >= 32 || ((uint32_t(ErrorBoxes) >> code) & 1u) == 0) return;
    if (Box) Box(text);
}

bool RigctldReceiver::ReadLine(std::string& line) {
    for (;;) {
        const size_t end = Pending.find('\n');
        if (end != std::string::npos) {
            line = Pending.substr(0, end);
            Pending.erase(0, end + 1);
            return true;
        }
        if (Pending.size() > MaxLineBytes) return false;
        pollfd p{Socket, POLLIN, 0};
        if (poll(&p, 1, AnswerTimeoutMs) <= 0) return false;
        char buffer[512];
        const ssize_t n = recv(Socket, buffer, sizeof buffer, 0);
        if (n <= 0) {
            // The far end closed: rigctld went away, as an unplugged cable does.
            if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                Close();
                Lost = true;
            }
            return false;
        }
        Pending.append(buffer, size_t(n));
    }
}

RigctldReply RigctldReceiver::Ask(const std::string& command) {
    RigctldReply reply;
    reply.Code = RigctldReply::NoAnswer;
    if (Socket < 0) return reply;
    const std::string out = Echoless + command + "\n";
    if (send(Socket, out.data(), out.size(), MSG_NOSIGNAL) != ssize_t(out.size())) {
        Close();
        Lost = true;
        return reply;
    }
    std::string line;
    bool echo = true; // the first line repeats the command's name
    while (ReadLine(line)) {
        if (line.rfind("RPRT ", 0) == 0) {
            int64_t code = RigEInval;
            ParseInt(std::string_view(line).substr(5), code);
            reply.Code = int(code);
            return reply;
        }
        if (!echo) reply.Lines.push_back(line);
        echo = false;
    }
    Pending.clear(); // a cut answer: what follows belongs to nothing
    return reply;
}

// The receive ranges of the radio, from the state rigctld describes: its first block of
// ranges, each "start end modes ...", ends with a line of zeros.
void RigctldReceiver::ReadRanges() {
    const RigctldReply r = Ask("\\dump_state");
    if (r.Code != 0 || r.Lines.size() < 4) return;
    int64_t lo = INT64_MAX, hi = 0;
    for (size_t i = 3; i < r.Lines.size(); ++i) {
        const std::string& line = r.Lines[i];
        const size_t gap = line.find(' ');
        int64_t start = 0, end = 0;
        if (gap == std::string::npos || !ParseInt(line.substr(0, gap), start) ||
            !ParseInt(std::string_view(line).substr(gap + 1), end))
            break;
        if (start == 0 && end == 0) break;
        lo = std::min(lo, start);
        hi = std::max(hi, end);
    }
    if (hi <= lo) return;
    MinHz = int32_t(std::clamp<int64_t>(lo, 1, INT32_MAX));
    MaxHz = int32_t(std::clamp<int64_t>(hi, MinHz, INT32_MAX));
}

bool RigctldReceiver::Refresh() {
    const RigctldReply f = Ask("\\get_freq");
    int64_t hz = 0;
    if (f.Code != 0 || !ParseInt(f.Value("Frequency"), hz)) {
        Known = false;
        Fail(f.Code == RigctldReply::NoAnswer ? ErrReceive : ErrFrequency);
        return false;
    }
    Frequency = int32_t(std::clamp<int64_t>(hz, 0, INT32_MAX));
    const RigctldReply m = Ask("\\get_mode");
    const int modulation = ModulationOfHamlibMode(m.Value("Mode"));
    if (m.Code == 0 && modulation >= 0) Flags = (Flags & ~ModulationMask) | modulation;
    Known = true;
    Error = ErrNone;
    return true;
}

bool RigctldReceiver::SetFrequency(int hz) {
    if (hz < MinHz || hz > MaxHz) {
        Fail(ErrFrequency);
        return false;
    }
    const RigctldReply r = Ask("\\set_freq " + std::to_string(hz));
    if (r.Code != 0) {
        Known = false;
        Fail(r.Code == RigctldReply::NoAnswer ? ErrSend : ErrFrequency);
        return false;
    }
    Frequency = hz;
    return true;
}

// The step is the pages' own: rigctld radios step by absolute retunes.
bool RigctldReceiver::SetStep(int hz) {
    if (hz < MinStep() || hz > MaxStep()) {
        Fail(ErrStep);
        return false;
    }
    Step = hz;
    return true;
}

bool RigctldReceiver::SetModulation(int m) {
    const char* mode = HamlibModeOf(m);
    if (!mode) {
        Fail(ErrModulation);
        return false;
    }
    if ((Flags & ModulationMask) == m && Known) return true;
    const RigctldReply r = Ask(std::string("\\set_mode ") + mode + " 0");
    if (r.Code != 0) {
        Fail(r.Code == RigctldReply::NoAnswer ? ErrSend : ErrModulation);
        return false;
    }
    Flags = (Flags & ~ModulationMask) | m;
    return true;
}

// The switches (attenuator, auto mode, mute, squelch) and the AR8000's operating modes are
// not the rigctld radio's: only the modulation is taken.
bool RigctldReceiver::SetFlags(int flags) {
    return SetModulation(flags & ModulationMask);
}

int RigctldReceiver::GetLevel() {
    const RigctldReply r = Ask("\\get_level STRENGTH");
    int64_t db = 0;
    if (r.Code != 0 || !ParseInt(r.Value(), db)) return -1;
    return LevelOfStrength(int(db));
}

bool RigctldReceiver::StepOnce(bool up) {
    const int64_t next = int64_t{Frequency} + (up ? Step : -Step);
    return SetFrequency(int(std::clamp<int64_t>(next, INT32_MIN, INT32_MAX)));
}

int RigctldReceiver::Command(const char* cmd, char* answer, int size) {
    if (!answer || size <= 0) return 0;
    answer[0] = 0;
    const RigctldReply r = Ask(cmd ? cmd : "");
    std::string text;
    for (const std::string& line : r.Lines)
        text += (text.empty() ? "" : " | ") + line;
    if (r.Code != 0)
        text += (text.empty() ? "" : " | ") + std::string(r.Code == RigctldReply::NoAnswer
                                                              ? "no answer"
                                                              : "RPRT " + std::to_string(r.Code));
    const size_t n = std::min(text.size(), size_t(size - 1));
    std::memcpy(answer, text.data(), n);
    answer[n] = 0;
    return int(n);
}
