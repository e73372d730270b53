#include "SimReceiver.h"

#include <cstdio>

namespace {

constexpr char StepUpCommand[] = "\x1E";
constexpr char StepDownCommand[] = "\x1F";
constexpr char ClearBankCommand[] = "MQ%%";
constexpr char ClearChannelCommand[] = "MQ";
constexpr char RemoteIdCommand[] = "\x01";
constexpr char SingleRadioId[] = "00"; // the address of a receiver alone on its line
constexpr char VersionCommand[] = "VR";
constexpr char VersionAnswer[] = "VR1.00";
constexpr char Refused[] = "?";

std::string Format(const char* format, auto... args) {
    char buf[96];
    std::snprintf(buf, sizeof buf, format, args...);
    return buf;
}

bool IsMemoryMode(int mode) {
    return mode == ModeMR || mode == ModeMS || mode == ModeSM;
}

// "0".."max" as the one character of a setting.
int DigitArg(std::string_view arg, int max) {
    if (arg.size() != 1 || arg[0] < '0' || arg[0] > '0' + max) return -1;
    return arg[0] - '0';
}

} // namespace

const char* const SimModeTags[SimModeCount] = {"DD", "VF", "MR", "MS", "SM", "SS"};

const SimReceiver::ArgCommand SimReceiver::ArgCommands[] = {
    {"RF", &SimReceiver::SetFreq},       {"ST", &SimReceiver::SetStep},
    {"MD", &SimReceiver::SetModulation}, {"AU", &SimReceiver::SetAuto},
    {"AT", &SimReceiver::SetAttn},       {"MC", &SimReceiver::SetMuting},
    {"MA", &SimReceiver::ListBank},      {"MR", &SimReceiver::SelectChannel},
    {"MX", &SimReceiver::WriteChannel},  {"SR", &SimReceiver::ReadRange},
    {"SE", &SimReceiver::WriteRange},    {"VV", &SimReceiver::SetVfoScan},
};

SimReceiver::SimReceiver(const SimClock& clock, uint64_t seed)
    : Clock(clock), Seed(seed), Band(MakeStations(seed)), Injector(SimMix(seed)) {}

void SimReceiver::Input(std::string_view bytes) {
    for (char c : bytes)
        Input(c);
}

void SimReceiver::Input(char c) {
    if (IsHungUp()) return;
    if (c == '\r' || c == '\n') {
        EndLine();
    } else if (c != '\0') {
        if (Line.size() < MaxCommandLength)
            Line += c;
        else
            LineTooLong = true;
    }
}

void SimReceiver::ResetInput() {
    Line.clear();
    LineTooLong = false;
}

void SimReceiver::EndLine() {
    if (Line.empty() && !LineTooLong) return; // the LF of a CR+LF, or a blank line
    std::string command = std::move(Line);
    bool tooLong = LineTooLong;
    Line.clear();
    LineTooLong = false;
    if (Recording) Received.push_back(command);
    Answer answer = tooLong ? Answer{Refused} : Execute(command);
    bool answered = Injector.CommandArrived() && !Silent;
    if (!answered) answer.clear();
    Send(answer);
    if (Watch) Watch(command, answer);
    if (Injector.HangupDue()) HangupPending = true;
}

void SimReceiver::Send(const Answer& lines) {
    for (const std::string& line : lines)
        for (char c : Injector.Shape(line, LineEnd))
            Output.push_back(c);
}

std::string SimReceiver::TakeOutput() {
    std::string out(Output.begin(), Output.end());
    Output.clear();
    if (HangupPending) {
        HangupPending = false;
        HangupSinceMs = Clock.NowMs();
    }
    return out;
}

bool SimReceiver::ReadByte(char& c) {
    if (Output.empty() || IsHungUp()) return false;
    c = Output.front();
    Output.pop_front();
    if (Output.empty() && HangupPending) TakeOutput();
    return true;
}

void SimReceiver::SetSilent(bool on) {
    Silent = on;
}

bool SimReceiver::IsHungUp() const {
    if (HangupSinceMs < 0) return false;
    int64_t ms = Injector.Config.HangupMs;
    return ms == HangupForever || Clock.NowMs() < HangupSinceMs + ms;
}

