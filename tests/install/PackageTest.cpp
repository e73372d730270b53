// The Debian package CPack makes from this build folder: its name, its control fields, the
// dependencies no library link shows next to the ones dpkg-shlibdeps finds, and the files.
#include "InstalledTree.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

std::string Trimmed(std::string text) {
    const auto first = text.find_first_not_of(" \n");
    const auto last = text.find_last_not_of(" \n");
    // Text of nothing but blanks and line ends has no first character to keep and gives an empty
    // string.
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// Builds the package once for the whole suite and shares it through static members. SetUp repeats
// the checks before each test, so a failed build fails every test with CPack's output instead of a
// puzzling later error.
class PackageTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        Out = new TempFolder;
        Arch = Trimmed(RunCommand("dpkg --print-architecture").Output);
        // Takes DESTDIR out of the environment, so that one set by the caller cannot redirect the
        // install CPack does for the package.
        Build = RunCommand("env -u DESTDIR " + Quote(CPACK_PROGRAM) + " --config " +
                           Quote(CPACK_CONFIG) + " -B " + Quote(Out->Path().string()));
        // Needs Arch from above: on amd64 the name ends in _amd64.deb. A package under another
        // name counts as missing in SetUp.
        Deb = (Out->Path() / ("tunerix_" TUNERIX_VERSION "_" + Arch + ".deb")).string();
    }
    static void TearDownTestSuite() {
        delete Out;
        Out = nullptr;
    }
    void SetUp() override {
        ASSERT_EQ(Build.Status, 0) << Build.Output;
        ASSERT_TRUE(std::filesystem::exists(Deb)) << Deb << " missing; CPack said:\n"
                                                  << Build.Output;
    }
    static std::string Field(const std::string& name) {
        // The field name goes to the shell unquoted, so it must be a plain word.
        return Trimmed(RunCommand("dpkg-deb --field " + Quote(Deb) + " " + name).Output);
    }

    static TempFolder* Out;
    static std::string Arch;
    static CommandResult Build;
    static std::string Deb;
};

TempFolder* PackageTest::Out = nullptr;
std::string PackageTest::Arch;
CommandResult PackageTest::Build;
std::string PackageTest::Deb;

// The package names of a Depends field, without versions, each alternative counted.
std::set<std::string> DependencyNames(const std::string& field) {
    std::set<std::string> names;
    std::string item;
    std::istringstream items(field);
    while (std::getline(items, item, ',')) {
        std::istringstream alternatives(item);
        std::string alternative;
        while (std::getline(alternatives, alternative, '|')) {
            std::istringstream words(alternative);
            std::string name;
            // Reading a word drops a version set off by a blank, and the cut at the bracket drops
            // one that is not. So "libc6 (>= 2), a | b" gives libc6, a and b.
            if (words >> name) names.insert(name.substr(0, name.find('(')));
        }
    }
    return names;
}

TEST_F(PackageTest, ControlFieldsNameTheRunTimeNeeds) {
    EXPECT_EQ(Field("Package"), "tunerix");
    EXPECT_EQ(Field("Version"), TUNERIX_VERSION);
    EXPECT_EQ(Field("Architecture"), Arch);
    EXPECT_EQ(Field("Section"), "hamradio");
    EXPECT_NE(Field("Maintainer"), "");
    const std::string depends = Field("Depends");
    const std::set<std::string> names = DependencyNames(depends);
    // The first three only the package itself can name; the rest come from the links.
    for (const char* needed : {"qt6-qpa-plugins", "fonts-dejavu-core", "fonts-dejavu-extra",
                               "libqt6widgets6", "libqt6network6", "libc6"})
        EXPECT_EQ(names.count(needed), 1u) << needed << " not in: " << depends;
}

TEST_F(PackageTest, HoldsTheInstallWithStrippedProgramsOwnedByRoot) {
    const CommandResult contents = RunCommand("dpkg-deb --contents " + Quote(Deb));
    ASSERT_EQ(contents.Status, 0) << contents.Output;
    std::set<std::string> files;
    std::istringstream lines(contents.Output);
    std::string perms, owner, size, date, time, path;
    // Takes six words per entry, whatever the line breaks, so a path must not contain a blank.
    while (lines >> perms >> owner >> size >> date >> time >> path) {
        EXPECT_EQ(owner, "root/root") << path;
        // Folders are left out because ExpectedPaths names only files, and "./usr/bin/tunerix"
        // loses its first two characters to match the form used there.
        if (perms[0] != 'd') files.insert(path.substr(path.starts_with("./") ? 2 : 0));
    }
    EXPECT_EQ(files, ExpectedPaths());

    // Lies inside Out, so it is removed with it after the last test.
    const std::filesystem::path tree = Out->Path() / "tree";
    const CommandResult unpack =
        RunCommand("dpkg-deb -x " + Quote(Deb) + " " + Quote(tree.string()));
    ASSERT_EQ(unpack.Status, 0) << unpack.Output;
    for (const ExpectedFile& f : ExpectedFiles())
        if (f.Kind == FileKind::Program) {
            const std::string kind =
                RunCommand("file -b " + Quote((tree / f.Path).string())).Output;
            // The comma matters: a program with its symbols is reported as ", not stripped", which
            // a search for the bare word would accept.
            EXPECT_NE(kind.find(", stripped"), std::string::npos) << f.Path << ": " << kind;
        }
}

} // namespace
