#include "RigctlProtocol.h"

#include "RigctldReceiver.h" // Hamlib's mode names, LevelOfStrength

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace Rigctl {
namespace {

struct Entry {
    char Short; // 0: only the long name
    std::string_view Long;
    Op What;
    int Args; // -1: any number (the command is refused anyway)
};

// clang-format off
constexpr Entry Commands[] = {
    {'f', "get_freq", Op::GetFreq, 0},
    {'F', "set_freq", Op::SetFreq, 1},
    {'m', "get_mode", Op::GetMode, 0},
    {'M', "set_mode", Op::SetMode, 2},
    {'l', "get_level", Op::GetLevel, 1},
    {'v', "get_vfo", Op::GetVfo, 0},
    {'V', "set_vfo", Op::SetVfo, 1},
    {'s', "get_split_vfo", Op::GetSplitVfo, 0},
    {'t', "get_ptt", Op::GetPtt, 0},
    {'_', "get_info", Op::GetInfo, 0},
    {'q', "quit", Op::Quit, 0},
    {'Q', "quit", Op::Quit, 0},
    {0, "chk_vfo", Op::ChkVfo, 0},
    {0, "dump_state", Op::DumpState, 0},
    {0, "get_powerstat", Op::GetPowerstat, 0},
    {0, "get_lock_mode", Op::GetLockMode, 0},
    // What a receiver has not got or Tunerix does not offer over the network; "w" (a raw
    // command to the radio) above all: nothing a client sends reaches the receiver as it is.
    {'L', "set_level", Op::Unavailable, -1},   {'T', "set_ptt", Op::Unavailable, -1},
    {'S', "set_split_vfo", Op::Unavailable, -1}, {'I', "set_split_freq", Op::Unavailable, -1},
    {'i', "get_split_freq", Op::Unavailable, -1}, {'X', "set_split_mode", Op::Unavailable, -1},
    {'x', "get_split_mode", Op::Unavailable, -1}, {'U', "set_func", Op::Unavailable, -1},
    {'u', "get_func", Op::Unavailable, -1},    {'P', "set_parm", Op::Unavailable, -1},
    {'p', "get_parm", Op::Unavailable, -1},    {'G', "vfo_op", Op::Unavailable, -1},
    {'J', "set_rit", Op::Unavailable, -1},     {'j', "get_rit", Op::Unavailable, -1},
    {'Z', "set_xit", Op::Unavailable, -1},     {'z', "get_xit", Op::Unavailable, -1},
    {'R', "set_rptr_shift", Op::Unavailable, -1}, {'r', "get_rptr_shift", Op::Unavailable, -1},
    {'O', "set_rptr_offs", Op::Unavailable, -1}, {'o', "get_rptr_offs", Op::Unavailable, -1},
    {'C', "set_ctcss_tone", Op::Unavailable, -1}, {'c', "get_ctcss_tone", Op::Unavailable, -1},
    {'D', "set_dcs_code", Op::Unavailable, -1}, {'d', "get_dcs_code", Op::Unavailable, -1},
    {'E', "set_mem", Op::Unavailable, -1},     {'e', "get_mem", Op::Unavailable, -1},
    {'H', "set_channel", Op::Unavailable, -1}, {'h', "get_channel", Op::Unavailable, -1},
    {'N', "set_ts", Op::Unavailable, -1},      {'n', "get_ts", Op::Unavailable, -1},
    {'Y', "set_ant", Op::Unavailable, -1},     {'y', "get_ant", Op::Unavailable, -1},
    {'b', "send_morse", Op::Unavailable, -1},  {'w', "send_cmd", Op::Unavailable, -1},
    {0, "set_powerstat", Op::Unavailable, -1}, {0, "get_dcd", Op::Unavailable, -1},
};
// clang-format on

// The one VFO, by each name Hamlib's clients use for it.
constexpr std::string_view VfoNames[] = {"VFOA", "Main", "MainA", "VFO", "currVFO", "RX"};
constexpr const char* TheVfo = "VFOA";

// Hamlib's mode bits (RIG_MODE_*) and the receiver's nominal passband, by modulation.
struct ModeFacts {
    uint64_t Bit;
    int32_t PassbandHz;
};
constexpr ModeFacts Facts[] = {
    {0x40, 180000}, // WFM
    {0x20, 12000},  // FM (NFM)
    {0x01, 12000},  // AM
    {0x04, 3000},   // USB
    {0x08, 3000},   // LSB
    {0x02, 3000},   // CW
};
constexpr uint64_t AllModes = 0x6f;
// Hamlib's level bits: SQL, RAWSTR, STRENGTH (RIG_LEVEL_*).
constexpr uint64_t ReadableLevels = (1ull << 5) | (1ull << 26) | (1ull << 30);
constexpr int VfoA = 0x1; // RIG_VFO_A
constexpr int Ant1 = 0x1; // RIG_ANT_1
constexpr int S0Db = -54; // STRENGTH of S0 and of full scale, as LevelOfStrength reads them
constexpr int TopDb = 60;

struct Value {
    std::string_view Key; // shown in the extended form; empty: the value alone
    std::string Text;
};

constexpr bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::vector<std::string_view> Tokens(std::string_view text) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsBlank(text[i]))
            ++i;
        const size_t start = i;
        while (i < text.size() && !IsBlank(text[i]))
            ++i;
        if (i > start) out.push_back(text.substr(start, i - start));
    }
    return out;
}

