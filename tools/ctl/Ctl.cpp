#include "Ctl.h"

#include "AR8000.h"
#include "FreqText.h"
#include "Win8000.h"

#include <strings.h>

#include <cerrno>
#include <cstdlib>
#include <functional>

const char* const CtlUsage =
    "usage: tunerix-ctl [--port NAME] [--speed N] [--cr] COMMAND [ARGS]\n"
    "  --port NAME      serial port: COM1, COM2, ... (/dev/ttyS0, ...) or a device path;\n"
    "                   default COM1\n"
    "  --speed N        baud rate, default 9600\n"
    "  --cr             lines end with CR alone (default CR+LF)\n"
    "commands:\n"
    "  status           print the receiver's state\n"
    "  tune TEXT        tune to a frequency as the keypad takes it (145.5M, 118000k, 7000)\n"
    "  step TEXT        set the tuning step (12.5k, 50Hz)\n"
    "  modulation NAME  WFM, NFM, AM, USB, LSB or CW\n"
    "  level            print the signal level, 0..63\n"
    "  raw COMMAND      send one command line, print the answer line\n"
    "  download-ranges  print the search ranges A..J as frequency-file lines\n"
    "  download-bank L  print scan bank L (A..J, a..j) as frequency-file lines\n"
    "  upload-bank L FILE   write the single frequencies of FILE into bank L\n"
    "                   (at most 50), print the number of channels sent\n"
    "  upload-range L FILE  write the first entry of FILE as search range L\n"
    "  clear-bank L     clear scan bank L\n"
    "  import FILE.csv OUT.frq   read a CHIRP, gqrx bookmarks or Frequency,Name CSV file into\n"
    "                   a folder named after it, save it as OUT.frq, print what was done\n"
    "  export IN.frq FILE.csv [--format chirp|gqrx]   write the single frequencies of IN.frq\n"
    "                   as a CHIRP (default) or gqrx bookmarks file\n"
    "tune, step and modulation print the state afterwards.\n"
    "exit status: 0 done, 1 the receiver failed (its message on standard error) or nothing\n"
    "could be imported or exported,\n"
    "2 wrong arguments\n";

namespace {

constexpr const char* ModulationNames[] = {"WFM", "NFM", "AM", "USB", "LSB", "CW"};
constexpr int ModulationCount = int(sizeof(ModulationNames) / sizeof(ModulationNames[0]));
constexpr int ModeShift = 4;
constexpr int MaxSpeed = 4000000;

struct CtlCommand {
    const char* Name;
    int Arguments;
};

constexpr CtlCommand Commands[] = {
    {"status", 0},          {"tune", 1},          {"step", 1},
    {"modulation", 1},      {"level", 0},         {"raw", 1},
    {"download-ranges", 0}, {"download-bank", 1}, {"upload-bank", 2},
    {"upload-range", 2},    {"clear-bank", 1},    {"import", 2},
    {"export", 2},
};

const CtlCommand* FindCommand(const std::string& name) {
    for (const auto& c : Commands)
        if (name == c.Name) return &c;
    return nullptr;
}

bool ParseSpeed(const std::string& text, int& speed) {
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != 0 || value <= 0 || value > MaxSpeed) return false;
    speed = int(value);
    return true;
}

// The state read back from the receiver, as the status line.
bool ReadStatus(Scanner& receiver, std::string& output) {
    if (!receiver.Refresh()) return false;
    output = StatusLine(receiver);
    return true;
}

bool Execute(Win8000& receiver, const CtlOptions& options, std::string& output) {
    const std::string& cmd = options.Command;
    const std::string& arg = options.Argument;
    if (IsMemoryCommand(cmd)) return RunMemoryCommand(receiver, options, output);
    if (cmd == "status") return ReadStatus(receiver, output);
    if (cmd == "tune") return receiver.SetFrequencyText(arg) && ReadStatus(receiver, output);
    if (cmd == "step") return receiver.SetStep(TextToFreq(arg)) && ReadStatus(receiver, output);
    if (cmd == "modulation")
        return receiver.SetModulation(ModulationIndex(arg)) && ReadStatus(receiver, output);
    if (cmd == "level") {
        int level = receiver.GetLevel();
        output = "level=" + std::to_string(level);
        return level >= 0;
    }
    char answer[AR8000::ConsoleAnswerSize];
    receiver.Command(arg.c_str(), answer, sizeof(answer));
    output = answer;
    return true;
}

} // namespace

