// The simulated AR8000: takes the bytes a client writes, answers as the receiver would.
// The same model runs behind a pseudo-terminal (ar8000-sim) and in-process (SimLink.h).
#pragma once

#include "SimClock.h"
#include "SimFaults.h"
#include "SimMemory.h"
#include "SimStations.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

constexpr uint64_t DefaultSimSeed = 8000;
constexpr int MaxCommandLength = 256;  // a longer line is answered "?"
constexpr int DefaultSquelchPoint = 8; // above the noise floor, below every station
constexpr int SquelchClosedBit = 0x80;
constexpr int DefaultFreqHz = 145500000;
constexpr int DefaultStepHz = 12500;
constexpr int DefaultModulation = ModNfm;

// Operating modes, numbered as the status line's tag.
enum SimMode : int { ModeDD, ModeVF, ModeMR, ModeMS, ModeSM, ModeSS, SimModeCount };
extern const char* const SimModeTags[SimModeCount];

// Mute and squelch as "MC" reports them.
enum SimMuting : int { MutingOff, MutingMute, MutingSquelch };

struct SimState {
    SimTuning Tuning{DefaultFreqHz, DefaultStepHz, DefaultModulation, false, false};
    int Mode = ModeDD;
    int Muting = MutingOff;
    int Bank = 0; // the selected channel of the memory modes
    int Channel = 0;
    int Range = 0;                          // the range the search mode sweeps
    int SquelchPoint = DefaultSquelchPoint; // the squelch knob, in level units
    int Vfo = 0;                            // the VFO mode's active VFO: 0 A, 1 B
    int VfoScan = 0;                        // "VV": 0 the two VFOs, 1 the VFO scan
};

class SimReceiver {
public:
    // The clock must outlive the receiver.
    explicit SimReceiver(const SimClock& clock, uint64_t seed = DefaultSimSeed);

    // What the client wrote: commands end with CR, LF or CR+LF; empty lines are ignored.
    void Input(std::string_view bytes);
    void Input(char c);
    // Forgets a command half received, as when the client went away in the middle of it.
    void ResetInput();
    // The bytes answered so far, and the one-at-a-time form of the same.
    std::string TakeOutput();
    bool ReadByte(char& c);
    bool HasOutput() const { return !Output.empty(); }

    // The answer lines of one command, without line ends or faults: none for "EX".
    std::vector<std::string> Execute(std::string_view command);
    int Level() const; // 0..63 at the tuned frequency, now
    std::string StatusLine() const;
    std::string LevelLine() const;

    // Every command received, in order, without its line end.
    const std::vector<std::string>& Commands() const { return Received; }
    void ClearCommands() { Received.clear(); }
    void SetRecording(bool on) { Recording = on; }

    // Sent after each command with its answer lines (empty when nothing went out).
    using Observer = std::function<void(std::string_view, const std::vector<std::string>&)>;
    void SetObserver(Observer observer) { Watch = std::move(observer); }

    void SetCrOnly(bool on) { LineEnd = on ? "\r" : "\r\n"; }
    void SetSilent(bool on); // answers nothing until switched off again
    bool IsHungUp() const;   // the line is down: nothing goes in or out

    // A real receiver's level follows a retune only after a moment: until ms after one, the
    // level read is that of the frequency before it.
    void SetSettleMs(int ms) { SettleMs = ms; }

    SimState& State() { return St; }
    SimMemory& Memory() { return Mem; }
    std::vector<SimStation>& Stations() { return Band; }
    SimFaults& Faults() { return Injector.Config; }

private:
    using Answer = std::vector<std::string>;
    struct ArgCommand {
        const char* Prefix;
        Answer (SimReceiver::*Handle)(std::string_view arg);
    };
    static const ArgCommand ArgCommands[];

    void EndLine();
    void Send(const Answer& lines);
    std::optional<std::string> Report(std::string_view command) const;
    std::string TuningFields(const char* freqTag) const;
    std::string ChannelFields() const;
    Answer EnterMode(int mode);
    void Retune(int freqHz);
    Answer StepBy(int direction);
    Answer SelectVfo(int vfo);
    Answer ClearChannel();
    Answer SetFreq(std::string_view arg);
    Answer SetStep(std::string_view arg);
    Answer SetModulation(std::string_view arg);
    Answer SetAuto(std::string_view arg);
    Answer SetAttn(std::string_view arg);
    Answer SetMuting(std::string_view arg);
    Answer SetVfoScan(std::string_view arg);
    Answer ListBank(std::string_view arg);
    Answer SelectChannel(std::string_view arg);
    Answer WriteChannel(std::string_view arg);
    Answer ReadRange(std::string_view arg);
    Answer WriteRange(std::string_view arg);

    const SimClock& Clock;
    uint64_t Seed;
    SimState St;
    SimMemory Mem = SimMemory::Defaults();
    std::vector<SimStation> Band;
    FaultInjector Injector;
    std::string Line;
    bool LineTooLong = false;
    std::deque<char> Output;
    std::vector<std::string> Received;
    bool Recording = true;
    bool Silent = false;
    bool HangupPending = false;
    int64_t HangupSinceMs = -1;
    const char* LineEnd = "\r\n";
    Observer Watch;
    int SettleMs = 0;
    int SettlingFromHz = 0; // the frequency the level still tells of
    int64_t RetunedAtMs = -1;
};
