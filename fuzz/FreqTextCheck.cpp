// Frequency text as the user types it and as files and settings carry it.
#include "FreqText.h"
#include "FuzzChecks.h"

#include <cstring>
#include <string_view>

namespace {

// A positive frequency written as text must read back as itself.
std::string RoundTrip(int32_t hz) {
    if (hz <= 0) return {};
    const std::string text = FreqToText(hz);
    const int back = TextToFreq(text);
    if (back == hz) return {};
    return std::to_string(hz) + " Hz became \"" + text + "\", read back as " + std::to_string(back);
}

} // namespace

std::string CheckFreqText(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const int hz = TextToFreq(text);
    if (hz < 0) return "TextToFreq gave a negative value";
    std::string failed = RoundTrip(hz);
    if (!failed.empty() || size < sizeof(int32_t)) return failed;
    int32_t raw = 0;
    std::memcpy(&raw, data, sizeof raw);
    return RoundTrip(raw);
}
