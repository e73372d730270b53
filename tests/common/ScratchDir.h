// A folder of the test's own, made fresh and removed with it: ctest runs every case as its own
// process, side by side, so no two cases (nor two runs of one) may share a folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

class ScratchDir {
public:
    explicit ScratchDir(const std::string& what = "test") {
        std::string pattern =
            (std::filesystem::path(testing::TempDir()) / ("tunerix-" + what + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data())) Path = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        if (!Path.empty()) std::filesystem::remove_all(Path, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // Empty when the folder could not be made; tests ASSERT on Made().
    bool Made() const { return !Path.empty(); }
    std::filesystem::path operator/(const std::filesystem::path& p) const { return Path / p; }

    std::filesystem::path Path;
};
