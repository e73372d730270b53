/*
 * Keeps the receiver's state in plain fields and gives the operations defaults that need no
 * device. SetModulation and SetMode go through the virtual SetFlags, and SetFrequencyText through
 * SetFrequency, so a derived class that overrides those two catches the calls these defaults make
 * as well.
 */
#include "Scanner.h"

#include "FreqText.h"

const char* const ScannerErrorText[8] = {
    "Scanner is operating normally.",
    "Failed to establish communications with the scanner.",
    "Error receiving data from the scanner.",
    "Error sending data to the scanner.",
    "Bad frequency supplied.",
    "Bad frequency step supplied.",
    "Bad modulation type supplied.",
    "Bad operating mode supplied.",
};

namespace {
constexpr int ErrorCount = int(sizeof(ScannerErrorText) / sizeof(ScannerErrorText[0]));
}

Scanner::Scanner() : Frequency(0), Step(0), Flags(0), Error(ErrNone), Busy(0) {
    // The start values come from this class's own limits: a derived class's overrides
    // do not apply yet, so every receiver starts the same until its first Refresh.
    Step = (Scanner::MaxStep() - Scanner::MinStep()) / 2;
    // Dividing and multiplying by Step rounds down to a multiple of it, so Step must be set first:
    // 999950000 with a step of 49975 gives 999949775.
    Frequency = (Scanner::MaxFrequency() - Scanner::MinFrequency()) / 2 / Step * Step;
}

void Scanner::ShowError(int, const char*) {}

bool Scanner::SetFrequency(int hz) {
    Frequency = hz;
    return true;
}

bool Scanner::SetStep(int hz) {
    Step = hz;
    return true;
}

bool Scanner::SetFlags(int flags) {
    Flags = flags;
    return true;
}

bool Scanner::SetModulation(int m) {
    return SetFlags((Flags & ~ModulationMask) | m);
}

bool Scanner::SetMode(int m) {
    return SetFlags((Flags & ~ModeMask) | m);
}

bool Scanner::Refresh() {
    return true;
}

int Scanner::GetLevel() {
    return -1;
}

const char* Scanner::ErrorText() const {
    return Error >= 0 && Error < ErrorCount ? ScannerErrorText[Error] : ScannerErrorText[ErrNone];
}

bool Scanner::SetFrequencyText(std::string_view text) {
    return SetFrequency(TextToFreq(text));
}

// code must be an index of ScannerErrorText. It is stored first, so an override of ShowError can
// already read it.
void Scanner::Fail(int code) {
    Error = code;
    ShowError(code, ScannerErrorText[code]);
}
