// Every seed and every input that once failed, through the checks of the fuzz programs, in
// the ordinary sanitizer build: a regression shows here without clang.
#include "CaseName.h"
#include "FuzzChecks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Check = std::string (*)(const uint8_t*, size_t);

// Name does double duty: it is the input folder looked up under both corpus and regressions, and
// the case name shown by the test.
struct Target {
    const char* Name;
    // Returns an empty string when the input passes; other text is the failure that the test
    // prints.
    Check Run;
};

const Target Targets[] = {
    {"receiver_answers", CheckReceiverAnswers},
    {"status_answers", CheckStatusAnswers},
    {"freq_text", CheckFreqText},
    {"freq_file", CheckFreqFile},
    {"settings", CheckSettings},
    {"rigctl_line", CheckRigctlLine},
    {"csv_import", CheckCsvImport},
};

// Found by GoogleTest when it prints a parameter; without it a failure would show the raw bytes of
// the struct.
void PrintTo(const Target& target, std::ostream* out) {
    *out << target.Name;
}

std::vector<std::filesystem::path> Inputs(const char* name) {
    std::vector<std::filesystem::path> files;
    for (const char* kind : {"corpus", "regressions"}) {
        const std::filesystem::path dir = std::filesystem::path(FUZZ_DIR) / kind / name;
        // With an error code the iterator does not throw on a folder it cannot open but equals the
        // end, so a target without a regressions folder just adds nothing.
        std::error_code ec;
        for (const auto& f : std::filesystem::directory_iterator(dir, ec))
            if (f.is_regular_file()) files.push_back(f.path());
    }
    return files;
}

class FuzzReplay : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzReplay, EveryKeptInputHoldsTheProperties) {
    const std::vector<std::filesystem::path> files = Inputs(GetParam().Name);
    // Without this, a wrong folder name would leave the loop nothing to run and the test would
    // pass.
    ASSERT_FALSE(files.empty()) << "no seeds for " << GetParam().Name;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        EXPECT_EQ(GetParam().Run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "")
            << file;
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(Targets),
                         NamedBy<&Target::Name>{});

} // namespace
