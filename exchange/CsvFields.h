// What the importer and the exporter share: the column names, the mode names of each format,
// the receiver's steps, and the decimal numbers of the files.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The columns CHIRP writes, in its order.
constexpr std::array<std::string_view, 21> ChirpColumns = {
    "Location",  "Name",     "Frequency",    "Duplex",     "Offset",    "Tone",     "rToneFreq",
    "cToneFreq", "DtcsCode", "DtcsPolarity", "RxDtcsCode", "CrossMode", "Mode",     "TStep",
    "Skip",      "Power",    "Comment",      "URCALL",     "RPT1CALL",  "RPT2CALL", "DVCODE"};
constexpr std::string_view GqrxTagHeader = "# Tag name";
constexpr std::string_view GqrxBookmarkHeader = "# Frequency";
constexpr std::string_view GqrxUntagged = "Untagged";
constexpr std::size_t GqrxBookmarkFields = 5;
constexpr std::string_view PlainFrequencyColumn = "Frequency";

// The steps the receiver offers (the Step box of the Control page), in Hz.
constexpr std::array<int32_t, 17> ReceiverStepsHz = {50,    100,   200,   500,   1000,  2000,
                                                     3000,  5000,  6000,  9000,  10000, 12500,
                                                     20000, 25000, 30000, 50000, 100000};
// The receiver's step nearest to stepHz; the smaller one of two as near.
int32_t NearestReceiverStep(int64_t stepHz);

// The modulation index (0 WFM .. 5 CW) of a mode name of any of the formats, in any case;
// -1 for a name none of them uses for one of the six.
int ModulationOfModeName(std::string_view name);
// The names the formats write for modulation index m.
std::string_view ChirpModeName(int m);
std::string_view GqrxModeName(int m);
// gqrx's filter width for the modulation, written as the bookmark's bandwidth.
int32_t GqrxBandwidthHz(int m);

std::string_view TrimBlanks(std::string_view text);
// A comma-separated field, quoted when it holds a separator, a quote, a line end or edge
// blanks, so that a CSV reader gets it back as it was.
std::string CsvQuoted(std::string_view field);
bool EqualNoCase(std::string_view a, std::string_view b);

// A decimal number ("146.52", "12", ".5") times 10^scaleDigits, truncated to a whole number;
// nothing for other text or more than 12 digits before the point.
std::optional<int64_t> ParseScaledDecimal(std::string_view text, int scaleDigits);
// value / 10^scaleDigits with at least minDecimals decimals and as many more as it needs.
std::string FormatScaledDecimal(int64_t value, int scaleDigits, int minDecimals);
