// Any radio that Hamlib's rigctld drives, as the receiver of the pages: the same operations as
// the AR8000, each done with rigctld's extended-response commands over TCP. Plain sockets, no
// Qt: it lives on the engine's thread like the serial receiver.
#pragma once

#include "AR8000.h"
#include "Win8000.h" // ErrorBoxFn

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A receiver address "rigctl://HOST:PORT" (the port defaults to rigctld's 4532); nullopt for
// any other port text, which is a serial port.
struct RigctldAddress {
    std::string Host;
    int Port = 4532;
};
std::optional<RigctldAddress> ParseRigctldAddress(std::string_view portText);

// Hamlib's mode names and the pages' modulations (0 WFM, 1 NFM, 2 AM, 3 USB, 4 LSB, 5 CW):
// -1 for a mode the pages have no modulation for.
int ModulationOfHamlibMode(std::string_view mode);
const char* HamlibModeOf(int modulation);
// Hamlib's STRENGTH (dB over S9: S0 is -54, S9+60 is +60) on the pages' 0..63 scale.
int LevelOfStrength(int strengthDb);

// The answer to one extended-response command: its lines between the echo and "RPRT n".
struct RigctldReply {
    int Code = 0; // 0 done; Hamlib's negative error number; RigctldReply::NoAnswer
    std::vector<std::string> Lines;
    static constexpr int NoAnswer = 1;
    // The value of "Key: value", or of the only line that has no key.
    std::string Value(std::string_view key = {}) const;
};

class RigctldReceiver : public AR8000 {
public:
    // Each answer line arrives within this long, or the command failed.
    static constexpr int AnswerTimeoutMs = 2000;
    static constexpr size_t MaxLineBytes = 4096; // longer than any line rigctld sends

    RigctldReceiver(const RigctldAddress& address, ErrorBoxFn box = {});
    ~RigctldReceiver() override;
    RigctldReceiver(const RigctldReceiver&) = delete;
    RigctldReceiver& operator=(const RigctldReceiver&) = delete;

    int MinFrequency() const override { return MinHz; }
    int MaxFrequency() const override { return MaxHz; }
    bool SetFrequency(int hz) override;
    // The radio tunes to the hertz: the same as SetFrequency.
    bool SetExactFrequency(int hz) override { return SetFrequency(hz); }
    bool SetStep(int hz) override;
    bool SetFlags(int flags) override;
    bool SetModulation(int m) override;
    bool Refresh() override;
    int GetLevel() override;
    // Retunes by the step: rigctld knows absolute frequencies only.
    bool StepOnce(bool up) override;
    bool IsStateKnown() const override { return Known; }
    // A raw rigctld command line; its answer lines joined by " | ".
    int Command(const char* cmd, char* answer, int size) override;

    void ShowError(int code, const char* text) override;
    void SetErrorBoxes(int mask) override { ErrorBoxes = mask; }
    std::string ConnectProblem() const override;
    bool IsLinkLost() const override { return Lost; }
    bool Reconnect() override;
    std::string LinkName() const override;
    bool HasMemory() const override { return false; }
    bool HasSwitches() const override { return false; }

    bool IsOpen() const { return Socket >= 0; }

private:
    bool Connect();
    void Close();
    RigctldReply Ask(const std::string& command);
    bool ReadLine(std::string& line);
    void ReadRanges();

    RigctldAddress Address;
    ErrorBoxFn Box;
    int32_t ErrorBoxes = Win8000::AllErrorBoxes;
    int Socket = -1;
    int ConnectErrno = 0;
    bool Lost = false;
    bool Known = false;
    int32_t MinHz = 100000, MaxHz = 1950000000; // the radio's own once its state is read
    std::string Pending;                        // bytes read past the last line end
};