std::vector<std::string> SimReceiver::Execute(std::string_view c) {
    if (c == "EX") return {};
    if (c == "RX") return {StatusLine()};
    if (c == "LM") return {LevelLine()};
    if (auto value = Report(c)) return {*value};
    if (c == "VA") return SelectVfo(0);
    if (c == "VB") return SelectVfo(1);
    if (c == RemoteIdCommand) return {SingleRadioId};
    if (c == VersionCommand) return {VersionAnswer};
    if (c == StepUpCommand) return StepBy(1);
    if (c == StepDownCommand) return StepBy(-1);
    if (c == ClearBankCommand) {
        Mem.ClearBank(St.Bank);
        return {Format("MQ%c", BankLetter(St.Bank))};
    }
    if (c == ClearChannelCommand) return ClearChannel();
    for (int m = 0; m < SimModeCount; ++m)
        if (c == SimModeTags[m]) return EnterMode(m);
    for (const ArgCommand& a : ArgCommands)
        if (c.substr(0, 2) == a.Prefix) return (this->*a.Handle)(c.substr(2));
    return {Refused};
}

int SimReceiver::Level() const {
    const int64_t now = Clock.NowMs();
    const bool settling = RetunedAtMs >= 0 && now < RetunedAtMs + SettleMs;
    return LevelAt(Band, Seed, settling ? SettlingFromHz : St.Tuning.FreqHz, now, St.Tuning.Attn);
}

void SimReceiver::Retune(int freqHz) {
    if (freqHz == St.Tuning.FreqHz) return;
    // A retune during the settling still tells of the frequency heard before it.
    const bool settling = RetunedAtMs >= 0 && Clock.NowMs() < RetunedAtMs + SettleMs;
    if (!settling) SettlingFromHz = St.Tuning.FreqHz;
    RetunedAtMs = Clock.NowMs();
    St.Tuning.FreqHz = freqHz;
}

// Bit 7 tells that the squelch holds the audio closed, as the receiver's own level byte does.
std::string SimReceiver::LevelLine() const {
    int level = Level();
    bool closed = St.Muting == MutingSquelch && level < St.SquelchPoint;
    return Format("LM%02X", level | (closed ? SquelchClosedBit : 0));
}

// A setting command without its value reads the setting, in the form that sets it.
std::optional<std::string> SimReceiver::Report(std::string_view c) const {
    const SimTuning& t = St.Tuning;
    if (c == "MD") return Format("MD%d", t.Modulation);
    if (c == "ST") return Format("ST%06d", t.StepHz);
    if (c == "AU") return Format("AU%d", t.Auto);
    if (c == "AT") return Format("AT%d", t.Attn);
    if (c == "MC") return Format("MC%d", St.Muting);
    if (c == "VV") return Format("VV%d", St.VfoScan);
    return std::nullopt;
}

std::string SimReceiver::TuningFields(const char* freqTag) const {
    const SimTuning& t = St.Tuning;
    return Format("%s%010d ST%06d AU%d MD%d AT%d", freqTag, t.FreqHz, t.StepHz, t.Auto,
                  t.Modulation, t.Attn);
}

std::string SimReceiver::ChannelFields() const {
    const SimChannel& ch = Mem.Channel(St.Bank, St.Channel);
    char letter = BankLetter(St.Bank);
    if (!ch.Filled) return Format("MX%c%02d ---", letter, St.Channel);
    return Format("MX%c%02d MP%d", letter, St.Channel, ch.Protect);
}

std::string SimReceiver::StatusLine() const {
    std::string tag = std::string(SimModeTags[St.Mode]) + " ";
    if (St.Mode == ModeVF) return tag + TuningFields(St.Vfo == 0 ? "VA" : "VB");
    if (St.Mode == ModeSS) {
        const SimRange& r = Mem.Range(St.Range);
        return tag + TuningFields("RF") + (r.Written ? " TT" + r.Tag : "");
    }
    if (!IsMemoryMode(St.Mode)) return tag + TuningFields("RF");
    const SimChannel& ch = Mem.Channel(St.Bank, St.Channel);
    return tag + ChannelFields() + " " + TuningFields("RF") + (ch.Filled ? " TM" + ch.Tag : "");
}

// A memory mode tunes to the selected channel, the search mode to the start of its range.
SimReceiver::Answer SimReceiver::EnterMode(int mode) {
    St.Mode = mode;
    const SimChannel& ch = Mem.Channel(St.Bank, St.Channel);
    const SimRange& r = Mem.Range(St.Range);
    if (IsMemoryMode(mode) && ch.Filled) St.Tuning = ch.Tuning;
    if (mode == ModeSS && r.Written) {
        St.Tuning = r.Tuning;
        St.Tuning.FreqHz = r.LowHz;
    }
    return {""};
}

