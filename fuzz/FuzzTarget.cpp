// One libFuzzer target: FUZZ_CHECK names the check it runs. A failed property aborts, so
// libFuzzer keeps the input as a crash.
#include "FuzzChecks.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string failed = FUZZ_CHECK(data, size);
    if (!failed.empty()) {
        std::fprintf(stderr, "property failed: %s\n", failed.c_str());
        std::abort();
    }
    return 0;
}
