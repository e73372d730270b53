#include "AR8000.h"

#include "FreqText.h"
#include "StatusAnswer.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>

namespace {

constexpr int FreqFieldWidth = 10;
constexpr int StepFieldWidth = 6;
constexpr int NameChars = AR8000::NameSize - 1;
constexpr int MaxModulation = 5;
constexpr int ModeShift = 4;
// The level is fixed to the receiver's 6-bit range, whatever MaxLevel() says.
constexpr int MaxLevelReading = 63;
// Set in the level byte while the receiver's squelch is closed.
constexpr int SquelchClosedBit = 0x80;
// Lean exchanges apply in the direct and the VFO modes (DD, VF), where the receiver holds
// what it is told.
constexpr int LeanLastMode = 1;

// The status answer starts with the tag of the operating mode; the tag is also the command
// that selects that mode.
constexpr const char* ModeTags[] = {"DD", "VF", "MR", "MS", "SM", "SS"};
constexpr int ModeCount = int(sizeof(ModeTags) / sizeof(ModeTags[0]));
constexpr int LettersPerCase = AR8000::BankCount / 2;

constexpr auto None = std::string_view::npos;

// Position of the name tag: whichever of "TT" and "TM" comes first.
size_t NameTag(std::string_view text) {
    return std::min(text.find("TT"), text.find("TM"));
}

// A decimal value in at most width characters after a tag: blanks, a sign, digits.
// Negative and over-large values read as 0, which leaves the target unchanged.
int32_t ReadNumber(std::string_view text, size_t pos, int width) {
    std::string_view v = text.substr(pos, width);
    size_t i = 0;
    while (i < v.size() && std::isspace(static_cast<unsigned char>(v[i])))
        ++i;
    bool negative = false;
    if (i < v.size() && (v[i] == '+' || v[i] == '-')) negative = v[i++] == '-';
    int64_t value = 0;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i)
        value = value * 10 + (v[i] - '0');
    if (negative || value > std::numeric_limits<int32_t>::max()) return 0;
    return int32_t(value);
}

// Position of the value after the first occurrence of tag, or None.
size_t FieldValue(std::string_view text, const char* tag) {
    size_t at = text.find(tag);
    return at == None ? None : at + 2;
}

void StoreNumber(std::string_view text, const char* tag, int width, int* a, int* b = nullptr) {
    size_t at = FieldValue(text, tag);
    if (at == None) return;
    int32_t value = ReadNumber(text, at, width);
    if (value == 0) return;
    if (a) *a = value;
    if (b) *b = value;
}

void StoreBit(std::string_view text, const char* tag, int bit, int* flags) {
    size_t at = FieldValue(text, tag);
    if (at == None || at >= text.size() || !flags) return;
    if (text[at] == '0') *flags &= ~bit;
    if (text[at] == '1') *flags |= bit;
}

void StoreName(std::string_view text, char* name) {
    size_t tag = NameTag(text);
    if (tag == None) return;
    std::string_view value = text.substr(tag + 2);
    value = value.substr(0, Utf8CutLength(value, NameChars));
    while (!value.empty() && static_cast<unsigned char>(value.back()) <= ' ')
        value.remove_suffix(1);
    value.copy(name, value.size());
    name[value.size()] = 0;
}

int HexDigit(char c) {
    static constexpr std::string_view Digits = "0123456789ABCDEF";
    size_t at = Digits.find(char(std::toupper(static_cast<unsigned char>(c))));
    return at == None ? -1 : int(at);
}

int ModeOfTag(const char* answer) {
    for (int i = 0; i < ModeCount; ++i)
        if (std::strncmp(answer, ModeTags[i], 2) == 0) return i;
    return -1;
}

} // namespace

AR8000::AR8000(const char* lineEnd) {
    size_t i = 0;
    for (; lineEnd && i < sizeof(LineEnd) - 1 && lineEnd[i]; ++i)
        LineEnd[i] = lineEnd[i];
    std::memset(LineEnd + i, 0, sizeof(LineEnd) - i);
}

