#include "CsvFields.h"

#include <cstdlib>

namespace {

struct ModeAlias {
    std::string_view Name;
    int Modulation;
};

// CHIRP's and gqrx's names, and our own (WFM, NFM, AM, USB, LSB, CW) which are among them.
constexpr ModeAlias ModeAliases[] = {
    {"WFM", 0}, {"WFM (mono)", 0}, {"WFM (stereo)", 0}, {"WFM (oirt)", 0}, {"FM", 1},
    {"NFM", 1}, {"Narrow FM", 1},  {"AM", 2},           {"AM-Sync", 2},    {"USB", 3},
    {"LSB", 4}, {"CW", 5},         {"CW-L", 5},         {"CW-U", 5},
};

constexpr std::array<std::string_view, 6> ChirpModes = {"WFM", "FM", "AM", "USB", "LSB", "CW"};
constexpr std::array<std::string_view, 6> GqrxModes = {"WFM (mono)", "Narrow FM", "AM",
                                                       "USB",        "LSB",       "CW-U"};
constexpr std::array<int32_t, 6> GqrxBandwidths = {160000, 10000, 10000, 2800, 2800, 500};
constexpr int MaxIntegerDigits = 12;

bool InModes(int m) {
    return m >= 0 && m < 6;
}

} // namespace

int32_t NearestReceiverStep(int64_t stepHz) {
    int32_t best = ReceiverStepsHz.front();
    for (int32_t s : ReceiverStepsHz)
        if (std::llabs(stepHz - s) < std::llabs(stepHz - best)) best = s;
    return best;
}

int ModulationOfModeName(std::string_view name) {
    for (const ModeAlias& a : ModeAliases)
        if (EqualNoCase(name, a.Name)) return a.Modulation;
    return -1;
}

std::string_view ChirpModeName(int m) {
    return ChirpModes[InModes(m) ? m : 1];
}

std::string_view GqrxModeName(int m) {
    return GqrxModes[InModes(m) ? m : 1];
}

int32_t GqrxBandwidthHz(int m) {
    return GqrxBandwidths[InModes(m) ? m : 1];
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::optional<int64_t> ParseScaledDecimal(std::string_view text, int scaleDigits) {
    int64_t whole = 0;
    int64_t fraction = 0;
    int integerDigits = 0;
    int fractionDigits = 0;
    bool point = false;
    for (char c : text) {
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            if (!point) {
                if (++integerDigits > MaxIntegerDigits) return std::nullopt;
                whole = whole * 10 + (c - '0');
            } else if (fractionDigits < scaleDigits) {
                fraction = fraction * 10 + (c - '0');
                ++fractionDigits;
            }
        } else {
            return std::nullopt;
        }
    }
    if (integerDigits == 0 && fractionDigits == 0) return std::nullopt;
    for (int i = 0; i < scaleDigits; ++i)
        whole *= 10;
    for (int i = fractionDigits; i < scaleDigits; ++i)
        fraction *= 10;
    return whole + fraction;
}

std::string FormatScaledDecimal(int64_t value, int scaleDigits, int minDecimals) {
    int64_t unit = 1;
    for (int i = 0; i < scaleDigits; ++i)
        unit *= 10;
    std::string out = std::to_string(value / unit);
    std::string decimals = std::to_string(value % unit + unit).substr(1);
    while (static_cast<int>(decimals.size()) > minDecimals && decimals.back() == '0')
        decimals.pop_back();
    if (!decimals.empty()) out += '.' + decimals;
    return out;
}

std::string CsvQuoted(std::string_view field) {
    const bool plain = field.find_first_of(",\"\r\n") == std::string_view::npos &&
                       TrimBlanks(field).size() == field.size();
    if (plain) return std::string(field);
    std::string out = "\"";
    for (char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}
