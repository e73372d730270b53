// tunerix-ctl: one receiver command from the command line.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

class Scanner;

// Exit status of the program.
enum CtlExit : int {
    ExitOk = 0,
    ExitReceiverFailed = 1, // the receiver's message went to standard error
    ExitUsage = 2,          // wrong arguments; the usage text went to standard error
    ExitFileFailed = 1,     // import, export: nothing imported, or a file not read or written
};

// The settings file's defaults.
constexpr const char* DefaultPort = "COM1";
constexpr int DefaultSpeed = 9600;

struct CtlOptions {
    std::string Port = DefaultPort;
    int Speed = DefaultSpeed;
    bool CrOnly = false;
    bool Help = false;
    std::string Command;
    std::string Argument;
    std::string File; // the frequency file of the memory uploads; import's and export's output
    std::string Format = "chirp"; // export: chirp or gqrx
};

extern const char* const CtlUsage;

// Reads the command line; false when it is not a valid one.
bool ParseCtlArgs(const std::vector<std::string>& args, CtlOptions& options);

// The receiver's state as one line of key=value pairs, without a line end.
std::string StatusLine(const Scanner& receiver);

// The modulation's index in the flags word, from its name in any case; -1 for no name.
int ModulationIndex(const std::string& name);

// The memory commands (CtlMemory.cpp): download-ranges, download-bank, upload-bank,
// upload-range, clear-bank. Their letter must be one ASCII letter.
bool IsMemoryCommand(const std::string& name);
bool MemoryArgumentsValid(const CtlOptions& options);
// Runs one; output is the result, or on failure what went wrong (empty: a receiver failure).
bool RunMemoryCommand(class AR8000& receiver, const CtlOptions& options, std::string& output);

// The file commands (CtlExchange.cpp): import FILE.csv OUT.frq, export IN.frq FILE.csv. They
// need no receiver.
bool IsExchangeCommand(const std::string& name);
bool ExchangeFormatValid(const std::string& format);
int RunExchangeCommand(const CtlOptions& options, std::FILE* out, std::FILE* err);

// Opens the receiver, runs the command, prints its result to out and any failure to err.
int RunCtl(const CtlOptions& options, std::FILE* out, std::FILE* err);
