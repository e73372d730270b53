// Frequencies and steps as the user sees and types them: "145.5MHz", "12.5kHz", "50Hz"; and
// names cut to a limit without breaking a character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Hz to display text: the largest unit that fits, every digit of the value, no trailing zeros.
std::string FreqToText(int hz);

// Hz in MHz for messages, without the unit and without trailing zeros: "145.95", "144", "0.1".
std::string MegahertzText(int hz);

// Text to Hz: digits, at most one point, an optional unit letter (k, M/m, G) and an optional
// "Hz" in any case. 0 means the text is not a frequency; so does a value beyond 32 bits.
int TextToFreq(std::string_view text);

// The length of text cut to at most maxBytes, never inside a UTF-8 character. A run of
// continuation bytes longer than any character has is no character: it is cut as bytes.
std::size_t Utf8CutLength(std::string_view text, std::size_t maxBytes);