bool ParseCtlArgs(const std::vector<std::string>& args, CtlOptions& options) {
    size_t i = 0;
    for (; i < args.size() && args[i].starts_with("-"); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--help" || a == "-h") {
            options.Help = true;
            return true;
        } else if (a == "--cr") {
            options.CrOnly = true;
        } else if (a == "--port" && hasValue && !args[i + 1].empty()) {
            options.Port = args[++i];
        } else if (a == "--speed" && hasValue && ParseSpeed(args[i + 1], options.Speed)) {
            ++i;
        } else {
            return false;
        }
    }
    if (i == args.size()) return false;
    const CtlCommand* command = FindCommand(args[i]);
    if (!command) return false;
    options.Command = args[i++];
    if (command->Arguments == 0) return i == args.size();
    if (i == args.size()) return false;
    // A raw command may contain blanks; it is given as one argument or as several words.
    options.Argument = args[i++];
    if (options.Command == "raw")
        for (; i < args.size(); ++i)
            options.Argument += " " + args[i];
    if (command->Arguments == 2 && i < args.size()) options.File = args[i++];
    if (options.Command == "export" && i + 1 < args.size() && args[i] == "--format") {
        options.Format = args[i + 1];
        i += 2;
    }
    if (options.Argument.empty() || i != args.size()) return false;
    if (IsExchangeCommand(options.Command))
        return !options.File.empty() && ExchangeFormatValid(options.Format);
    if (IsMemoryCommand(options.Command)) return MemoryArgumentsValid(options);
    return options.Command != "modulation" || ModulationIndex(options.Argument) >= 0;
}

int ModulationIndex(const std::string& name) {
    for (int i = 0; i < ModulationCount; ++i)
        if (strcasecmp(name.c_str(), ModulationNames[i]) == 0) return i;
    return -1;
}

std::string StatusLine(const Scanner& receiver) {
    const int flags = receiver.GetFlags();
    const int modulation = flags & ModulationMask;
    char line[200];
    std::snprintf(line, sizeof(line),
                  "frequency=%d step=%d modulation=%s mode=%s attenuator=%d auto=%d mute=%d "
                  "squelch=%d",
                  receiver.GetFrequency(), receiver.GetStep(),
                  modulation < ModulationCount ? ModulationNames[modulation] : "?",
                  AR8000::ModeCommand((flags & ModeMask) >> ModeShift), (flags & FlagAttn) != 0,
                  (flags & FlagAuto) != 0, (flags & FlagMute) != 0, (flags & FlagSquelch) != 0);
    return line;
}

int RunCtl(const CtlOptions& options, std::FILE* out, std::FILE* err) {
    if (IsExchangeCommand(options.Command)) return RunExchangeCommand(options, out, err);
    std::vector<std::string> reports;
    Win8000 receiver(options.Port.c_str(), options.Speed, options.CrOnly ? "\r" : "\r\n",
                     [&reports](const char* text) { reports.push_back(text); });
    std::string output;
    // A report from the first status read at connection means the receiver is not there:
    // the message then says which device, why, and what to do.
    const bool connected = receiver.IsOpen() && reports.empty();
    const bool ok = connected && Execute(receiver, options, output) && reports.empty();
    // The goodbye's own failure would tell nothing new.
    receiver.SetErrorBoxes(0);
    if (!ok) {
        const std::string message = !connected         ? receiver.ConnectProblem()
                                    : !reports.empty() ? reports[0]
                                    : output.empty()   ? ScannerErrorText[ErrReceive]
                                                       : output;
        std::fprintf(err, "tunerix-ctl: %s\n", message.c_str());
        return ExitReceiverFailed;
    }
    std::fprintf(out, "%s\n", output.c_str());
    return ExitOk;
}
