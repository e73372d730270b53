// What may stand at the name of one of the program's files, against each of its readers and
// writers (the database, the lockouts, the settings, the writer every save shares): a regular
// file or a link to one is read and saved through the link; a device, a FIFO or a folder is
// refused with what it is, never read without end, never waited on and never replaced; a file
// over the size bound is not read.
#include "CaseName.h"
#include "FreqFile.h"
#include "IniFile.h"
#include "Lockouts.h"
#include "RegularFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr const char* Name = "Tunerix.frq";
const std::string OldText = "Airband\t118MHz-137MHz\tAM\t.\t25kHz\n";
const IniKey SomeKey{"General", "Port"};

struct Made {
    bool Ok = true;
    std::string Skip; // why the row cannot be made here
};

struct FileKind {
    const char* What;
    // Makes the thing at path (in folder).
    std::function<Made(const fs::path& folder, const fs::path& path)> Make;
    FileOpen Read;       // what reading gives
    const char* Problem; // the refusal, with {folder} for the test's folder
    bool Saved;          // a save goes through (to the link's target)
};

void Write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

Made Link(const fs::path& to, const fs::path& path) {
    fs::create_symlink(to, path);
    return {};
}

const FileKind Kinds[] = {
    {"regular file",
     [](const fs::path&, const fs::path& p) {
         Write(p, OldText);
         return Made{};
     },
     FileOpen::Opened, "", true},
    {"link to a regular file",
     [](const fs::path& folder, const fs::path& p) {
         Write(folder / "target.frq", OldText);
         return Link("target.frq", p);
     },
     FileOpen::Opened, "", true},
    {"link to a character device that never ends",
     [](const fs::path& folder, const fs::path& p) {
         // A copy of /dev/zero: made only where the system lets us (root, or CAP_MKNOD).
         if (::mknod((folder / "zero").c_str(), S_IFCHR | 0666, makedev(1, 5)) != 0)
             return Made{false, std::string("mknod: ") + std::strerror(errno)};
         return Link(folder / "zero", p);
     },
     FileOpen::Refused,
     "Tunerix.frq links to {folder}/zero, which is a character device, not a file", false},
    {"link to /dev/zero", [](const fs::path&, const fs::path& p) { return Link("/dev/zero", p); },
     FileOpen::Refused, "Tunerix.frq links to /dev/zero, which is a character device, not a file",
     false},
    {"link to /dev/null", [](const fs::path&, const fs::path& p) { return Link("/dev/null", p); },
     FileOpen::Refused, "Tunerix.frq links to /dev/null, which is a character device, not a file",
     false},
    {"FIFO",
     [](const fs::path&, const fs::path& p) {
         return ::mkfifo(p.c_str(), 0666) == 0 ? Made{} : Made{false, std::strerror(errno)};
     },
     FileOpen::Refused, "Tunerix.frq is a FIFO, not a file", false},
    {"folder",
     [](const fs::path&, const fs::path& p) {
         fs::create_directory(p);
         return Made{};
     },
     FileOpen::Refused, "Tunerix.frq is a folder, not a file", false},
    {"dangling link", [](const fs::path&, const fs::path& p) { return Link("not-yet.frq", p); },
     FileOpen::Missing, "", true},
    {"file over the size bound (sparse)",
     [](const fs::path&, const fs::path& p) {
         Write(p, OldText);
         return ::truncate(p.c_str(), off_t(MaxFileBytes + 1)) == 0
                    ? Made{}
                    : Made{false, std::string("truncate: ") + std::strerror(errno)};
     },
     FileOpen::Refused,
     "Tunerix.frq is larger than 1 GB (1073741825 bytes): Tunerix reads files up to 1 GB", true},
};

void PrintTo(const FileKind& kind, std::ostream* out) {
    *out << kind.What;
}

// The type of what stands at a path, and at the end of its links.
struct Shape {
    mode_t Here = 0;
    mode_t There = 0;
    bool operator==(const Shape&) const = default;
};
Shape ShapeOf(const fs::path& path) {
    struct stat st;
    Shape s;
    if (::lstat(path.c_str(), &st) == 0) s.Here = st.st_mode & S_IFMT;
    if (::stat(path.c_str(), &st) == 0) s.There = st.st_mode & S_IFMT;
    return s;
}

