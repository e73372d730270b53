#include "SimFaults.h"

namespace {

constexpr char OverlongFill = 'X';

} // namespace

bool FaultInjector::CommandArrived() {
    ++Count;
    const SimFaults& f = Config;
    if (f.SilentAfter == NoFault || Count <= f.SilentAfter) return true;
    return f.SilentFor != NoFault && Count > f.SilentAfter + f.SilentFor;
}

bool FaultInjector::HangupDue() {
    if (HangupDone || Config.HangupAfter == NoFault || Count < Config.HangupAfter) return false;
    HangupDone = true;
    return true;
}

std::string FaultInjector::Shape(std::string_view line, std::string_view lineEnd) {
    std::string text(line);
    if (Rnd.Chance(Config.OverlongRate) && text.size() + 1 < OverlongLineLength) {
        text += ' ';
        text.append(OverlongLineLength - text.size(), OverlongFill);
    }
    if (Rnd.Chance(Config.CutRate))
        text.resize(text.empty() ? 0 : static_cast<size_t>(Rnd.Range(0, text.size() - 1)));
    else
        text += lineEnd;
    if (Config.DropRate <= 0 && Config.GarbageRate <= 0 && Config.NulRate <= 0) return text;
    std::string out;
    for (char c : text) {
        if (Rnd.Chance(Config.GarbageRate)) out += static_cast<char>(Rnd.Range(1, 255));
        if (Rnd.Chance(Config.NulRate)) out += '\0';
        if (!Rnd.Chance(Config.DropRate)) out += c;
    }
    return out;
}
