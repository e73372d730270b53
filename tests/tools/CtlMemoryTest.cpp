// The memory commands of tunerix-ctl against ar8000-sim: a bank downloaded into a file, the
// file written into another bank, ranges, clears, and the arguments they refuse.
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

RunResult CtlOn(const SimProcess& sim, Args args) {
    args.insert(args.begin(), {"--port", sim.DevicePath()});
    return RunProgram(TUNERIX_CTL, args);
}

// A file in a folder of its own, removed with it.
struct TempFile {
    TempFile() {
        char pattern[] = "/tmp/tunerix-ctl-XXXXXX";
        if (mkdtemp(pattern)) Dir = pattern;
        Path = Dir + "/bank.frq";
    }
    ~TempFile() {
        unlink(Path.c_str());
        rmdir(Dir.c_str());
    }
    void Write(const std::string& text) const { std::ofstream(Path, std::ios::binary) << text; }
    std::string Dir, Path;
};

TEST(TunerixCtlMemory, ABankTravelsThroughAFile) {
    SimProcess sim;
    ASSERT_FALSE(sim.DevicePath().empty()) << "ar8000-sim did not start";
    RunResult r = CtlOn(sim, {"download-bank", "B"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("AR8000 Scan Bank #B\t")) << r.out;
    EXPECT_NE(r.out.find("\n\tTower\t"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n\tVolmet\t"), std::string::npos) << r.out;

    TempFile file;
    file.Write(r.out);
    r = CtlOn(sim, {"upload-bank", "h", file.Path});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "channels=4\n");
    RunResult copy = CtlOn(sim, {"download-bank", "h"});
    EXPECT_EQ(copy.exitCode, 0) << copy.err;
    const std::string original = CtlOn(sim, {"download-bank", "B"}).out;
    ASSERT_NE(copy.out.find('\n'), std::string::npos) << copy.out;
    ASSERT_NE(original.find('\n'), std::string::npos) << original;
    EXPECT_EQ(copy.out.substr(copy.out.find('\n')), original.substr(original.find('\n')))
        << "the same channels under the other bank's folder";

    r = CtlOn(sim, {"clear-bank", "h"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "cleared=h\n");
    EXPECT_EQ(CtlOn(sim, {"download-bank", "h"}).out, "\n");
}

TEST(TunerixCtlMemory, RangesAreListedAndWritten) {
    SimProcess sim;
    ASSERT_FALSE(sim.DevicePath().empty());
    TempFile file;
    file.Write("Marine\t156MHz-162MHz\tNFM\t.\t25kHz\n\tCh16\t156.8MHz\tNFM\t.\t25kHz\n");
    RunResult r = CtlOn(sim, {"upload-range", "B", file.Path});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "saved=B\n");
    r = CtlOn(sim, {"download-ranges"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const size_t airband = r.out.find("\n\tAirband\t");
    const size_t marine = r.out.find("\n\tMarine\t");
    EXPECT_TRUE(r.out.starts_with("AR8000 Search Ranges\t")) << r.out;
    EXPECT_NE(airband, std::string::npos) << r.out;
    EXPECT_NE(marine, std::string::npos) << r.out;
    EXPECT_LT(airband, marine) << "ranges in letter order";

    file.Write("Top\t1900MHz-2000MHz\tNFM\t.\t25kHz\n");
    r = CtlOn(sim, {"upload-range", "C", file.Path});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "tunerix-ctl: the scanner did not take range #C\n");

    r = CtlOn(sim, {"upload-bank", "C", file.Dir + "/missing.frq"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.find("no frequency entries") != std::string::npos) << r.err;
}

// What the receiver refuses is a failure with its reason, never an empty or a full success.
TEST(TunerixCtlMemory, RefusalsFailWithTheirReason) {
    SimProcess sim;
    ASSERT_FALSE(sim.DevicePath().empty());
    RunResult r = CtlOn(sim, {"download-bank", "k"}); // a letter, but no bank of the receiver
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tunerix-ctl: download-bank: bank #k refused by the receiver\n");

    TempFile file; // the middle channel lies above the receiver's 1950 MHz
    file.Write("Mixed\t100MHz-2000MHz\tNFM\t.\t25kHz\n"
               "\tLow\t145.5MHz\tNFM\t.\t12.5kHz\n"
               "\tTooHigh\t1960MHz\tNFM\t.\t12.5kHz\n"
               "\tHigh\t430MHz\tNFM\t.\t12.5kHz\n");
    r = CtlOn(sim, {"upload-bank", "c", file.Path});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "tunerix-ctl: upload-bank: 1 of 3 channels refused by the receiver; 2 written\n");
    r = CtlOn(sim, {"download-bank", "c"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("\n\tLow\t"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n\tHigh\t"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("TooHigh"), std::string::npos) << r.out;
}

TEST(TunerixCtlMemory, WrongArgumentsGiveTheUsage) {
    const Args cases[] = {
        {"download-bank"},
        {"download-bank", "1"},
        {"download-bank", "AB"},
        {"download-ranges", "A"},
        {"clear-bank", "#"},
        {"clear-bank"},
        {"upload-bank", "A"},
        {"upload-range", "A"},
        {"upload-bank", "7", "x.frq"},
        {"upload-bank", "A", "x", "y"},
    };
    for (const auto& args : cases) {
        RunResult r = RunProgram(TUNERIX_CTL, args);
        EXPECT_EQ(r.exitCode, 2) << args[0] << " " << args.size();
        EXPECT_TRUE(r.err.starts_with("usage: tunerix-ctl")) << args[0];
    }
}

} // namespace