// The lock is taken for good: nothing may talk to a receiver that is going away.
AR8000::~AR8000() {
    Lock();
}

void AR8000::ShowError(int, const char*) {}

char AR8000::ReadChar() {
    return 0;
}

bool AR8000::WriteChar(char) {
    return false;
}

// Nothing waits for the lock: no path takes it twice, and timer work tests IsBusy() first.
void AR8000::Lock() {
    Busy = 1;
}

void AR8000::Unlock() {
    Busy = 0;
}

char AR8000::ReadLinkChar() {
    for (int i = 0; i < LinkAttempts; ++i)
        if (char c = ReadChar()) {
            ++Heard;
            return c;
        }
    return 0;
}

bool AR8000::WriteLinkText(const char* text) {
    for (; *text; ++text) {
        int attempt = 0;
        while (attempt < LinkAttempts && !WriteChar(*text))
            ++attempt;
        if (attempt == LinkAttempts) return false;
    }
    return true;
}

int AR8000::Send(const char* cmd, char* answer, int size) {
    // Only what has already arrived: waiting here for input that is almost never there
    // would cost a read time-out per command.
    for (int i = 0; i < MaxDrainBytes && ReadPendingChar(); ++i)
        ++Heard;
    // After a line refused as damaged, the rest of it (a stray line end splits one in two)
    // may still be on its way: the line must fall quiet first, or that rest would be read as
    // this command's answer.
    for (int i = 0; Resync && i < MaxDrainBytes && ReadLinkChar(); ++i) {
    }
    Resync = false;
    if (!answer || size < 0) size = 0;
    if (size > 0) answer[0] = 0;
    if (!WriteLinkText(cmd) || !WriteLinkText(LineEnd)) {
        Busy = 0;
        AnswerComplete = false;
        Fail(ErrSend);
        return 0;
    }
    if (std::strcmp(cmd, "EX") == 0) {
        Busy = 0;
        return 0;
    }
    return ReadAnswer(answer, size);
}

int AR8000::ReadAnswer(char* buffer, int size) {
    if (!buffer || size < 0) size = 0;
    int m = 0;
    int n = 0;
    char last = 0;
    bool silent = false;
    while (LineEnd[m] != 0 && (size == 0 || n < size - 1)) {
        char c = size == 0 && n >= MaxUnkeptAnswerBytes ? 0 : ReadLinkChar();
        if (c == 0) {
            silent = true;
            break;
        }
        // A mismatch restarts the match without comparing that character again.
        m = c == LineEnd[m] ? m + 1 : 0;
        if (size > 0) buffer[n] = c;
        last = c;
        ++n;
    }
    if (size > 0) buffer[n - m] = 0;
    AnswerComplete = !silent || (n > 0 && last == LineEnd[0]);
    if (silent) Fail(ErrReceive);
    return n - m;
}

int AR8000::Command(const char* cmd, char* answer, int size) {
    Lock();
    int r = Send(cmd, answer, size);
    Unlock();
    return r;
}

void AR8000::ParseFields(char* text, int* low, int* high, int* step, int* flags, char* name) {
    std::string_view full(text);
    if (name) StoreName(full, name);
    std::string_view fields = AnswerFields(full);
    StoreNumber(fields, "SL", FreqFieldWidth, low);
    StoreNumber(fields, "SU", FreqFieldWidth, high);
    StoreNumber(fields, "RF", FreqFieldWidth, low, high);
    StoreNumber(fields, "ST", StepFieldWidth, step);
    size_t md = FieldValue(fields, "MD");
    if (flags && md != None && md < fields.size() && fields[md] >= '0' &&
        fields[md] <= '0' + MaxModulation)
        *flags = (*flags & ~ModulationMask) | (fields[md] - '0');
    StoreBit(fields, "AU", FlagAuto, flags);
    StoreBit(fields, "AT", FlagAttn, flags);
}

int AR8000::HexByte(const char* p) {
    int hi = HexDigit(p[0]);
    int lo = hi < 0 ? -1 : HexDigit(p[1]);
    return hi < 0 || lo < 0 ? 0 : hi * 16 + lo;
}

