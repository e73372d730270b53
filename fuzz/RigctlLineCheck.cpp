// Request lines of rigctld's protocol, as a network client may send anything.
#include "FuzzChecks.h"
#include "RigctlProtocol.h"

#include <string_view>

namespace {

constexpr int HamlibErrors[] = {0,
                                -Rigctl::RigEInval,
                                -Rigctl::RigENImpl,
                                -Rigctl::RigETimeout,
                                -Rigctl::RigEIO,
                                -Rigctl::RigENAvail};

bool KnownCode(std::string_view text) {
    for (int code : HamlibErrors)
        if (text == std::to_string(code)) return true;
    return false;
}

// The reply to one line, for a receiver that is there and one that is not.
std::string CheckLine(std::string_view line, const Rigctl::Description& receiver,
                      const Rigctl::Reading& now) {
    const Rigctl::Command c = Rigctl::ParseLine(line);
    const std::string reply = Rigctl::Answer(c, receiver, now);
    if (reply != Rigctl::Answer(Rigctl::ParseLine(line), receiver, now))
        return "the same line got two replies";
    if (reply.empty() != (c.What == Rigctl::Op::None)) return "a command without a reply";
    if (reply.empty()) return {};
    if (reply.back() != '\n') return "a reply that does not end its line";
    for (char ch : reply)
        if ((static_cast<unsigned char>(ch) < 0x20 && ch != '\n') || ch == 0x7f)
            return "a control byte in the reply";
    if (reply.size() > 4096 + line.size()) return "a reply out of all proportion";
    const bool coded = c.Extended() || c.Error != Rigctl::RigOk || Rigctl::IsSet(c) ||
                       c.What == Rigctl::Op::SetVfo || c.What == Rigctl::Op::Quit ||
                       c.What == Rigctl::Op::Unknown;
    const size_t last = reply.rfind(c.Extended() ? c.Separator : '\n', reply.size() - 2);
    const std::string_view end = std::string_view(reply).substr(last + 1, reply.size() - last - 2);
    if (coded && c.What != Rigctl::Op::ChkVfo &&
        (end.substr(0, 5) != "RPRT " || !KnownCode(end.substr(5))))
        return "a reply without a known result code: " + reply;
    if (Rigctl::IsSet(c) && Rigctl::CheckSet(c, receiver) == Rigctl::RigOk) {
        if (c.What == Rigctl::Op::SetFreq &&
            !(c.FreqHz >= double(receiver.MinFreqHz) && c.FreqHz <= double(receiver.MaxFreqHz)))
            return "a frequency outside the receiver's range was let through";
        if (c.What == Rigctl::Op::SetMode && (c.Modulation < 0 || c.Modulation > 5))
            return "a modulation the receiver has not got was let through";
    }
    return {};
}

} // namespace

std::string CheckRigctlLine(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    Rigctl::Description receiver;
    receiver.StepsHz = {50, 12500};
    receiver.Info = "fuzz";
    Rigctl::Reading tuned;
    tuned.Connected = true;
    tuned.FreqHz = 145500000;
    tuned.Modulation = 1;
    tuned.Level = 20;
    std::string failed = CheckLine(input, receiver, tuned); // the whole input as one line
    for (size_t start = 0; failed.empty() && start <= size;) {
        size_t end = input.find('\n', start);
        if (end == std::string_view::npos) end = size;
        const std::string_view line = input.substr(start, end - start);
        failed = CheckLine(line, receiver, tuned);
        if (failed.empty()) failed = CheckLine(line, receiver, Rigctl::Reading{});
        start = end + 1;
    }
    return failed;
}
