// The AR8000 remote-control protocol over an abstract byte link (ReadChar/WriteChar).
#pragma once

#include "Scanner.h"

class AR8000 : public Scanner {
public:
    // Answer buffer sizes: their length is behaviour (a longer answer is cut there).
    static constexpr int StatusAnswerSize = 70;
    static constexpr int MuteAnswerSize = 60;
    static constexpr int LevelAnswerSize = 12;
    static constexpr int ConsoleAnswerSize = 250;
    // ParseFields' name target holds this many characters, the terminating NUL included.
    static constexpr int NameSize = 8;
    // Attempts per byte before a read counts as silence or a write as refused.
    static constexpr int LinkAttempts = 11;
    // Stale input thrown away before a command, at most; a line that never stops
    // talking must not hang the caller.
    static constexpr int MaxDrainBytes = 1024;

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

    // One-character commands that move the receiver one step at its own step.
    static constexpr char StepUpCommand[] = "\x1E";
    static constexpr char StepDownCommand[] = "\x1F";

    const char* GetLineEnd() const { return LineEnd; }

    // The receiver's memory: 20 search ranges and 20 scan banks of up to 50 channels, each
    // named by a letter. The transfers to and from entries are in transfer/MemoryTransfer.h.
    static constexpr int BankCount = 20;
    static constexpr int ChannelsPerBank = 50;
    static constexpr int ListingAnswerSize = 70;
    static constexpr int SelectAnswerSize = 12;
    // The bank box position to its letter: 0-9 "A"-"J", 10-19 "a"-"j", wrapping at 20.
    static char BankLetter(int index);

    // False when the last answer read stopped by silence before its line end (a cut-off
    // answer, not to be parsed). Silence right after the line end's first character counts
    // as complete: a receiver that ends its lines with CR alone.
    bool LastAnswerComplete() const { return AnswerComplete; }

protected:
    char LineEnd[8];
    bool AnswerComplete = false;

private:
    char ReadLinkChar();
    bool WriteLinkText(const char* text);
    void ApplyMuteAnswer(char state);
};
