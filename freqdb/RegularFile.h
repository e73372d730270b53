// The program's own files (the database, the lockouts, the settings) are regular files, or
// symbolic links to one. Anything else at their name (a device, a FIFO, a folder) is refused
// with what it is, never read without end, never waited on and never replaced; a file is read
// only up to a size bound. A stamp of each file read lets a save see that another program
// changed it meanwhile. Any thread may call these functions.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// The largest file read, and how the messages name it.
constexpr std::uintmax_t MaxFileBytes = std::uintmax_t{1} << 30;
constexpr const char* MaxFileBytesText = "1 GB";

// What tells one version of a file from another, as the system keeps it.
struct FileStamp {
    bool Exists = false;
    std::uintmax_t Size = 0;
    int64_t ModifiedNs = 0;
    uint64_t Device = 0;
    uint64_t Inode = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of what path names, through links; Exists is false when nothing is there.
FileStamp StampOf(const std::filesystem::path& path);

// Whether what path names now is another file than the one stamped when it was read: a save
// would lose another program's changes. A file since removed, or anything that is no regular
// file, holds none.
bool ChangedSince(const std::filesystem::path& path, const FileStamp& read);

// Empty when path names a regular file, a link to one, or nothing (a link to nothing
// included); else what stands there, for the user: "Tunerix.frq is a FIFO, not a file".
std::string NotARegularFile(const std::filesystem::path& path);

// The file a save through path replaces: the end of its chain of links, path itself when it
// is no link (a link to nothing gives the name it points to, so the save makes that file).
std::filesystem::path SaveTargetOf(const std::filesystem::path& path);

enum class FileOpen { Opened, Missing, Refused };

// A file opened for reading, or why not.
struct OpenedFile {
    FileOpen Result = FileOpen::Missing;
    int Fd = -1;         // open when Opened; the caller closes it
    std::string Problem; // when Refused: what stands there or the system's reason
    FileStamp Stamp;     // of the file opened
};

// Opens a regular file of at most MaxFileBytes for reading, without ever waiting (a FIFO is
// refused, not opened to wait for a writer, and no device is opened at all). Missing: nothing
// there, or a link to nothing.
OpenedFile OpenRegularFile(const std::filesystem::path& path);

// Reads the whole of a file opened as above into bytes (emptied first).
FileOpen ReadRegularFile(const std::filesystem::path& path, std::string& bytes,
                         std::string* problem = nullptr, FileStamp* stamp = nullptr);

// The name of a save's temporary file beside the file name: ".NAME.PID.SERIAL.tmp", NAME cut
// (never inside a UTF-8 character) so that the whole fits in a folder.
std::string TempFileName(const std::string& name, long pid, unsigned serial);
// Removes the temporary files a save that was killed left in folder (".NAME.PID.N.tmp" of a
// process no longer running); returns how many went.
int RemoveStaleTempFiles(const std::filesystem::path& folder);
