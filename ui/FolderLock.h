// One Tunerix per folder of files: a lock file in each folder, held while the program runs.
// A lock left by a Tunerix that crashed (its process gone) is taken over. A second Tunerix on
// the same folders is told which one holds them, and may go on read-only.
#pragma once

#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

class QLockFile;

inline constexpr const char* FolderLockName = ".Tunerix.lock";

// GUI thread only.
class FolderLock {
public:
    FolderLock();
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Locks each folder (a folder named twice once); false when another running program
    // holds one (Problem says which). A folder where no lock file can be made is passed over.
    bool Take(const std::vector<std::filesystem::path>& folders);
    const QString& Problem() const { return Why; }

private:
    std::vector<std::unique_ptr<QLockFile>> Held;
    QString Why;
};

// What the second Tunerix on a folder asks: true to go on read-only, false to quit.
// Replaceable (tests); by default a box.
using SecondInstanceQuestion = std::function<bool(const QString& text)>;
SecondInstanceQuestion& AskSecondInstance();
