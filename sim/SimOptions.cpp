#include "SimOptions.h"

#include <charconv>
#include <cstdlib>
#include <functional>

const char SimUsage[] =
    "usage: ar8000-sim [--link PATH] [--device PATH] [--cr] [--baud N] [--seed N]\n"
    "                  [--settle-ms N] [--log FILE] [--memory FILE] [fault options]\n"
    "A simulated AR8000 receiver on a pseudo-terminal; the first line of output is its device.\n"
    "  --link PATH        also make PATH a symbolic link to the device\n"
    "  --device PATH      serve an existing serial device instead\n"
    "  --cr               end answers with CR alone (default CR+LF)\n"
    "  --baud N           pace the line as N baud would (11 bits a byte)\n"
    "  --seed N           choose the simulated band (default 8000)\n"
    "  --settle-ms N      the level still tells of the old frequency until N ms after a retune\n"
    "  --log FILE         write every command and answer to FILE\n"
    "  --memory FILE      load the receiver's memory from FILE, save it there at exit\n"
    "fault options:\n"
    "  --silent-after N   answer nothing after N commands\n"
    "  --silent-for N     ... for N commands, then answer again (default: for ever)\n"
    "  --drop P           lose each answer byte with probability P (0..1)\n"
    "  --garbage P        put a random byte before each answer byte with probability P\n"
    "  --nul P            put a NUL byte before each answer byte with probability P\n"
    "  --cut P            cut each answer line short with probability P\n"
    "  --overlong P       pad each answer line to 300 characters with probability P\n"
    "  --hangup-after N   hang up the line after N commands\n"
    "  --hangup-ms MS     stay hung up for MS milliseconds, -1 for ever (default 2000)\n";

namespace {

template <typename T> bool Number(const std::string& text, T& out, T low, T high) {
    T v{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < low || v > high) return false;
    out = v;
    return true;
}

bool Rate(const std::string& text, double& out) {
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(v >= 0 && v <= 1)) return false;
    out = v;
    return true;
}

bool Count(const std::string& text, int& out) {
    return Number(text, out, 0, 1 << 30);
}

using Setter = std::function<bool(SimProgramOptions&, const std::string&)>;

struct Option {
    const char* Name;
    bool TakesValue;
    Setter Set;
};

const Option Options[] = {
    {"--link", true, [](auto& o, auto& v) { return o.LinkPath = v, !v.empty(); }},
    {"--device", true, [](auto& o, auto& v) { return o.DevicePath = v, !v.empty(); }},
    {"--cr", false, [](auto& o, auto&) { return o.CrOnly = true; }},
    {"--baud", true, [](auto& o, auto& v) { return Number(v, o.Baud, MinSimBaud, MaxSimBaud); }},
    {"--seed", true, [](auto& o, auto& v) { return Number<uint64_t>(v, o.Seed, 0, UINT64_MAX); }},
    {"--settle-ms", true,
     [](auto& o, auto& v) { return Number(v, o.SettleMs, 0, MaxSimSettleMs); }},
    {"--log", true, [](auto& o, auto& v) { return o.LogPath = v, !v.empty(); }},
    {"--memory", true, [](auto& o, auto& v) { return o.MemoryPath = v, !v.empty(); }},
    {"--silent-after", true, [](auto& o, auto& v) { return Count(v, o.Faults.SilentAfter); }},
    {"--silent-for", true, [](auto& o, auto& v) { return Count(v, o.Faults.SilentFor); }},
    {"--drop", true, [](auto& o, auto& v) { return Rate(v, o.Faults.DropRate); }},
    {"--garbage", true, [](auto& o, auto& v) { return Rate(v, o.Faults.GarbageRate); }},
    {"--nul", true, [](auto& o, auto& v) { return Rate(v, o.Faults.NulRate); }},
    {"--cut", true, [](auto& o, auto& v) { return Rate(v, o.Faults.CutRate); }},
    {"--overlong", true, [](auto& o, auto& v) { return Rate(v, o.Faults.OverlongRate); }},
    {"--hangup-after", true, [](auto& o, auto& v) { return Count(v, o.Faults.HangupAfter); }},
    {"--hangup-ms", true,
     [](auto& o, auto& v) {
         return Number<int64_t>(v, o.Faults.HangupMs, HangupForever, INT64_MAX / 2);
     }},
};

} // namespace

bool ParseSimArgs(const std::vector<std::string>& args, SimProgramOptions& options,
                  std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const Option* found = nullptr;
        for (const Option& o : Options)
            if (args[i] == o.Name) found = &o;
        if (!found) {
            error = "unknown argument: " + args[i];
            return false;
        }
        if (!found->TakesValue) {
            found->Set(options, "");
            continue;
        }
        if (i + 1 >= args.size() || !found->Set(options, args[i + 1])) {
            error = "bad or missing value for " + args[i];
            return false;
        }
        ++i;
    }
    if (!options.LinkPath.empty() && !options.DevicePath.empty()) {
        error = "--link and --device exclude each other";
        return false;
    }
    return true;
}
