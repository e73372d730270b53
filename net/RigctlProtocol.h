// Hamlib's rigctld protocol as Tunerix answers it: a request line parsed into a plain
// command, the checks a set must pass, and the reply text in the plain and the extended
// (leading '+') forms, with the receiver description that \dump_state gives. No Qt and no
// sockets, so that every line can be tested and fuzzed on its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Rigctl {

// A request line may hold this many bytes before its line end; a longer one is refused.
inline constexpr size_t MaxLineBytes = 1024;
// Hamlib's model numbers: its AR8000 driver, and "a radio behind rigctld".
inline constexpr int AR8000Model = 5002;
inline constexpr int NetRigctlModel = 2;

// Hamlib's error numbers (rig.h, enum rig_errcode_e); replies carry them negated.
enum Error : int {
    RigOk = 0,
    RigEInval = 1,   // invalid parameter
    RigENImpl = 4,   // not implemented: a command Tunerix does not know
    RigETimeout = 5, // the receiver did not carry out a set in time
    RigEIO = 6,      // no receiver, or its state is not known
    RigENAvail = 11, // a command this receiver cannot do (transmitting, split, ...)
};

enum class Op {
    None, // an empty line: no reply
    GetFreq,
    SetFreq,
    GetMode,
    SetMode,
    GetLevel,
    GetVfo,
    SetVfo,
    GetSplitVfo,
    GetPtt,
    GetPowerstat,
    GetLockMode,
    GetInfo,
    ChkVfo,
    DumpState,
    Quit,
    Unavailable, // a Hamlib command for what the receiver has not got
    Unknown,
};

enum class LevelName { Strength, RawStr, Sql };

struct Command {
    Op What = Op::None;
    std::string Name;    // Hamlib's long name, as the extended reply echoes it ("set_freq")
    std::string Args;    // the arguments, separated by single blanks, for that echo
    char Separator = 0;  // 0: the plain form; else the extended form, lines ended by this
    int Error = RigOk;   // set: the command is refused with this error, whatever it is
    double FreqHz = 0;   // SetFreq
    int Modulation = -1; // SetMode
    LevelName Level = LevelName::Strength; // GetLevel
    bool Extended() const { return Separator != 0; }
};

// One line without its line end (a CR before it is dropped).
Command ParseLine(std::string_view line);

// What the replies describe of the receiver; fixed while one receiver is connected. Until one
// is, the AR8000's ranges.
struct Description {
    int Model = AR8000Model;
    int64_t MinFreqHz = 100000;
    int64_t MaxFreqHz = 1950000000;
    int MaxLevel = 63;
    std::vector<int32_t> StepsHz; // the steps it tunes in
    std::string Info;             // what "_" answers
};

// The receiver's last known state, read without an exchange.
struct Reading {
    bool Connected = false;
    int64_t FreqHz = 0;
    int Modulation = -1; // -1: not one of the six
    int Level = -1;      // 0..MaxLevel; -1: no reading yet
    bool Squelch = false;
};

// The passband the receiver has in a modulation, Hz.
int32_t PassbandOf(int modulation);
// A level (0..maxLevel) as Hamlib's STRENGTH, dB over S9; the inverse of LevelOfStrength.
int StrengthOfLevel(int level, int maxLevel);

// A set that passed the parser checked against the receiver: RigOk, or the error to refuse it
// with (a frequency outside its range).
int CheckSet(const Command& command, const Description& receiver);
// True for the commands that change the receiver, answered once that is done (Done).
bool IsSet(const Command& command);
// The reply to any other command (and to a set refused), made from the last known state;
// empty for an empty line.
std::string Answer(const Command& command, const Description& receiver, const Reading& now);
// The reply to a set once it was carried out, or refused with error.
std::string Done(const Command& command, int error);
// The reply to a line longer than MaxLineBytes.
std::string Overlong();
// The lines of \dump_state, without their line ends, in the order Hamlib's network client
// reads them.
std::vector<std::string> DumpState(const Description& receiver);

} // namespace Rigctl