bool ParseDouble(std::string_view text, double& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end && std::isfinite(out);
}

bool ParseInt(std::string_view text, int64_t& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end;
}

std::string Fixed(double value) {
    char buf[64];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
    return ec == std::errc() ? std::string(buf, p) : std::string("0.000000");
}

std::string Hex(uint64_t value) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(value));
    return buf;
}

const Entry* Find(std::string_view name, bool longName) {
    for (const Entry& e : Commands)
        if (longName ? e.Long == name : (e.Short != 0 && name.size() == 1 && e.Short == name[0]))
            return &e;
    return nullptr;
}

// The arguments of a command whose name and number of arguments are right.
void TakeArgs(Command& c, const std::vector<std::string_view>& args) {
    switch (c.What) {
    case Op::SetFreq:
        if (!ParseDouble(args[0], c.FreqHz)) c.Error = RigEInval;
        break;
    case Op::SetMode: {
        c.Modulation = ModulationOfHamlibMode(args[0]);
        int64_t passbandHz = 0; // the receiver's filter goes with its modulation: not used
        if (c.Modulation < 0 || !ParseInt(args[1], passbandHz)) c.Error = RigEInval;
        break;
    }
    case Op::GetLevel:
        if (args[0] == "STRENGTH")
            c.Level = LevelName::Strength;
        else if (args[0] == "RAWSTR")
            c.Level = LevelName::RawStr;
        else if (args[0] == "SQL")
            c.Level = LevelName::Sql;
        else
            c.Error = RigEInval;
        break;
    case Op::SetVfo:
        if (std::find(std::begin(VfoNames), std::end(VfoNames), args[0]) == std::end(VfoNames))
            c.Error = RigEInval;
        break;
    default:
        break;
    }
}

// The reply in either form: the extended one echoes the command and ends with its result
// code; the plain one has the values alone, or the result code where there are none.
std::string Format(const Command& c, int error, const std::vector<Value>& values = {}) {
    const char end = c.Extended() ? c.Separator : '\n';
    std::string out;
    if (c.Extended()) {
        out += c.Name;
        out += ':';
        if (!c.Args.empty()) out += ' ' + c.Args;
        out += end;
    }
    if (error == RigOk) {
        for (const Value& v : values) {
            if (c.Extended() && !v.Key.empty()) {
                out += v.Key;
                out += ": ";
            }
            out += v.Text;
            out += end;
        }
    }
    if (c.Extended() || error != RigOk || values.empty())
        out += "RPRT " + std::to_string(-error) + "\n";
    return out;
}

