// Frequencies as the window's running texts say them: the number, a space, the unit
// ("145.35 MHz"), and ranges with one unit where both ends share it ("144–146 MHz").
#pragma once

#include <QString>

#include <cstdint>

// "145.35 MHz", "500 kHz", "50 Hz".
QString FreqSpaced(int32_t hz);
// "144–146 MHz"; "500 kHz–2 MHz" where the ends' units differ.
QString RangeSpaced(int32_t lowHz, int32_t highHz);