SimReceiver::Answer SimReceiver::StepBy(int direction) {
    long long f = St.Tuning.FreqHz + static_cast<long long>(direction) * St.Tuning.StepHz;
    if (f < SimMinFreqHz || f > SimMaxFreqHz) return {Refused};
    Retune(static_cast<int>(f));
    return {""};
}

// "VA" and "VB" make that VFO the active one of the VFO mode, and tell the status.
SimReceiver::Answer SimReceiver::SelectVfo(int vfo) {
    St.Vfo = vfo;
    EnterMode(ModeVF);
    return {StatusLine()};
}

// Only the memory read mode has a channel of its own to clear.
SimReceiver::Answer SimReceiver::ClearChannel() {
    if (St.Mode != ModeMR) return {Refused};
    Mem.Channel(St.Bank, St.Channel) = SimChannel{};
    return {""};
}

// "RF" alone goes back to the single VFO and tells its settings.
SimReceiver::Answer SimReceiver::SetFreq(std::string_view arg) {
    if (arg.empty()) {
        EnterMode(ModeDD);
        return {TuningFields("RF")};
    }
    auto hz = ParseFreqHz(arg);
    if (!hz) return {Refused};
    Retune(*hz);
    return {""};
}

SimReceiver::Answer SimReceiver::SetStep(std::string_view arg) {
    auto hz = ParseStepHz(arg);
    if (!hz) return {Refused};
    St.Tuning.StepHz = *hz;
    return {""};
}

SimReceiver::Answer SimReceiver::SetModulation(std::string_view arg) {
    int m = DigitArg(arg, SimMaxModulation);
    if (m < 0) return {Refused};
    St.Tuning.Modulation = m;
    return {""};
}

SimReceiver::Answer SimReceiver::SetAuto(std::string_view arg) {
    int on = DigitArg(arg, 1);
    if (on < 0) return {Refused};
    St.Tuning.Auto = on == 1;
    return {""};
}

SimReceiver::Answer SimReceiver::SetAttn(std::string_view arg) {
    int on = DigitArg(arg, 1);
    if (on < 0) return {Refused};
    St.Tuning.Attn = on == 1;
    return {""};
}

SimReceiver::Answer SimReceiver::SetMuting(std::string_view arg) {
    int m = DigitArg(arg, MutingSquelch);
    if (m < 0) return {Refused};
    St.Muting = m;
    return {""};
}

// Either setting is a form of the VFO mode.
SimReceiver::Answer SimReceiver::SetVfoScan(std::string_view arg) {
    int scan = DigitArg(arg, 1);
    if (scan < 0) return {Refused};
    St.VfoScan = scan;
    EnterMode(ModeVF);
    return {""};
}

SimReceiver::Answer SimReceiver::ListBank(std::string_view arg) {
    int bank = arg.size() == 1 ? BankIndex(arg[0]) : -1;
    if (bank < 0) return {Refused};
    Answer lines = Mem.BankListing(bank);
    lines.push_back("");
    return lines;
}

// "MR" alone is the mode command; "MRA03" selects channel 03 of bank A and enters the mode.
SimReceiver::Answer SimReceiver::SelectChannel(std::string_view arg) {
    if (arg.empty()) return EnterMode(ModeMR);
    if (arg.size() != 3 || arg[1] < '0' || arg[1] > '9' || arg[2] < '0' || arg[2] > '9')
        return {Refused};
    int bank = BankIndex(arg[0]), number = (arg[1] - '0') * 10 + (arg[2] - '0');
    if (bank < 0 || number >= SimChannelsPerBank) return {Refused};
    St.Bank = bank;
    St.Channel = number;
    EnterMode(ModeMR);
    const SimChannel& ch = Mem.Channel(bank, number);
    return {ch.Filled ? ChannelLine(arg[0], number, ch) : ChannelFields()};
}

SimReceiver::Answer SimReceiver::WriteChannel(std::string_view arg) {
    auto w = ParseChannelWrite("MX" + std::string(arg));
    if (!w) return {Refused};
    Mem.Channel(w->Bank, w->Number) = w->Channel;
    return {""};
}

SimReceiver::Answer SimReceiver::ReadRange(std::string_view arg) {
    int index = arg.size() == 1 ? BankIndex(arg[0]) : -1;
    if (index < 0 || !Mem.Range(index).Written) return {Refused};
    St.Range = index;
    return {RangeLine(arg[0], Mem.Range(index))};
}

SimReceiver::Answer SimReceiver::WriteRange(std::string_view arg) {
    auto w = ParseRangeWrite("SE" + std::string(arg));
    if (!w) return {Refused};
    Mem.Range(w->Index) = w->Range;
    St.Range = w->Index;
    return {""};
}