std::string LevelText(LevelName which, const Description& receiver, const Reading& now) {
    switch (which) {
    case LevelName::Strength:
        return std::to_string(StrengthOfLevel(now.Level, receiver.MaxLevel));
    case LevelName::RawStr:
        return std::to_string(now.Level);
    case LevelName::Sql:
        break;
    }
    // The receiver's squelch is a switch, not a knob that can be read: closed or open.
    return Fixed(now.Squelch ? 1.0 : 0.0);
}

std::string ReadState(const Command& c, const Description& receiver, const Reading& now) {
    if (!now.Connected) return Format(c, RigEIO);
    switch (c.What) {
    case Op::GetFreq:
        return Format(c, RigOk, {{"Frequency", std::to_string(now.FreqHz)}});
    case Op::GetMode: {
        const char* mode = HamlibModeOf(now.Modulation);
        if (!mode) return Format(c, RigEIO);
        return Format(c, RigOk,
                      {{"Mode", mode}, {"Passband", std::to_string(PassbandOf(now.Modulation))}});
    }
    case Op::GetLevel:
        if (now.Level < 0 && c.Level != LevelName::Sql) return Format(c, RigEIO);
        return Format(c, RigOk, {{"", LevelText(c.Level, receiver, now)}});
    default:
        return Format(c, RigEInval);
    }
}

} // namespace

Command ParseLine(std::string_view line) {
    Command c;
    while (!line.empty() && IsBlank(line.back()))
        line.remove_suffix(1);
    while (!line.empty() && IsBlank(line.front()))
        line.remove_prefix(1);
    if (line.empty()) return c;
    if (line.front() == '+' || line.front() == ';' || line.front() == '|' || line.front() == ',') {
        c.Separator = line.front() == '+' ? '\n' : line.front();
        line.remove_prefix(1);
        if (line.empty()) return c;
    }
    const bool longName = line.front() == '\\';
    size_t nameEnd = 1;
    if (longName)
        while (nameEnd < line.size() && !IsBlank(line[nameEnd]))
            ++nameEnd;
    const Entry* entry = Find(line.substr(longName ? 1 : 0, longName ? nameEnd - 1 : 1), longName);
    if (!entry) {
        c.What = Op::Unknown;
        c.Error = RigENImpl;
        return c;
    }
    c.What = entry->What;
    c.Name = std::string(entry->Long);
    const std::vector<std::string_view> args = Tokens(line.substr(nameEnd));
    // The echo of the extended form shows control bytes as '?': a reply line stays a line.
    for (std::string_view a : args) {
        if (!c.Args.empty()) c.Args += ' ';
        for (char ch : a)
            c.Args += static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f ? '?' : ch;
    }
    if (c.What == Op::Unavailable)
        c.Error = RigENAvail;
    else if (int(args.size()) != entry->Args)
        c.Error = RigEInval;
    else
        TakeArgs(c, args);
    return c;
}

int32_t PassbandOf(int modulation) {
    return modulation >= 0 && modulation < int(std::size(Facts)) ? Facts[modulation].PassbandHz : 0;
}

int StrengthOfLevel(int level, int maxLevel) {
    if (maxLevel <= 0) return S0Db;
    const int l = std::clamp(level, 0, maxLevel);
    // Rounded up, so that LevelOfStrength gives the level back.
    return S0Db + (l * (TopDb - S0Db) + maxLevel - 1) / maxLevel;
}

bool IsSet(const Command& command) {
    return command.What == Op::SetFreq || command.What == Op::SetMode;
}

int CheckSet(const Command& command, const Description& receiver) {
    if (command.Error != RigOk) return command.Error;
    if (command.What == Op::SetFreq && !(command.FreqHz >= double(receiver.MinFreqHz) &&
                                         command.FreqHz <= double(receiver.MaxFreqHz)))
        return RigEInval;
    return RigOk;
}

std::string Done(const Command& command, int error) {
    return Format(command, error);
}

std::string Overlong() {
    return "RPRT -" + std::to_string(RigEInval) + "\n";
}

