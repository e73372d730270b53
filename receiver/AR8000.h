// The AR8000 remote-control protocol over an abstract byte link (ReadChar/WriteChar).
#pragma once

#include "Scanner.h"

class AR8000 : public Scanner {
public:
    explicit AR8000(const char* lineEnd);
    ~AR8000() override;

    int MinFrequency() const override { return 100000; }
    int MaxFrequency() const override { return 1950000000; }
    int MinStep() const override { return 50; }
    int MaxStep() const override { return 999950; }
    int MaxLevel() const override { return 63; }
    void ShowError(int code, const char* text) override;
    bool SetFrequency(int hz) override;
    bool SetStep(int hz) override;
    bool SetFlags(int flags) override;
    bool Refresh() override;
    int GetLevel() override;

    // The byte link: one byte or 0 for nothing; true when exactly one byte went out.
    virtual char ReadChar();
    virtual bool WriteChar(char c);

    void Lock();
    void Unlock();
    int Send(const char* cmd, char* answer, int size);
    int ReadAnswer(char* buffer, int size);
    int Command(const char* cmd, char* answer, int size);
    void ParseFields(char* text, int* low, int* high, int* step, int* flags, char* name);
    static int HexByte(const char* p);

    // The mode command that puts the receiver into a mode (mode index 0..5).
    static const char* ModeCommand(int mode);

    const char* GetLineEnd() const { return LineEnd; }

protected:
    char LineEnd[8];
};
