// tunerix-ctl import and export as a user runs them: exit codes, the report, the files.
#include "ChildProcess.h"
#include "FreqEntry.h"
#include "FreqFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

RunResult Ctl(const Args& args) {
    return RunProgram(TUNERIX_CTL, args);
}

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteAll(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A folder of the test's own, removed afterwards.
class CtlFiles : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/tunerix-ctl-exchange-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        Dir = name;
    }
    void TearDown() override { std::filesystem::remove_all(Dir); }
    std::string At(const std::string& name) const { return (Dir / name).string(); }
    // Files other than the ones named: a leftover temporary file would show here.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& f : std::filesystem::directory_iterator(Dir))
            names.push_back(f.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::filesystem::path Dir;
};

const std::string Chirp = "Location,Name,Frequency,Mode,TStep\r\n"
                          "1,\"Tower, main\",118.100000,AM,25.00\r\n"
                          "2,Bad,abc,FM,12.50\r\n"
                          "3,Rpt,145.500000,FM,12.50\r\n";

TEST_F(CtlFiles, ImportWritesTheFolderAndLeavesTheInput) {
    WriteAll(At("airband.csv"), Chirp);
    RunResult r = Ctl({"import", At("airband.csv"), At("out.frq")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Imported 2 channels into «airband»; 1 rows skipped\n"
                     "line 3: unreadable frequency \"abc\"\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadAll(At("airband.csv")), Chirp);
    FreqEntry root;
    EXPECT_EQ(ReadFreqFile(root, At("out.frq")), 3);
    const FreqEntry* folder = root.GetFirstChild();
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->GetName(), "airband");
    ASSERT_TRUE(folder->GetFirstChild());
    EXPECT_EQ(folder->GetFirstChild()->GetName(), "Tower, main");
    EXPECT_EQ(folder->GetFirstChild()->GetMinFreq(), 118100000);
    EXPECT_EQ(Names(), (std::vector<std::string>{"airband.csv", "out.frq"}));
}

TEST_F(CtlFiles, ImportOfNothingFailsAndWritesNothing) {
    const struct {
        const char* What;
        std::string Text;
        std::string Err;
    } cases[] = {
        {"no known header", "a,b\n1,2\n",
         "Not a CHIRP, gqrx bookmarks or Frequency,Name CSV file\n"},
        {"every row bad", "Frequency,Name\nx,A\n",
         "Imported 0 channels into «in»; 1 rows skipped\nline 2: unreadable frequency \"x\"\n"},
    };
    for (const auto& c : cases) {
        WriteAll(At("in.csv"), c.Text);
        RunResult r = Ctl({"import", At("in.csv"), At("out.frq")});
        EXPECT_EQ(r.exitCode, 1) << c.What;
        EXPECT_EQ(r.err, c.Err) << c.What;
        EXPECT_EQ(r.out, "") << c.What;
        EXPECT_EQ(ReadAll(At("in.csv")), c.Text) << c.What;
        EXPECT_EQ(Names(), std::vector<std::string>{"in.csv"}) << c.What;
    }
    RunResult missing = Ctl({"import", At("none.csv"), At("out.frq")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err,
              "tunerix-ctl: " + At("none.csv") + ": it is not a file that can be read\n");
}

// Output onto the input would destroy the list the command reads.
TEST_F(CtlFiles, OutputOntoTheInputIsRefused) {
    WriteAll(At("list.csv"), Chirp);
    RunResult r = Ctl({"import", At("list.csv"), At("list.csv")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(ReadAll(At("list.csv")), Chirp);
    WriteAll(At("db.frq"), "Rpt\t145.5MHz\tNFM\t.\t12.5kHz\n");
    r = Ctl({"export", At("db.frq"), At("db.frq")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(ReadAll(At("db.frq")), "Rpt\t145.5MHz\tNFM\t.\t12.5kHz\n");
}

TEST_F(CtlFiles, ExportInBothFormatsAndBack) {
    const std::string frq = "Air\t118MHz-137MHz\tAM\t.\t25kHz\n"
                            "\tTower\t118.1MHz\tAM\t.\t25kHz\n"
                            "\tSearch\t118MHz-137MHz\tAM\t.\t25kHz\n"
                            "Rpt\t145.5MHz\tNFM\t.\t12.5kHz\n";
    WriteAll(At("db.frq"), frq);
    WriteAll(At("old.csv"), "old contents\n");
    RunResult r = Ctl({"export", At("db.frq"), At("old.csv"), "--format", "gqrx"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Exported 2 channels; 1 ranges left out\nleft out «Search» 118MHz-137MHz\n");
    EXPECT_NE(ReadAll(At("old.csv")).find("118100000; Tower; AM; 10000; Air\n"), std::string::npos);

    r = Ctl({"export", At("db.frq"), At("chirp.csv")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(ReadAll(At("chirp.csv")).starts_with("Location,Name,Frequency,"));
    EXPECT_EQ(ReadAll(At("db.frq")), frq);

    r = Ctl({"import", At("chirp.csv"), At("back.frq")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadAll(At("back.frq")), FreqFileLine(
                                           [] {
                                               FreqEntry f;
                                               f.Store("chirp", 100000, 1950000000, 12500, 1);
                                               return FreqEntry(f);
                                           }(),
                                           0) +
                                           "\tTower\t\t\t\t118.1MHz\t\tAM\t.\t25kHz\n"
                                           "\tRpt\t\t\t\t145.5MHz\t\tNFM\t.\t12.5kHz\n");
    EXPECT_EQ(Names(), (std::vector<std::string>{"back.frq", "chirp.csv", "db.frq", "old.csv"}));

    r = Ctl({"export", At("missing.frq"), At("x.csv")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "tunerix-ctl: " + At("missing.frq") +
                         ": no frequency entries (missing, unreadable or empty)\n");
}

TEST(CtlExchangeArgs, WrongArgumentsGiveTheUsage) {
    const Args cases[] = {
        {"import"},
        {"import", "a.csv"},
        {"import", "a.csv", "b.frq", "c"},
        {"export", "a.frq"},
        {"export", "a.frq", "b.csv", "--format"},
        {"export", "a.frq", "b.csv", "--format", "excel"},
        {"import", "a.csv", "b.frq", "--format", "gqrx"},
    };
    for (const Args& args : cases) {
        RunResult r = Ctl(args);
        EXPECT_EQ(r.exitCode, 2) << args.size();
        EXPECT_TRUE(r.err.starts_with("usage: tunerix-ctl")) << args.size();
    }
}

} // namespace
