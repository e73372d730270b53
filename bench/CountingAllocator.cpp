#include "CountingAllocator.h"

#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {
// The benchmark runs on one thread; the counts need no atomics.
std::size_t Live = 0;
std::size_t Peak = 0;

void* Allocate(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) std::abort(); // no exceptions in this program: out of memory ends it
    Live += malloc_usable_size(p);
    if (Live > Peak) Peak = Live;
    return p;
}

void Release(void* p) {
    if (!p) return;
    Live -= malloc_usable_size(p);
    std::free(p);
}
} // namespace

std::size_t CountingAllocator::LiveBytes() {
    return Live;
}
std::size_t CountingAllocator::PeakBytes() {
    return Peak;
}
void CountingAllocator::ResetPeak() {
    Peak = Live;
}

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void operator delete(void* p) noexcept {
    Release(p);
}
void operator delete[](void* p) noexcept {
    Release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    Release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Release(p);
}
