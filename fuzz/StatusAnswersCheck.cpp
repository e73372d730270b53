// The receiver's status, mute and level answers damaged as a line loses or adds bytes: the
// reading taken is the one sent, or none, and a refused status leaves the state as it was.
#include "AR8000.h"
#include "FuzzChecks.h"

#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace {

// More lost bytes can join a field's tag to another field's digits ("AU0 MD1" less "0 MD" is
// "AU1"), which no width tells from a field sent; a line that loses that much in one answer
// is not what the check is about.
constexpr int MostLost = 3;
constexpr int HeaderBytes = 8;
constexpr int EditBytes = 3;
constexpr int AnswerCount = 3; // status, mute, level
constexpr int ModeCount = 6;
constexpr int ModeShift = 4;
constexpr int MaxLevelReading = 63;
constexpr int SquelchClosedBit = 0x80;
constexpr uint8_t AddBit = 0x01; // header: bytes are added, else lost
constexpr uint8_t CutBit = 0x80; // edit: the answer ends here, without its line end
constexpr const char* ModeTags[ModeCount] = {"DD", "VF", "MR", "MS", "SM", "SS"};

// The state before: what a clean status and mute answer made it.
constexpr const char* BeforeStatus = "DD RF0100000000 ST012500 AU1 MD2 AT1\r\n";
constexpr const char* BeforeMute = "MC1\r\n";
constexpr int32_t BeforeHz = 100000000, BeforeStepHz = 12500;

// Each command written up to its line end releases the next answer scripted for it.
class KeyedReceiver : public AR8000 {
public:
    KeyedReceiver() : AR8000("\r\n") {}

    std::map<std::string, std::deque<std::string>, std::less<>> Answers;

    char ReadChar() override { return At < Input.size() ? Input[At++] : 0; }

    bool WriteChar(char c) override {
        Pending += c;
        if (!Pending.ends_with("\r\n")) return true;
        Pending.resize(Pending.size() - 2);
        Input.erase(0, At);
        At = 0;
        auto answers = Answers.find(Pending);
        if (answers != Answers.end() && !answers->second.empty()) {
            Input += answers->second.front();
            answers->second.pop_front();
        }
        Pending.clear();
        return true;
    }

private:
    std::string Input;
    size_t At = 0;
    std::string Pending;
};

struct Sent {
    int Mode;
    int32_t FreqHz, StepHz;
    int Modulation, Muting, Level;
};

// A state that differs from the one before in every value, from the header's bytes.
Sent SentState(const uint8_t* h) {
    Sent s;
    s.Mode = (h[0] >> 1) % ModeCount;
    const uint32_t f = uint32_t(h[1]) << 24 | uint32_t(h[2]) << 16 | uint32_t(h[3]) << 8 | h[4];
    s.FreqHz = int32_t(100000 + f % 1949900001u);
    if (s.FreqHz == BeforeHz) s.FreqHz += 50;
    s.StepHz = 50 * (1 + h[5] * 79 % 19999);
    if (s.StepHz == BeforeStepHz) s.StepHz += 50;
    s.Modulation = h[6] % 6 == 2 ? 3 : h[6] % 6;
    s.Muting = h[6] & 0x10 ? 2 : 0;
    s.Level = h[7];
    return s;
}

// The answers as the simulator writes them in that mode; auto and attenuator off.
std::vector<std::string> Answers(const Sent& s) {
    char tuning[64];
    std::snprintf(tuning, sizeof tuning, "%s%010d ST%06d AU0 MD%d AT0",
                  s.Mode == 1 ? (s.FreqHz % 2 ? "VB" : "VA") : "RF", int(s.FreqHz), int(s.StepHz),
                  s.Modulation);
    std::string status = std::string(ModeTags[s.Mode]) + " ";
    if (s.Mode >= 2 && s.Mode <= 4) status += "MXA03 MP0 ";
    status += tuning;
    if (s.Mode >= 2) status += s.Mode == 5 ? " TTAir 1" : " TMRep 1";
    char level[8];
    std::snprintf(level, sizeof level, "LM%02X", s.Level);
    return {status + "\r\n", "MC" + std::to_string(s.Muting) + "\r\n", std::string(level) + "\r\n"};
}

// Bytes lost (any, at most MostLost an answer; or answers cut short) or added (one at a
// time, never two together, as a noisy line adds them). Never both: a byte lost and another
// added in its place keep a field's width.
void Damage(std::vector<std::string>& answers, bool add, const uint8_t* e, size_t n) {
    std::vector<std::vector<bool>> added(answers.size());
    std::vector<int> lost(answers.size());
    for (size_t i = 0; i + EditBytes <= n; i += EditBytes) {
        const size_t which = e[i] % AnswerCount;
        std::string& a = answers[which];
        std::vector<bool>& mark = added[which];
        mark.resize(a.size());
        const size_t at = e[i + 1] % (a.size() + 1);
        if ((e[i] & CutBit) && !add) {
            a.resize(at);
            mark.resize(at);
        } else if (add) {
            const bool nextToAdded = (at > 0 && mark[at - 1]) || (at < a.size() && mark[at]);
            if (nextToAdded) continue;
            a.insert(a.begin() + long(at), char(e[i + 2]));
            mark.insert(mark.begin() + long(at), true);
        } else if (at < a.size() && lost[which] < MostLost) {
            a.erase(at, 1);
            ++lost[which];
        }
    }
}

} // namespace

std::string CheckStatusAnswers(const uint8_t* data, size_t size) {
    if (size < HeaderBytes) return {};
    const Sent sent = SentState(data);
    std::vector<std::string> answers = Answers(sent);
    Damage(answers, data[0] & AddBit, data + HeaderBytes, size - HeaderBytes);
    KeyedReceiver r;
    r.Answers["RX"] = {BeforeStatus, answers[0]};
    r.Answers["MC"] = {BeforeMute, answers[1]};
    r.Answers["LM"] = {answers[2]};
    if (!r.Refresh()) return "the clean status was refused";
    const int before = r.GetFlags();
    const int muteBits = FlagMute | FlagSquelch;
    r.Refresh();
    const int sentFlags = (before & ~(ModeMask | ModulationMask | FlagAuto | FlagAttn)) |
                          sent.Mode << ModeShift | sent.Modulation;
    const bool same = r.GetFrequency() == BeforeHz && r.GetStep() == BeforeStepHz &&
                      (r.GetFlags() & ~muteBits) == (before & ~muteBits);
    const bool taken = r.GetFrequency() == sent.FreqHz && r.GetStep() == sent.StepHz &&
                       (r.GetFlags() & ~muteBits) == (sentFlags & ~muteBits);
    if (r.IsStateKnown() ? !taken : !same)
        return "status taken as " + std::to_string(r.GetFrequency()) + " step " +
               std::to_string(r.GetStep()) + " flags " + std::to_string(r.GetFlags()) +
               (r.IsStateKnown() ? "" : " while refused");
    const int muting = r.GetFlags() & muteBits;
    const int sentMuting = sent.Muting == 2 ? FlagSquelch : 0;
    if (muting != (before & muteBits) && muting != sentMuting)
        return "mute taken as " + std::to_string(muting);
    const int level = r.GetLevel();
    const int sentLevel = sent.Level & ~SquelchClosedBit;
    if (level != -1 && (level != sentLevel || sentLevel > MaxLevelReading))
        return "level taken as " + std::to_string(level) + " of " + std::to_string(sent.Level);
    return {};
}
