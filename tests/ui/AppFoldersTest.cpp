// Where the files live: the rules for the folders, and a window that finds its settings and
// database in the same place from whichever folder it starts.
#include "AppFolders.h"
#include "CaseName.h"
#include "ScratchDir.h"
#include "WindowFixture.h"

#include "AboutPage.h"
#include "FreqsPage.h"
#include "Settings.h"

#include <QLabel>

#include <map>

namespace {

namespace fs = std::filesystem;
using Rule = AppFolders::Rule;

struct FolderCase {
    const char* What;
    std::map<std::string, std::string> Env;
    bool IniHere;
    const char* Chosen;
    Rule How;
    const char* Config;
    const char* Data;
};

class FolderRules : public testing::TestWithParam<FolderCase> {};

TEST_P(FolderRules, PickTheConfigurationAndDataFolders) {
    const FolderCase& c = GetParam();
    // Each case its own folder: the portable case writes a Tunerix.ini that another reads.
    const ScratchDir scratch("folder-rules");
    ASSERT_TRUE(scratch.Made());
    const fs::path& here = scratch.Path;
    if (c.IniHere) std::ofstream(here / IniFileName);
    const AppFolders f = ChooseFolders(here, c.Chosen, [&](const char* name) -> const char* {
        auto it = c.Env.find(name);
        return it == c.Env.end() ? nullptr : it->second.c_str();
    });
    EXPECT_EQ(f.How, c.How) << c.What;
    const auto expand = [&](const char* p) { return std::string(p) == "." ? here : fs::path(p); };
    EXPECT_EQ(f.Config, expand(c.Config)) << c.What;
    EXPECT_EQ(f.Data, expand(c.Data)) << c.What;
}

const std::map<std::string, std::string> HomeOnly{{"HOME", "/home/ann"}};
const std::map<std::string, std::string> Xdg{
    {"HOME", "/home/ann"}, {"XDG_CONFIG_HOME", "/cfg"}, {"XDG_DATA_HOME", "/data"}};

INSTANTIATE_TEST_SUITE_P(
    Cases, FolderRules,
    testing::Values(
        FolderCase{"home only", HomeOnly, false, "", Rule::Xdg, "/home/ann/.config/Tunerix",
                   "/home/ann/.local/share/Tunerix"},
        FolderCase{"XDG variables", Xdg, false, "", Rule::Xdg, "/cfg/Tunerix", "/data/Tunerix"},
        FolderCase{"relative XDG values are ignored",
                   {{"HOME", "/home/ann"}, {"XDG_CONFIG_HOME", "cfg"}, {"XDG_DATA_HOME", ""}},
                   false,
                   "",
                   Rule::Xdg,
                   "/home/ann/.config/Tunerix",
                   "/home/ann/.local/share/Tunerix"},
        FolderCase{"a Tunerix.ini here: portable", Xdg, true, "", Rule::Portable, ".", "."},
        FolderCase{"no home: here", {}, false, "", Rule::Portable, ".", "."},
        FolderCase{"--config-dir wins", Xdg, true, "/opt/radio", Rule::Chosen, "/opt/radio",
                   "/opt/radio"}),
    NamedBy<&FolderCase::What>{});

TEST(MakeFolders, AFolderThatCannotBeMadeIsToldWithWhatToDo) {
    const ScratchDir scratch("make-folders");
    ASSERT_TRUE(scratch.Made());
    const fs::path& base = scratch.Path;
    std::ofstream(base / "a-file");
    AppFolders ok{base / "c" / "Tunerix", base / "d" / "Tunerix", Rule::Xdg, ""};
    EXPECT_TRUE(MakeFolders(ok));
    EXPECT_TRUE(fs::is_directory(ok.Config) && fs::is_directory(ok.Data));
    // Below a file: no folder can be made there, whoever runs the program (root too).
    AppFolders bad{base / "a-file" / "Tunerix", base / "d" / "Tunerix", Rule::Xdg, ""};
    EXPECT_FALSE(MakeFolders(bad));
    EXPECT_NE(bad.Problem.find((base / "a-file" / "Tunerix").string()), std::string::npos);
    EXPECT_NE(bad.Problem.find("Not a directory"), std::string::npos) << bad.Problem;
    EXPECT_NE(bad.Problem.find("--config-dir"), std::string::npos);
}

} // namespace

// Without a Tunerix.ini where it starts, the window keeps its files in the XDG folders, so a
// start from another folder finds the same settings and database.
TEST_F(WindowTest, WithoutAnIniHereTheFilesLiveInTheUsersFolders) {
    fs::remove(Dir / IniFileName);
    const fs::path config = Dir / "xdg-config" / "Tunerix", data = Dir / "xdg-data" / "Tunerix";
    MainWindow& w = Open();
    EXPECT_EQ(w.IniPath, config / IniFileName);
    EXPECT_EQ(w.FrqPath, data / FrqFileName);
    EXPECT_NE(Control<QLabel>(w.AboutSheet, "Files")
                  ->text()
                  .indexOf(QString::fromStdString(data.string())),
              -1);
    ASSERT_TRUE(w.FreqSheet->SaveFreqs(w.FrqPath));
    Close();
    EXPECT_TRUE(fs::exists(config / IniFileName));
    EXPECT_TRUE(fs::exists(data / FrqFileName));

    fs::create_directories(Dir / "elsewhere");
    fs::current_path(Dir / "elsewhere");
    MainWindow& again = Open();
    EXPECT_EQ(again.IniPath, config / IniFileName);
    EXPECT_EQ(again.FrqPath, data / FrqFileName);
    EXPECT_FALSE(fs::exists(Dir / "elsewhere" / IniFileName));
}

// The device folder: /dev unless the environment plants another.
TEST(DeviceFolder, DevUnlessTheEnvironmentNamesAnother) {
    const struct {
        const char* Value; // of TUNERIX_DEV_DIR; null: not set
        const char* Expected;
    } cases[] = {{nullptr, "/dev"}, {"", "/dev"}, {"/tmp/planted", "/tmp/planted"}};
    for (const auto& c : cases) {
        const Environment env = [&c](const char* name) {
            return std::string_view(name) == "TUNERIX_DEV_DIR" ? c.Value : nullptr;
        };
        EXPECT_EQ(DeviceFolder(env), std::filesystem::path(c.Expected))
            << (c.Value ? c.Value : "unset");
    }
}
