// The receiver's own memory: 20 banks of 50 channels and 20 search ranges, each lettered
// "A".."J", "a".."j"; the lines it lists them in and the write commands it takes.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

constexpr int SimBankCount = 20;
constexpr int SimChannelsPerBank = 50;
constexpr int SimRangeCount = 20;
constexpr int SimTagLength = 7;
constexpr int SimMinFreqHz = 100000;
constexpr int SimMaxFreqHz = 1950000000;
constexpr int SimMinStepHz = 50;
constexpr int SimMaxStepHz = 999950;
constexpr int SimFreqGridHz = 50; // frequencies and steps are kept in whole 50 Hz
constexpr int SimFreqDigits = 10;
constexpr int SimStepDigits = 6;

enum SimModulation : int { ModWfm, ModNfm, ModAm, ModUsb, ModLsb, ModCw };
constexpr int SimMaxModulation = ModCw;

// The tuning values a channel, a range and the receiver itself share.
struct SimTuning {
    int FreqHz = 0;
    int StepHz = 0;
    int Modulation = 0; // 0 WFM, 1 NFM, 2 AM, 3 USB, 4 LSB, 5 CW
    bool Auto = false;
    bool Attn = false;
};

struct SimChannel {
    bool Filled = false;
    SimTuning Tuning;
    bool Protect = false; // the MP field
    std::string Tag;      // at most SimTagLength characters
};

struct SimRange {
    bool Written = false;
    int LowHz = 0;
    int HighHz = 0;
    SimTuning Tuning; // FreqHz unused
    std::string Tag;
};

// "A".."J" are 0..9, "a".."j" 10..19; any other character is -1.
int BankIndex(char letter);
char BankLetter(int index);

// Decimal digits only, 1..maxDigits of them, rounded to the 50 Hz grid and inside the limits.
std::optional<int> ParseFreqHz(std::string_view digits);
std::optional<int> ParseStepHz(std::string_view digits);

// "MXA00 MP0 RF0145500000 ST012500 AU0 MD1 AT0 TMRepeat1": a channel as listed and as written.
std::string ChannelLine(char letter, int number, const SimChannel& channel);
// "SRA SL0118000000 SU0137000000 ST025000 AU0 MD2 AT0 TTAirband": a range as read back.
std::string RangeLine(char letter, const SimRange& range);
// "SEA SL... SU... AU0 ST... MD2 AT0 TTAirband": the command that writes a range.
std::string RangeWriteCommand(char letter, const SimRange& range);

struct ChannelWrite {
    int Bank = 0;
    int Number = 0;
    SimChannel Channel;
};
struct RangeWrite {
    int Index = 0;
    SimRange Range;
};
// The write commands "MX%c%02d MP. RF... ST... AU. MD. AT. TM..." and
// "SE%c SL... SU... AU. ST... MD. AT. TT..."; nothing when a field is missing or bad.
std::optional<ChannelWrite> ParseChannelWrite(std::string_view command);
std::optional<RangeWrite> ParseRangeWrite(std::string_view command);

class SimMemory {
public:
    // Banks A and B and ranges A and C hold a few entries of the simulated band.
    static SimMemory Defaults();

    SimChannel& Channel(int bank, int number) { return Banks[bank][number]; }
    const SimChannel& Channel(int bank, int number) const { return Banks[bank][number]; }
    SimRange& Range(int index) { return Ranges[index]; }
    const SimRange& Range(int index) const { return Ranges[index]; }
    void ClearBank(int bank);
    // One line per filled channel, in channel order.
    std::vector<std::string> BankListing(int bank) const;

    // The text form: one write command per filled channel and written range; "#" comments.
    std::string ToText() const;
    // Replaces everything with what the text holds; on a bad line returns false, says which
    // in error, and leaves the memory as it was.
    bool FromText(std::string_view text, std::string& error);

private:
    // No "{}": clang 14 crashes compiling an empty initializer of nested arrays of a class
    // with a string. Every member of SimChannel has an initializer of its own anyway.
    std::array<std::array<SimChannel, SimChannelsPerBank>, SimBankCount> Banks;
    std::array<SimRange, SimRangeCount> Ranges{};
};

bool LoadMemoryFile(const std::filesystem::path& path, SimMemory& memory, std::string& error);
bool SaveMemoryFile(const std::filesystem::path& path, const SimMemory& memory, std::string& error);
