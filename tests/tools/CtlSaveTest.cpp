// tunerix-ctl's saves that cannot be made: the message names the folder and the reason.
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// A folder of the test's own, removed afterwards.
struct TempDir {
    TempDir() {
        char pattern[] = "/tmp/tunerix-ctl-save-XXXXXX";
        if (mkdtemp(pattern)) Path = pattern;
    }
    ~TempDir() { std::filesystem::remove_all(Path); }
    std::string At(const std::string& name) const { return (Path / name).string(); }
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(At(name), std::ios::binary) << text;
    }
    std::filesystem::path Path;
};

// A folder path that is a file takes no new file, for root too.
TEST(TunerixCtlSave, AFolderThatTakesNoFileIsNamedWithTheReason) {
    TempDir dir;
    ASSERT_FALSE(dir.Path.empty());
    dir.Write("in.csv", "Location,Name,Frequency,Mode,TStep\r\n1,Tower,118.100000,AM,25.00\r\n");
    dir.Write("in.frq", "Tower\t118.1MHz\tAM\t.\t25kHz\n");
    dir.Write("plain", "a file");
    const std::string why = "cannot create a temporary file in " + dir.At("plain") +
                            " (Not a directory). Save it in a folder you may write to.\n";
    const struct {
        const char* command;
        const char* input;
        const char* output;
    } cases[] = {{"import", "in.csv", "plain/out.frq"}, {"export", "in.frq", "plain/out.csv"}};
    for (const auto& c : cases) {
        RunResult r = RunProgram(TUNERIX_CTL, {c.command, dir.At(c.input), dir.At(c.output)});
        EXPECT_EQ(r.exitCode, 1) << c.command;
        EXPECT_EQ(r.out, "") << c.command;
        EXPECT_EQ(r.err, "tunerix-ctl: " + dir.At(c.output) + ": cannot be written: " + why)
            << c.command;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path), {}), 3);
}

} // namespace
