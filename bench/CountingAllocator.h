// Counts the bytes held through operator new in this program, for memory figures.
#pragma once

#include <cstddef>

namespace CountingAllocator {
std::size_t LiveBytes();
std::size_t PeakBytes();
// Starts a new peak from the bytes held now.
void ResetPeak();
} // namespace CountingAllocator
