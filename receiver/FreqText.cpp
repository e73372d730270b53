/*
 * Turns hertz into text with a unit and back, and finds where a UTF-8 string can be cut. All of it
 * works on its arguments alone and keeps no state. The conversions use integers throughout, so no
 * floating-point rounding can change a digit. TextToFreq reads back what FreqToText writes for
 * values from zero up; a minus sign makes it return 0.
 */
#include "FreqText.h"

#include <cstdint>
#include <limits>

namespace {

bool IsHz(std::string_view rest) {
    return rest.size() == 2 && (rest[0] == 'H' || rest[0] == 'h') &&
           (rest[1] == 'Z' || rest[1] == 'z');
}

int UnitOf(char c) {
    switch (c) {
    case 'k':
    case 'K':
        return 1000;
    case 'm':
    case 'M':
        return 1000000;
    case 'g':
    case 'G':
        return 1000000000;
    default:
        return 0;
    }
}

// Fraction digits below the largest unit's 1 Hz are always truncated away, so
// keeping at most this many changes no result and keeps the arithmetic in 64 bits.
constexpr int MaxFractionDigits = 9;
constexpr int64_t MaxHz = std::numeric_limits<int32_t>::max();

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
// A UTF-8 character has at most this many bytes after its first.
constexpr std::size_t MaxContinuationBytes = 3;

} // namespace

std::string FreqToText(int hz) {
    std::string out;
    // Widened before the sign is dropped, because the lowest int has no positive counterpart in 32
    // bits.
    int64_t v = hz;
    if (v < 0) {
        out += '-';
        v = -v;
    }
    int64_t unit = v >= 1000000 ? 1000000 : v >= 1000 ? 1000 : 1;
    int64_t p = 1;
    while (p * 10 <= v)
        p *= 10;
    // Writes whole-unit digits until p falls below the unit; what is left in v is the fraction.
    // For 12500 the unit is 1000 and p runs 10000, 1000, giving "12"; then v is 500 and p is 100,
    // giving ".5".
    while (p >= unit) {
        out += char('0' + v / p);
        v %= p;
        p /= 10;
    }
    if (v != 0) {
        out += '.';
        while (v != 0 && p >= 1) {
            out += char('0' + v / p);
            v %= p;
            p /= 10;
        }
    }
    out += unit == 1000000 ? "MHz" : unit == 1000 ? "kHz" : "Hz";
    return out;
}

std::string MegahertzText(int hz) {
    const int64_t v = hz;
    const int64_t magnitude = v < 0 ? -v : v;
    std::string out = v < 0 ? "-" : "";
    out += std::to_string(magnitude / 1000000);
    // Adding 1000000 keeps the leading zeros: a remainder of 50000 becomes "1050000", then
    // "050000", and ends as "05".
    std::string fraction = std::to_string(1000000 + magnitude % 1000000).substr(1);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    if (!fraction.empty()) {
        out += '.';
        out += fraction;
    }
    return out;
}

int TextToFreq(std::string_view text) {
    int64_t value = 0;
    bool point = false;
    int fraction = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            if (point) {
                if (fraction >= MaxFractionDigits) continue;
                ++fraction;
            }
            value = value * 10 + (c - '0');
            if (!point && value > MaxHz) return 0;
        } else if (c == '.') {
            if (point) return 0;
            point = true;
        } else if (int unit = UnitOf(c)) {
            std::string_view rest = text.substr(i + 1);
            if (!rest.empty() && !IsHz(rest)) return 0;
            int64_t multiplier = unit;
            // Each fraction digit uses up one factor of ten of the unit: "12.5k" gives 125 x 100.
            // Digits finer than 1 Hz are divided off afterwards.
            while (multiplier > 1 && fraction > 0) {
                multiplier /= 10;
                --fraction;
            }
            value *= multiplier;
            while (fraction-- > 0)
                value /= 10;
            return value > MaxHz ? 0 : int(value);
        } else if (c == 'H' || c == 'h') {
            if (!IsHz(text.substr(i))) return 0;
            break;
        } else {
            return 0;
        }
    }
    while (fraction-- > 0)
        value /= 10;
    return value > MaxHz ? 0 : int(value);
}

std::size_t Utf8CutLength(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text.size();
    std::size_t end = maxBytes;
    // text[end] is the first byte left out; while it continues a character, the cut moves back
    // towards that character's start.
    while (end > 0 && maxBytes - end < MaxContinuationBytes && IsContinuationByte(text[end]))
        --end;
    return IsContinuationByte(text[end]) ? maxBytes : end;
}