std::string Answer(const Command& c, const Description& receiver, const Reading& now) {
    if (c.What == Op::None) return {};
    if (c.What == Op::Unknown) return "RPRT -" + std::to_string(RigENImpl) + "\n";
    if (c.Error != RigOk) return Format(c, c.Error);
    switch (c.What) {
    case Op::SetFreq:
    case Op::SetMode: {
        const int error = CheckSet(c, receiver);
        return Format(c, error == RigOk && !now.Connected ? RigEIO : error);
    }
    case Op::GetFreq:
    case Op::GetMode:
    case Op::GetLevel:
        return ReadState(c, receiver, now);
    case Op::GetVfo:
        return Format(c, RigOk, {{"VFO", TheVfo}});
    case Op::SetVfo:
        return Format(c, RigOk);
    case Op::GetSplitVfo:
        return Format(c, RigOk, {{"Split", "0"}, {"TX VFO", TheVfo}});
    case Op::GetPtt:
        return Format(c, RigOk, {{"PTT", "0"}}); // a receiver never transmits
    case Op::GetPowerstat:
        return Format(c, RigOk, {{"Power Status", now.Connected ? "1" : "0"}});
    case Op::GetLockMode:
        return Format(c, RigOk, {{"Locked", "0"}});
    case Op::GetInfo:
        return Format(c, RigOk, {{"Info", receiver.Info}});
    case Op::ChkVfo:
        // rigctld answers this one without echo and result code in either form.
        return c.Extended() ? std::string("ChkVFO: 0\n") : std::string("0\n");
    case Op::DumpState: {
        std::vector<Value> lines;
        for (std::string& line : DumpState(receiver))
            lines.push_back({"", std::move(line)});
        return Format(c, RigOk, lines);
    }
    case Op::Quit:
        return "RPRT 0\n";
    default:
        return Format(c, RigENImpl);
    }
}

std::vector<std::string> DumpState(const Description& receiver) {
    std::vector<std::string> out;
    out.push_back("1"); // the protocol version: key=value lines follow the fixed part
    out.push_back(std::to_string(receiver.Model));
    out.push_back("0"); // ITU region: not the receiver's concern
    // Receive range (start end modes low_power high_power vfo antenna); no transmit range.
    out.push_back(Fixed(double(receiver.MinFreqHz)) + " " + Fixed(double(receiver.MaxFreqHz)) +
                  " " + Hex(AllModes) + " -1 -1 " + Hex(VfoA) + " " + Hex(Ant1));
    out.push_back("0 0 0 0 0 0 0");
    out.push_back("0 0 0 0 0 0 0");
    for (int32_t step : receiver.StepsHz)
        out.push_back(Hex(AllModes) + " " + std::to_string(step));
    out.push_back("0 0");
    for (const ModeFacts& m : Facts)
        out.push_back(Hex(m.Bit) + " " + std::to_string(m.PassbandHz));
    out.push_back("0 0");
    for (const char* zero : {"0", "0", "0", "0"}) // max RIT, XIT, IF shift; announces
        out.push_back(zero);
    out.push_back("");     // no preamplifiers
    out.push_back("");     // no attenuator to set over the network
    out.push_back(Hex(0)); // functions to get, to set
    out.push_back(Hex(0));
    out.push_back(Hex(ReadableLevels));
    out.push_back(Hex(0)); // levels to set
    out.push_back(Hex(0)); // parameters to get, to set
    out.push_back(Hex(0));
    for (const char* line : {"vfo_ops=0x0", "ptt_type=0x0", "targetable_vfo=0x0", "has_set_vfo=1",
                             "has_get_vfo=1", "has_set_freq=1", "has_get_freq=1", "has_set_conf=0",
                             "has_get_conf=0", "has_power2mW=0", "has_mW2power=0", "timeout=0"})
        out.push_back(line);
    out.push_back("rig_model=" + std::to_string(receiver.Model));
    out.push_back("done");
    return out;
}

} // namespace Rigctl
