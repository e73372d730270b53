// The abstract receiver: the state the program reads back, and every receiver operation
// with a simple default (the setters only store the value).
#pragma once

#include <cstdint>
#include <string_view>

enum ScannerError : int32_t {
    ErrNone = 0,
    ErrConnect = 1,
    ErrReceive = 2,
    ErrSend = 3,
    ErrFrequency = 4,
    ErrStep = 5,
    ErrModulation = 6,
    ErrMode = 7,
};

// The flags word, shared by the receiver, the frequency entries and the pages.
constexpr int32_t ModulationMask = 0x00F; // 0 WFM, 1 NFM, 2 AM, 3 USB, 4 LSB, 5 CW
constexpr int32_t ModeMask = 0x0F0;       // operating mode x 16: 0 DD, 1 VF, 2 MR, 3 MS, 4 SM, 5 SS
constexpr int32_t FlagAttn = 0x100;
constexpr int32_t FlagAuto = 0x200;
constexpr int32_t FlagMute = 0x400;
constexpr int32_t FlagSquelch = 0x800;

// The message of each error code, indexed by the code.
extern const char* const ScannerErrorText[8];

class Scanner {
public:
    Scanner();
    virtual ~Scanner() = default;

    virtual int MinFrequency() const { return 100000; }
    virtual int MaxFrequency() const { return 2000000000; }
    virtual int MinStep() const { return 50; }
    virtual int MaxStep() const { return 100000; }
    virtual int MaxLevel() const { return 255; }
    virtual void ShowError(int code, const char* text);
    virtual bool SetFrequency(int hz);
    virtual bool SetStep(int hz);
    virtual bool SetFlags(int flags);
    virtual bool SetModulation(int m); // m is 0..5
    virtual bool SetMode(int m);       // m is the mode already shifted into bits 4-7
    virtual bool Refresh();
    virtual int GetLevel();            // 0..MaxLevel(), -1 when there is no reading
    virtual const char* ErrorText() const;

    int GetFrequency() const { return Frequency; }
    int GetStep() const { return Step; }
    int GetFlags() const { return Flags; }
    int GetError() const { return Error; }
    bool IsBusy() const { return Busy != 0; }
    bool SetFrequencyText(std::string_view text);

protected:
    // Records a failure: stores the code, reports it through ShowError.
    void Fail(int code);

    int32_t Frequency;
    int32_t Step;
    int32_t Flags;
    int32_t Error;
    int32_t Busy;
};
