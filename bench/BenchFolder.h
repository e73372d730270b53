// A benchmark's window lives in a temporary folder of its own (made current while it lives),
// so the settings it writes go nowhere that matters.
#pragma once

#include <cstdlib>
#include <filesystem>

class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/tunerix-bench-XXXXXX";
        if (mkdtemp(pattern)) Dir = pattern;
        Home = std::filesystem::current_path();
        if (!Dir.empty()) std::filesystem::current_path(Dir);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::current_path(Home, ec);
        if (!Dir.empty()) std::filesystem::remove_all(Dir, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return Dir; }

private:
    std::filesystem::path Home, Dir;
};
