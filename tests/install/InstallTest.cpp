// `cmake --install` with prefix /usr into a temporary DESTDIR: exactly the expected files, each
// of the kind its place promises, and a desktop entry and AppStream metadata that their
// validators pass and that name the programs and icon installed beside them.
#include "InstalledTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <regex>

namespace {

class InstallTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        Dest = new TempFolder;
        ASSERT_FALSE(Dest->Path().empty());
        Install =
            RunCommand("DESTDIR=" + Quote(Dest->Path().string()) + " " + Quote(CMAKE_PROGRAM) +
                       " --install " + Quote(TUNERIX_BUILD_DIR) + " --prefix /usr");
    }
    static void TearDownTestSuite() {
        delete Dest;
        Dest = nullptr;
    }
    void SetUp() override { ASSERT_EQ(Install.Status, 0) << Install.Output; }

    static std::filesystem::path At(const std::string& path) { return Dest->Path() / path; }

    static TempFolder* Dest;
    static CommandResult Install;
};

TempFolder* InstallTest::Dest = nullptr;
CommandResult InstallTest::Install;

// Width and height from a PNG's header chunk; 0, 0 for anything else.
std::pair<uint32_t, uint32_t> PngSize(const std::string& bytes) {
    constexpr size_t HeaderEnd = 24;
    if (bytes.size() < HeaderEnd || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
        bytes.compare(12, 4, "IHDR") != 0)
        return {0, 0};
    auto word = [&](size_t at) {
        uint32_t v = 0;
        for (size_t i = at; i < at + 4; ++i)
            v = v << 8 | static_cast<unsigned char>(bytes[i]);
        return v;
    };
    return {word(16), word(20)};
}

// The value of the first "Key=" line of a desktop entry.
std::string DesktopValue(const std::string& entry, const std::string& key) {
    std::smatch m;
    return std::regex_search(entry, m, std::regex("(^|\n)" + key + "=([^\n]*)")) ? m[2].str() : "";
}

std::vector<std::string> XmlTexts(const std::string& xml, const std::string& element) {
    std::vector<std::string> texts;
    const std::regex pattern("<" + element + "( [^>]*)?>([^<]*)</" + element + ">");
    for (std::sregex_iterator it(xml.begin(), xml.end(), pattern), end; it != end; ++it)
        texts.push_back((*it)[2].str());
    return texts;
}

TEST_F(InstallTest, InstallsExactlyTheExpectedFiles) {
    EXPECT_EQ(FilesUnder(Dest->Path()), ExpectedPaths());
    for (const ExpectedFile& f : ExpectedFiles()) {
        SCOPED_TRACE(f.Path);
        const auto perms = std::filesystem::status(At(f.Path)).permissions();
        const bool executable =
            (perms & std::filesystem::perms::others_exec) != std::filesystem::perms::none;
        EXPECT_EQ(executable, f.Kind == FileKind::Program);
        std::error_code ec;
        const auto bytes = std::filesystem::file_size(At(f.Path), ec);
        EXPECT_TRUE(!ec && bytes > 0) << "missing or empty";
    }
}

// A PNG in another folder than its size is one the icon theme scales twice. Compressed files
// carry no name or time (gzip -n), so each build makes the same package; man pages are troff.
TEST_F(InstallTest, FilesAreOfTheKindTheirPlacePromises) {
    for (const ExpectedFile& f : ExpectedFiles()) {
        if (f.Kind != FileKind::Png && f.Kind != FileKind::Gzip) continue;
        SCOPED_TRACE(f.Path);
        const std::string bytes = ReadFile(At(f.Path));
        if (f.Kind == FileKind::Png) {
            const auto [width, height] = PngSize(bytes);
            EXPECT_EQ(width, uint32_t(f.IconPx));
            EXPECT_EQ(height, uint32_t(f.IconPx));
        } else {
            constexpr unsigned char NameFlag = 0x08;
            ASSERT_GE(bytes.size(), 10u);
            EXPECT_EQ(bytes.substr(0, 2), "\x1f\x8b");
            EXPECT_EQ(static_cast<unsigned char>(bytes[3]) & NameFlag, 0);
            EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\0')) << "a time stamp";
            const CommandResult text = RunCommand("gzip -dc " + Quote(At(f.Path).string()));
            ASSERT_EQ(text.Status, 0) << text.Output;
            const bool manPage = f.Path.find("/man1/") != std::string::npos;
            EXPECT_TRUE(text.Output.starts_with(manPage ? ".TH " : "tunerix (" TUNERIX_VERSION ")"))
                << text.Output.substr(0, 80);
        }
    }
}

TEST_F(InstallTest, ValidatorsPassTheDesktopEntryAndMetadata) {
    const std::string desktop = At("usr/share/applications/org.tunerix.Tunerix.desktop");
    const CommandResult entry = RunCommand("desktop-file-validate " + Quote(desktop));
    EXPECT_EQ(entry.Status, 0) << entry.Output;
    EXPECT_EQ(entry.Output, "") << "hints or warnings";
    const std::string metainfo = At("usr/share/metainfo/org.tunerix.Tunerix.metainfo.xml");
    const CommandResult meta = RunCommand("appstreamcli validate --no-net " + Quote(metainfo));
    EXPECT_EQ(meta.Status, 0) << meta.Output;
}

// The validators check each file alone; these names tie them to the rest of the install.
TEST_F(InstallTest, EntryAndMetadataNameWhatIsInstalled) {
    const std::string entry = ReadFile(At("usr/share/applications/org.tunerix.Tunerix.desktop"));
    const std::string exec = DesktopValue(entry, "Exec");
    EXPECT_TRUE(std::filesystem::exists(At("usr/bin/" + exec.substr(0, exec.find(' '))))) << exec;
    const std::string icon = DesktopValue(entry, "Icon");
    for (const char* size : {"48x48", "256x256"})
        EXPECT_TRUE(std::filesystem::exists(
            At("usr/share/icons/hicolor/" + std::string(size) + "/apps/" + icon + ".png")))
            << icon;

    const std::string meta = ReadFile(At("usr/share/metainfo/org.tunerix.Tunerix.metainfo.xml"));
    EXPECT_EQ(XmlTexts(meta, "id"), std::vector<std::string>{"org.tunerix.Tunerix"});
    EXPECT_EQ(XmlTexts(meta, "launchable"),
              std::vector<std::string>{"org.tunerix.Tunerix.desktop"});
    std::vector<std::string> binaries = XmlTexts(meta, "binary");
    std::sort(binaries.begin(), binaries.end());
    EXPECT_EQ(binaries, (std::vector<std::string>{"ar8000-sim", "tunerix", "tunerix-ctl"}));
}

} // namespace
