#include "SoakClient.h"

#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto Round = 200ms;        // between one round of requests and the next
constexpr auto RetryPause = 1s;      // before a lost connection is opened anew
constexpr int TuneChannels = 40;     // the tunes go round this many channels
constexpr int32_t ChannelHz = 12500; // ... this far apart
// What Hamlib's client asks as it opens, then what each round asks.
const char* const Opening[] = {"+\\chk_vfo", "+\\dump_state"};
const char* const Reads[] = {"+f", "+l RAWSTR", "+l STRENGTH"};
constexpr const char* ResultTag = "RPRT ";

int MillisecondsUntil(Clock::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    return left.count() > 0 ? int(left.count()) : 0;
}

} // namespace

SoakClient::SoakClient(int port, int32_t firstHz)
    : Port(port), FirstHz(firstHz), Thread([this] { Run(); }) {}

SoakClient::~SoakClient() {
    Stopping = true;
    Thread.join();
    if (Fd >= 0) ::close(Fd);
}

void SoakClient::AllowTuning(bool on) {
    std::lock_guard gate(TuneGate);
    Tuning = on;
}

SoakClient::Counts SoakClient::Totals() const {
    return {Served.load(), Refused.load(), Unanswered.load(), Late.load(), Reconnects.load()};
}

void SoakClient::Run() {
    bool everConnected = false;
    for (int round = 0; !Stopping; ++round) {
        if (Fd < 0) {
            if (!Connect()) {
                std::this_thread::sleep_for(RetryPause);
                continue;
            }
            if (everConnected) ++Reconnects;
            everConnected = true;
            for (const char* request : Opening)
                Ask(request);
        }
        for (const char* request : Reads)
            Ask(request);
        if (std::lock_guard gate(TuneGate); Tuning)
            Ask("+F " + std::to_string(FirstHz + (round % TuneChannels) * ChannelHz));
        std::this_thread::sleep_for(Round);
    }
}

bool SoakClient::Connect() {
    Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(Port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (Fd >= 0 && ::connect(Fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return true;
    if (Fd >= 0) ::close(Fd);
    Fd = -1;
    ++Unanswered; // the window does not take connections: nothing could be asked
    return false;
}

// A request on a connection that went or gave no reply in time closes it; the next round
// opens a new one.
void SoakClient::Ask(const std::string& request) {
    if (Fd < 0) return;
    const auto start = Clock::now();
    const std::string line = request + "\n";
    Outcome outcome = Outcome::Unanswered;
    if (::send(Fd, line.data(), line.size(), MSG_NOSIGNAL) == ssize_t(line.size())) {
        const auto end = start + ReplyLimit;
        std::string last;
        while ((last = TakeReply()).empty()) {
            pollfd p{Fd, POLLIN, 0};
            if (::poll(&p, 1, MillisecondsUntil(end)) <= 0) break;
            char bytes[4096];
            const ssize_t n = ::recv(Fd, bytes, sizeof bytes, 0);
            if (n <= 0) break;
            Pending.append(bytes, size_t(n));
        }
        if (!last.empty()) outcome = last == "RPRT 0" ? Outcome::Served : Outcome::Refused;
    }
    Count(outcome, Clock::now() - start);
    if (outcome == Outcome::Unanswered) {
        ::close(Fd);
        Fd = -1;
        Pending.clear();
    }
}

void SoakClient::Count(Outcome outcome, Clock::duration took) {
    ++(outcome == Outcome::Served ? Served : outcome == Outcome::Refused ? Refused : Unanswered);
    if (outcome != Outcome::Unanswered && took > LateReply) ++Late;
}

std::string SoakClient::TakeReply() {
    for (size_t start = 0, end; (end = Pending.find('\n', start)) != std::string::npos;
         start = end + 1) {
        // \chk_vfo is answered without a result line, in either form.
        const std::string line = Pending.substr(start, end - start);
        if (line.rfind(ResultTag, 0) == 0 || line.rfind("ChkVFO: ", 0) == 0) {
            Pending.erase(0, end + 1);
            return line.rfind(ResultTag, 0) == 0 ? line : "RPRT 0";
        }
    }
    return {};
}