class FileKinds : public ::testing::TestWithParam<FileKind> {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tunerix-kinds-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        Folder = pattern;
        Path = Folder / Name;
        const Made made = GetParam().Make(Folder, Path);
        if (!made.Ok) GTEST_SKIP() << "cannot be made here: " << made.Skip;
        Problem = GetParam().Problem;
        if (const size_t at = Problem.find("{folder}"); at != std::string::npos)
            Problem.replace(at, 8, Folder.string());
    }
    void TearDown() override { fs::remove_all(Folder); }

    // A save either went to the link's target, a regular file now, or changed nothing at all.
    void ExpectSaved(bool saved, const Shape& before) {
        if (!saved) {
            EXPECT_EQ(ShapeOf(Path), before) << "what stands there is left as it was";
            return;
        }
        EXPECT_EQ(ShapeOf(Path).Here, before.Here == 0 ? S_IFREG : before.Here)
            << "a link stays a link";
        EXPECT_EQ(ShapeOf(Path).There, S_IFREG);
    }

    fs::path Folder;
    fs::path Path;
    std::string Problem;
};

TEST_P(FileKinds, TheDatabaseIsReadAndSavedOnlyAsARegularFile) {
    const FileKind& kind = GetParam();
    auto root = std::make_unique<FreqEntry>();
    root->Store("All Frequencies", MinEntryFreq, MaxEntryFreq, BlankEntryStep, 0);
    FreqFileReport report;
    const int added = ReadFreqFile(*root, Path, &report);
    EXPECT_EQ(report.Result, kind.Read);
    EXPECT_EQ(report.Problem, Problem);
    EXPECT_EQ(added, kind.Read == FileOpen::Opened ? 1 : 0);
    EXPECT_EQ(report.Stamp.Exists, kind.Read == FileOpen::Opened);

    const Shape before = ShapeOf(Path);
    root->FreeChildren();
    std::string why;
    EXPECT_EQ(WriteFreqFile(*root, Path, &why), kind.Saved ? 1 : 0);
    ExpectSaved(kind.Saved, before);
    EXPECT_EQ(kind.Saved ? ReadAll(Path) : why,
              kind.Saved ? "" : Problem + "; nothing was written.");

    EXPECT_EQ(WriteFileAtomically(Path, "bytes", &why), kind.Saved);
    ExpectSaved(kind.Saved, before);
    EXPECT_EQ(kind.Saved ? ReadAll(Path) : why,
              kind.Saved ? "bytes" : Problem + "; nothing was written.");
}

TEST_P(FileKinds, TheLockoutsAreReadAndSavedOnlyAsARegularFile) {
    const FileKind& kind = GetParam();
    Lockouts list(Path);
    list.Load();
    EXPECT_EQ(list.Ranges().size(), kind.Read == FileOpen::Opened ? 1u : 0u);
    EXPECT_EQ(list.Problem(), Problem.empty() ? ""
                                              : "The lockouts could not be read from " +
                                                    Path.string() + ": " + Problem + ".");

    const Shape before = ShapeOf(Path);
    list.Add({145500000, 145500000, "Birdie"});
    EXPECT_EQ(list.Save(), kind.Saved) << list.Problem();
    ExpectSaved(kind.Saved, before);
    if (!kind.Saved) {
        EXPECT_EQ(list.Problem(), "The lockouts could not be saved to " + Path.string() + ": " +
                                      Problem + "; nothing was written.");
        return;
    }
    Lockouts again(Path);
    again.Load();
    EXPECT_EQ(again.Ranges(), list.Ranges());
}

TEST_P(FileKinds, TheSettingsAreReadAndWrittenOnlyAsARegularFile) {
    const FileKind& kind = GetParam();
    IniFile ini(Path);
    EXPECT_EQ(ini.Problem(), Problem.empty() ? ""
                                             : "The settings could not be read from " +
                                                   Path.string() + ": " + Problem);
    EXPECT_EQ(ini.ReadString(SomeKey, "(absent)"), "(absent)");

    const Shape before = ShapeOf(Path);
    EXPECT_EQ(ini.WriteString(SomeKey, "COM2"), kind.Saved);
    ExpectSaved(kind.Saved, before);
    if (!kind.Saved) {
        EXPECT_EQ(ini.Problem(), "The settings could not be saved to " + Path.string() + ": " +
                                     Problem + "; nothing was written.");
        return;
    }
    EXPECT_TRUE(ini.Problem().empty()) << ini.Problem();
    EXPECT_EQ(IniFile(Path).ReadString(SomeKey, ""), "COM2");
}

INSTANTIATE_TEST_SUITE_P(Kinds, FileKinds, ::testing::ValuesIn(Kinds), NamedBy<&FileKind::What>{});

} // namespace
