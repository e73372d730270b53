// The .frq files the window benchmarks read: bands of channels side by side over about 1 GHz
// from 30 MHz (the spacing shrinks as the count grows, so a frequency typed into the find box
// hits the same share of them at any size), each channel named as a scanner's list would name
// it; one channel in a thousand is a "Tower".
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>

constexpr int32_t BandsFromHz = 30000000;
constexpr int64_t BandsSpanHz = 1000000000;

inline void WriteBands(const std::filesystem::path& path, int bands, int channelsPerBand) {
    std::ofstream out(path);
    const int64_t channels = int64_t{bands} * channelsPerBand;
    const auto spacing = static_cast<int32_t>(BandsSpanHz / channels);
    for (int b = 0; b < bands; ++b) {
        const int32_t lowHz = BandsFromHz + b * channelsPerBand * spacing;
        const int32_t highHz = lowHz + (channelsPerBand - 1) * spacing;
        out << "Band " << b << '\t' << lowHz << "Hz-" << highHz << "Hz\tNFM\t.\t12.5kHz\n";
        for (int c = 0; c < channelsPerBand; ++c) {
            const int n = b * channelsPerBand + c;
            out << '\t' << (n % 1000 == 0 ? "Tower " : "Channel ") << n << '\t'
                << lowHz + c * spacing << "Hz\tNFM\t.\t12.5kHz\n";
        }
    }
}
