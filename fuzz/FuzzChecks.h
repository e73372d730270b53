// The properties the fuzz targets hold outside input to. Each check takes one input and
// returns an empty text when every property held, else a description of the first one that
// failed. The libFuzzer targets abort on such a text; the unit tests replay every seed input
// and the kept crash inputs through the same checks in the ordinary sanitizer build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Receiver output during status, level, tuning, console and memory exchanges: the first
// byte chooses the line end and the order of the operations, the rest are the answers, one
// released after each command, separated as libFuzzer's random-length strings ("\\\n").
std::string CheckReceiverAnswers(const uint8_t* data, size_t size);
// The status, mute and level answers of a state that the input's first bytes choose, damaged
// as the rest says (bytes lost, or added one at a time, or answers cut short): each reading
// the receiver takes is the one sent, and a refused status changes nothing.
std::string CheckStatusAnswers(const uint8_t* data, size_t size);
// TextToFreq on the input, and the round trips FreqToText -> TextToFreq of what it gives and
// of the input's first four bytes as a frequency.
std::string CheckFreqText(const uint8_t* data, size_t size);
// The input as a frequency file: both readers give the same tree, whose shape and values its
// control bytes do not change (the same text without them reads as the same entries, names
// but for the marks); the writer's file of it reads back as the same tree and writes back as
// the same bytes. Read as the lockout list,
// every lockout is a sound range and the list saves and reads back unchanged.
std::string CheckFreqFile(const uint8_t* data, size_t size);
// The input as the settings file: every key of the program reads within its limits, and a
// write changes that key alone.
std::string CheckSettings(const uint8_t* data, size_t size);
// The input as request lines of rigctld's protocol (and as one line): each gets one reply
// that ends its line, holds no control bytes, ends with a known result code where it has one,
// and no set outside the receiver's range or modulations passes the checks.
std::string CheckRigctlLine(const uint8_t* data, size_t size);
// The input as a CSV frequency list: the rows are well-formed, the imported folder keeps the
// tree's rules and the receiver's range, and exported as CHIRP or gqrx it imports as the
// same channels.
std::string CheckCsvImport(const uint8_t* data, size_t size);