const char* AR8000::ModeCommand(int mode) {
    return mode >= 0 && mode < ModeCount ? ModeTags[mode] : ModeTags[0];
}

char AR8000::BankLetter(int index) {
    if (index >= BankCount) return BankLetter(index % BankCount);
    if (index >= LettersPerCase) return char('a' + (index - LettersPerCase));
    return char('A' + index);
}

void AR8000::ApplyMuteAnswer(int muting) {
    constexpr int Neither = 0, Mute = 1;
    const int both = FlagMute | FlagSquelch;
    Flags = (Flags & ~both) | (muting == Neither ? 0 : muting == Mute ? FlagMute : FlagSquelch);
}

bool AR8000::Refresh() {
    char buf[StatusAnswerSize];
    Lock();
    int r = Send("RX", buf, StatusAnswerSize);
    if (r < 2 || !AnswerComplete || ModeOfTag(buf) < 0) {
        if (r >= 2 && ModeOfTag(buf) >= 0) ++Damaged; // a status, cut on the way
        Resync = AnswerComplete;
        StateKnown = false;
        Unlock();
        return false;
    }
    // Every status names a frequency and a step within the receiver's limits, each field in
    // its own width. A byte lost or added on the line shortens or lengthens a field
    // ("RF014550000" is 14.55 MHz), or ends the answer early; such an answer is refused as a
    // cut one is, and changes nothing.
    const std::optional<StatusAnswer> s = ParseStatusAnswer(std::string_view(buf, size_t(r)));
    if (!s || s->FreqHz < MinFrequency() || s->FreqHz > MaxFrequency() || s->StepHz < MinStep() ||
        s->StepHz > MaxStep()) {
        ++Damaged;
        Resync = true;
        StateKnown = false;
        Unlock();
        Fail(ErrReceive);
        return false;
    }
    int flags = (Flags & ~ModeMask) | (s->Mode << ModeShift);
    if (s->Modulation >= 0) flags = (flags & ~ModulationMask) | s->Modulation;
    if (s->Auto >= 0) flags = s->Auto ? flags | FlagAuto : flags & ~FlagAuto;
    if (s->Attn >= 0) flags = s->Attn ? flags | FlagAttn : flags & ~FlagAttn;
    Frequency = s->FreqHz;
    Step = s->StepHz;
    Flags = flags;
    r = Send("MC", buf, MuteAnswerSize);
    const std::optional<int> muting =
        AnswerComplete ? ParseMuteAnswer(std::string_view(buf, size_t(r))) : std::nullopt;
    if (muting) ApplyMuteAnswer(*muting);
    Resync = AnswerComplete && !muting;
    StateKnown = true;
    Unlock();
    return true;
}

bool AR8000::SetFrequency(int hz) {
    const int64_t step = Step > 0 ? Step : 1;
    const int64_t r = hz % step;
    int64_t want = r >= step / 2 ? hz + step - r : hz - r;
    // An in-range request whose nearest multiple falls outside takes the neighbour inside.
    if (hz >= MinFrequency() && hz <= MaxFrequency()) {
        if (want < MinFrequency()) want += step;
        if (want > MaxFrequency()) want -= step;
    }
    return SendFrequency(want);
}

bool AR8000::SetExactFrequency(int hz) {
    // The receiver's resolution is its smallest step; a half rounds up.
    const int64_t unit = MinStep();
    const int64_t r = hz % unit;
    return SendFrequency(2 * r >= unit ? int64_t{hz} + unit - r : int64_t{hz} - r);
}

bool AR8000::SendFrequency(int64_t want) {
    if (want < MinFrequency() || want > MaxFrequency()) {
        Fail(ErrFrequency);
        return false;
    }
    if (want == Frequency) return true;
    char cmd[16];
    std::snprintf(cmd, sizeof(cmd), "RF%010d", int(want));
    if (Acknowledged(cmd) && LeanNow()) {
        Frequency = int32_t(want);
        return true;
    }
    return Refresh();
}

