// The AR8000 remote-control protocol over an abstract byte link (ReadChar/WriteChar).
#pragma once

#include "Scanner.h"

#include <atomic>
#include <string>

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
    // An answer not kept is read to its line end, but no further than this: longer than any
    // line the receiver sends (its longest are under 80), so a line that never ends is cut
    // off as silence is.
    static constexpr int MaxUnkeptAnswerBytes = 256;

    explicit AR8000(const char* lineEnd);
    ~AR8000() override;

    int MinFrequency() const override { return 100000; }
    int MaxFrequency() const override { return 1950000000; }
    int MinStep() const override { return 50; }
    int MaxStep() const override { return 999950; }
    int MaxLevel() const override { return 63; }
    void ShowError(int code, const char* text) override;
    // Tunes to hz on the current step's grid (the nearest multiple): for stepping and sweeps.
    bool SetFrequency(int hz) override;
    // Tunes to hz itself, to the receiver's 50 Hz resolution (the nearest multiple, 25 Hz up):
    // for a frequency the user typed or stored. Same command as SetFrequency.
    virtual bool SetExactFrequency(int hz);
    bool SetStep(int hz) override;
    bool SetFlags(int flags) override;
    bool Refresh() override;
    int GetLevel() override;

    // The byte link: one byte or 0 for nothing; true when exactly one byte went out.
    virtual char ReadChar();
    virtual bool WriteChar(char c);
    // A byte that has already arrived, or 0 at once: what the drain before a command throws
    // away. A link whose reads never wait needs nothing else.
    virtual char ReadPendingChar() { return ReadChar(); }

    // Lean exchanges, for sweeps and scans: while on, a setter or StepOnce whose commands
    // the receiver acknowledged (an empty answer line) takes the values asked as the
    // receiver's state instead of reading the status back. Any other answer, Auto mode (the
    // receiver then picks step and modulation itself) or a memory or search mode reads the
    // status as before.
    void SetLean(bool on) { Lean = on; }
    // Steps the receiver one step of its own, up or down; true when where it is now is known
    // (acknowledged, or its status read).
    virtual bool StepOnce(bool up);
    // The link's device has gone (unplugged, hung up); it is closed then. Reconnect opens it
    // again (true when it opened); a link that cannot go away never loses it.
    virtual bool IsLinkLost() const { return false; }
    virtual bool Reconnect() { return false; }
    // The device the link uses, for what the user is told.
    virtual std::string LinkName() const { return "the receiver"; }

    // Why the receiver did not answer when it was first read: what to tell the user.
    virtual std::string ConnectProblem() const;
    // Which of the receiver's error codes (bit n for code n) open a box; all do at first.
    virtual void SetErrorBoxes(int) {}
    // What this receiver can do beyond tuning: the memory banks and search ranges of the
    // AR8000 page; the attenuator, auto mode, mute and squelch switches.
    virtual bool HasMemory() const { return true; }
    virtual bool HasSwitches() const { return true; }
    // A long exchange (a memory transfer) ends at its next channel once stop is set: the link
    // is being closed. Set by the receiver's owner before the receiver is used.
    void WatchStop(const std::atomic<bool>* stop) { StopAsked = stop; }
    bool StopRequested() const { return StopAsked && StopAsked->load(std::memory_order_relaxed); }
    // Bytes read from the line so far, answers or not.
    long BytesHeard() const { return Heard; }
    // Status answers that began as the receiver's own but came cut or with fields it never
    // sends: the line damages what an AR8000 says, rather than carrying something else.
    long AnswersDamaged() const { return Damaged; }

    // True when the state is the receiver's own: the last status read succeeded, and every
    // value taken since was acknowledged. Lean exchanges build only on a known state.
    virtual bool IsStateKnown() const { return StateKnown; }

    void Lock();
    void Unlock();
    int Send(const char* cmd, char* answer, int size);
    int ReadAnswer(char* buffer, int size);
    // A command line as typed on the console, and its answer.
    virtual int Command(const char* cmd, char* answer, int size);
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
    // Sends cmd; true when the answer was a complete empty line.
    bool Acknowledged(const char* cmd);
    // The "RF" command for want, refused (ErrFrequency) outside the receiver's range.
    bool SendFrequency(int64_t want);
    // After commands that all went as expected (acked), the state is known without reading
    // it when lean exchanges apply; otherwise it is read.
    bool LeanNow() const;
    bool Lean = false;
    bool StateKnown = false;
    const std::atomic<bool>* StopAsked = nullptr;
    bool Resync = false; // a whole answer line was refused: the next command waits for quiet
    long Heard = 0;
    long Damaged = 0;
    char ReadLinkChar();
    bool WriteLinkText(const char* text);
    void ApplyMuteAnswer(int muting); // 0 neither, 1 mute, 2 squelch
};
