// What an install of Tunerix holds, and the helpers the install and package tests share: a
// temporary folder, running a command, reading what it made.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

enum class FileKind { Program, Text, Gzip, Png };

struct ExpectedFile {
    std::string Path; // under the root of the install, e.g. "usr/bin/tunerix"
    FileKind Kind;
    int IconPx = 0; // the size a PNG's folder promises
};

// Every file an install with prefix /usr holds; nothing else may be there.
const std::vector<ExpectedFile>& ExpectedFiles();
std::set<std::string> ExpectedPaths();

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return Dir; }

private:
    std::filesystem::path Dir;
};

struct CommandResult {
    int Status = -1;    // the exit status; -1 when it did not exit normally
    std::string Output; // standard output and standard error together
};

// Runs a shell command line; arguments are quoted with Quote().
CommandResult RunCommand(const std::string& commandLine);
std::string Quote(const std::string& word);

// The regular files and links under root, as paths relative to it.
std::set<std::string> FilesUnder(const std::filesystem::path& root);
std::string ReadFile(const std::filesystem::path& path);
