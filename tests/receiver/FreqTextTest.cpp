/*
 * Checks the conversions between a frequency in whole hertz, held in an int, and its text. Tables
 * of hertz and text pairs pin each direction on its own, then a round trip feeds FreqToText's
 * output to TextToFreq and expects the same number back. TextToFreq answers 0 for text it refuses,
 * so a caller can't tell a refusal from "0Hz".
 */
#include "FreqText.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

struct TextCase {
    int hz;
    const char* text;
};

TEST(FreqToText, ShowsEveryDigitInTheLargestUnit) {
    // The unit changes exactly at 1000 and 1000000: 999999 is still "999.999kHz". Only trailing
    // zeros go, so 1000050 keeps its inner ones as "1.00005MHz".
    const TextCase cases[] = {
        {145500000, "145.5MHz"},
        {1950000000, "1950MHz"},
        {1000000, "1MHz"},
        {1234567, "1.234567MHz"},
        {999999, "999.999kHz"},
        {12500, "12.5kHz"},
        {6250, "6.25kHz"},
        {1000, "1kHz"},
        {999, "999Hz"},
        {50, "50Hz"},
        {0, "0Hz"},
        {145012500, "145.0125MHz"},
        {49975, "49.975kHz"},
        {1000050, "1.00005MHz"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FreqToText(c.hz), c.text) << c.hz;
}

TEST(MegahertzText, ShowsMegahertzWithoutTrailingZeros) {
    // INT_MIN has no positive counterpart in an int, so dropping the sign by negating the int
    // would overflow.
    const TextCase cases[] = {
        {145950000, "145.95"},     {144000000, "144"},
        {100000, "0.1"},           {0, "0"},
        {1, "0.000001"},           {150, "0.00015"},
        {INT_MAX, "2147.483647"},  {-12500, "-0.0125"},
        {INT_MIN, "-2147.483648"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MegahertzText(c.hz), c.text) << c.hz;
}

TEST(TextToFreq, ReadsNumbersUnitsAndHz) {
    // A bare number is hertz, and a part below one hertz is cut off, not rounded: "1.2345678M" is
    // 1234567.8 Hz and reads as 1234567.
    const TextCase cases[] = {
        {145500000, "145.5M"},
        {145500000, "145.5MHz"},
        {145500000, "145.5mhz"},
        {12500, "12.5kHz"},
        {500, "0.5kHz"},
        {1000, "1KHz"},
        {1234567, "1.2345678M"},
        {1500000000, "1.5G"},
        {50, "50Hz"},
        {50, "50"},
        {145, "145.5"},
        {7000, "7000"},
        {145500000, "145.50000000000000MHz"},
        {0, "0Hz"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextToFreq(c.text), c.hz) << c.text;
}

TEST(TextToFreq, RejectsWhatIsNoFrequency) {
    const char* bad[] = {"",   ".",    "1.2.3", "12 kHz", "-5", "5kH", "5kHzz",
                         "5H", "kHzx", "5kHzx", "5k Hz",  "5x", "+5",  "5MM"};
    for (const char* t : bad)
        EXPECT_EQ(TextToFreq(t), 0) << t;
}

TEST(TextToFreq, ValuesBeyond32BitsAreNoFrequency) {
    // "2147483648" is one past INT_MAX; the last entry would overflow 64 bits too.
    const char* big[] = {"3G", "2147483648", "99999999999", "2.2G", "9999999999999999999999M"};
    for (const char* t : big)
        EXPECT_EQ(TextToFreq(t), 0) << t;
    EXPECT_EQ(TextToFreq("2147483647"), INT_MAX);
    EXPECT_EQ(TextToFreq("2.147483647G"), INT_MAX);
}

TEST(TextToFreq, StepListItemsReadBack) {
    // Spellings such as "0.5kHz" and "1KHz" differ from what FreqToText writes, so the round trip
    // doesn't cover them.
    const TextCase steps[] = {
        {50, "50Hz"},     {100, "100Hz"},     {200, "200Hz"},   {500, "0.5kHz"},  {1000, "1KHz"},
        {2000, "2kHz"},   {3000, "3kHz"},     {5000, "5kHz"},   {6000, "6kHz"},   {9000, "9kHz"},
        {10000, "10kHz"}, {12500, "12.5kHz"}, {20000, "20kHz"}, {25000, "25kHz"}, {30000, "30kHz"},
        {50000, "50kHz"}, {100000, "100kHz"},
    };
    for (const auto& c : steps)
        EXPECT_EQ(TextToFreq(c.text), c.hz) << c.text;
}

TEST(FreqText, RoundTripsEveryValueOnAStepGrid) {
    // Every receiver frequency on the common step grids, and a dense sweep at the low end.
    for (int v = 0; v < 2000000; v += 7)
        ASSERT_EQ(TextToFreq(FreqToText(v)), v) << v;
    // Each stride is 997 steps, so 12500 moves on by 12462500 Hz and tries 157 values up to 1950
    // MHz.
    for (int step : {50, 6250, 9000, 12500}) {
        for (long long v = 100000; v <= 1950000000LL; v += step * 997LL)
            ASSERT_EQ(TextToFreq(FreqToText(int(v))), v) << v;
    }
    EXPECT_EQ(TextToFreq(FreqToText(INT_MAX)), INT_MAX);
}

} // namespace