bool AR8000::SetStep(int hz) {
    const int64_t unit = MinStep();
    const int64_t r = hz % unit;
    const int64_t want = r > unit / 2 ? hz + unit - r : hz - r;
    if (want < MinStep() || want > MaxStep()) {
        Fail(ErrStep);
        return false;
    }
    if (want == Step) return true;
    char cmd[16];
    std::snprintf(cmd, sizeof(cmd), "ST%06d", int(want));
    if (Acknowledged(cmd) && LeanNow()) {
        Step = int32_t(want);
        return true;
    }
    return Refresh();
}

bool AR8000::SetFlags(int flags) {
    if (flags == Flags) return true;
    const int old = Flags;
    const int changed = flags ^ old;
    const int modulation = flags & ModulationMask;
    // Reported before the lock is taken: a message box must never open inside a transaction.
    if ((changed & ModulationMask) && modulation > MaxModulation) Fail(ErrModulation);
    // A new operating mode or Auto setting changes what else the receiver holds.
    bool acked = (changed & (ModeMask | FlagAuto)) == 0;
    auto send = [&](const char* cmd) { acked = Acknowledged(cmd) && acked; };
    if (changed & ModeMask) send(ModeCommand((flags & ModeMask) >> ModeShift));
    if (changed & FlagAuto) send(flags & FlagAuto ? "AU1" : "AU0");
    if (changed & FlagAttn) send(flags & FlagAttn ? "AT1" : "AT0");
    if (changed & (FlagMute | FlagSquelch))
        send(flags & FlagMute ? "MC1" : flags & FlagSquelch ? "MC2" : "MC0");
    if ((changed & ModulationMask) && modulation <= MaxModulation) {
        char cmd[] = "MD0";
        cmd[2] = char('0' + modulation);
        send(cmd);
    } else if (changed & ModulationMask) {
        acked = false;
    }
    if (acked && LeanNow()) {
        // What the receiver holds after these commands, as its status would say it: one of
        // mute and squelch, and no bits it does not know.
        Flags = flags & (ModulationMask | ModeMask | FlagAttn | FlagAuto | FlagMute | FlagSquelch);
        if (Flags & FlagMute) Flags &= ~FlagSquelch;
        return true;
    }
    return Refresh();
}

std::string AR8000::ConnectProblem() const {
    if (Damaged > 0)
        return "The receiver answered, but the answers were damaged: check the speed and the "
               "cable.";
    return Heard > 0 ? "What comes back is not an AR8000's answer: wrong speed? Check the "
                       "receiver's remote-control speed and the cable."
                     : "No answer from the receiver. Check that it is switched on, its "
                       "remote-control speed, and the cable.";
}

bool AR8000::StepOnce(bool up) {
    const int64_t next = int64_t{Frequency} + (up ? Step : -Step);
    const bool acked = Acknowledged(up ? StepUpCommand : StepDownCommand);
    if (acked && LeanNow() && next >= MinFrequency() && next <= MaxFrequency()) {
        Frequency = int32_t(next);
        return true;
    }
    return Refresh();
}

// The whole answer line is read (and dropped) whatever its length, as for any command whose
// answer is not kept; only its length tells.
bool AR8000::Acknowledged(const char* cmd) {
    return Command(cmd, nullptr, 0) == 0 && AnswerComplete;
}

bool AR8000::LeanNow() const {
    const int mode = (Flags & ModeMask) >> ModeShift;
    return Lean && StateKnown && (Flags & FlagAuto) == 0 && mode <= LeanLastMode;
}

// A level answer of another width than "LM" and two hex digits is damaged: no reading.
int AR8000::GetLevel() {
    char buf[LevelAnswerSize];
    const int r = Command("LM", buf, LevelAnswerSize);
    const std::optional<int> byte =
        AnswerComplete ? ParseLevelAnswer(std::string_view(buf, size_t(r))) : std::nullopt;
    Resync = AnswerComplete && !byte;
    const int v = byte ? *byte & ~SquelchClosedBit : -1;
    return v <= MaxLevelReading ? v : -1;
}
