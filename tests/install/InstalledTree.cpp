/*
 * Builds the list of files an install must hold and provides the helpers that produce and read the
 * real one. ExpectedPaths and FilesUnder both give sets of paths relative to the install's root,
 * so a test can compare them directly. The helpers do not throw for a failed command or an
 * unreadable file: that shows as a status other than 0 or an empty result, which the caller has to
 * check.
 */
#include "InstalledTree.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

constexpr int IconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

std::vector<ExpectedFile> MakeExpectedFiles() {
    std::vector<ExpectedFile> files = {
        {"usr/bin/tunerix", FileKind::Program},
        {"usr/bin/tunerix-ctl", FileKind::Program},
        {"usr/bin/ar8000-sim", FileKind::Program},
        {"usr/share/applications/org.tunerix.Tunerix.desktop", FileKind::Text},
        {"usr/share/metainfo/org.tunerix.Tunerix.metainfo.xml", FileKind::Text},
        {"usr/share/icons/hicolor/scalable/apps/org.tunerix.Tunerix.svg", FileKind::Text},
        {"usr/share/man/man1/tunerix.1.gz", FileKind::Gzip},
        {"usr/share/man/man1/tunerix-ctl.1.gz", FileKind::Gzip},
        {"usr/share/man/man1/ar8000-sim.1.gz", FileKind::Gzip},
        {"usr/share/doc/tunerix/README.md", FileKind::Text},
        {"usr/share/doc/tunerix/copyright", FileKind::Text},
        {"usr/share/doc/tunerix/changelog.gz", FileKind::Gzip},
    };
    // Each size adds one file in a folder of its own, so 48 gives 48x48/apps.
    for (int px : IconSizes) {
        const std::string size = std::to_string(px) + "x" + std::to_string(px);
        files.push_back({"usr/share/icons/hicolor/" + size + "/apps/org.tunerix.Tunerix.png",
                         FileKind::Png, px});
    }
    return files;
}

} // namespace

const std::vector<ExpectedFile>& ExpectedFiles() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<ExpectedFile> files = MakeExpectedFiles();
    return files;
}

std::set<std::string> ExpectedPaths() {
    std::set<std::string> paths;
    for (const ExpectedFile& f : ExpectedFiles())
        paths.insert(f.Path);
    return paths;
}

TempFolder::TempFolder() {
    std::string name = (std::filesystem::temp_directory_path() / "tunerix-install-XXXXXX").string();
    // mkdtemp writes the final name over the X's in place. If it fails, Dir stays empty, and the
    // destructor then removes nothing.
    if (mkdtemp(name.data())) Dir = name;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    if (!Dir.empty()) std::filesystem::remove_all(Dir, ec);
}

CommandResult RunCommand(const std::string& commandLine) {
    CommandResult result;
    // The redirection belongs to the last command of the line, so pass a single command.
    std::FILE* pipe = popen((commandLine + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t n;
    // Reads to the end before pclose; a command with much output would otherwise block on a full
    // pipe.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.Output.append(buffer, n);
    const int status = pclose(pipe);
    // A command killed by a signal keeps the -1.
    if (status != -1 && WIFEXITED(status)) result.Status = WEXITSTATUS(status);
    return result;
}

std::string Quote(const std::string& word) {
    std::string quoted = "'";
    // A quote inside the word closes the quoting, adds an escaped quote and opens it again: it's
    // becomes 'it'\''s'.
    for (char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::set<std::string> FilesUnder(const std::filesystem::path& root) {
    std::set<std::string> files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (!it->is_directory() || it->is_symlink())
            files.insert(std::filesystem::relative(it->path(), root).string());
    return files;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // A file that cannot be opened gives an empty string.
    text << in.rdbuf();
    return text.str();
}
