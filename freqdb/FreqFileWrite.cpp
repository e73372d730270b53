#include "FreqFile.h"

#include "FreqText.h"
#include "RegularFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Column layout: with tab stops every TabWidth columns the frequency starts at column
// NameWidth + TabWidth and the mode FreqWidth + TabWidth columns later, when they fit.
constexpr int TabWidth = 8;
constexpr int NameWidth = 32;
constexpr int FreqWidth = 16;
// Lines are collected and handed to the file in pieces of about this size.
constexpr std::size_t WriteChunkBytes = 64 * 1024;
// Tries at a free temporary name before the save gives up.
constexpr int TempNameTries = 100;

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The tabs after a field that takes used of its width columns: one at least.
int PadTabs(int width, int used) {
    return used >= width ? 1 : (width - used + TabWidth - 1) / TabWidth + 1;
}

// Appends the name as the reader will read it back: control characters become blanks and
// leading blanks are dropped, since the reader would take them as indentation or as the
// name's end; a name left empty is written as NamelessEntryWrittenAs. Returns the width in
// characters (UTF-8 sequences count one).
int AppendName(std::string& out, std::string_view name) {
    std::size_t first = 0;
    while (first < name.size() && IsBlank(name[first]))
        ++first;
    name.remove_prefix(first);
    if (name.empty()) name = NamelessEntryWrittenAs;
    int width = 0;
    for (char c : name) {
        out += IsControl(c) ? ' ' : c;
        if (!IsContinuationByte(c)) ++width;
    }
    return width;
}

void AppendLine(std::string& out, const FreqEntry& entry, int depth) {
    out.append(static_cast<std::size_t>(depth), '\t');
    int nameWidth = AppendName(out, entry.GetName());
    out.append(static_cast<std::size_t>(PadTabs(NameWidth, nameWidth + TabWidth * depth)), '\t');

    std::string freq = FreqToText(entry.GetMinFreq());
    if (!entry.IsSingle()) {
        freq += '-';
        freq += FreqToText(entry.GetMaxFreq());
    }
    out += freq;
    out.append(static_cast<std::size_t>(PadTabs(FreqWidth, static_cast<int>(freq.size()))), '\t');

    int mode = entry.GetFlags() & ModulationMask;
    out +=
        ModeNames[static_cast<std::size_t>(mode) < ModeNames.size() ? mode : UnknownModeWrittenAs];
    out += '\t';
    std::size_t before = out.size();
    for (const SwitchLetter& s : SwitchLetters)
        if (entry.GetFlags() & s.Flag) out += s.Letter;
    if (out.size() == before) out += NoSwitches;
    out += '\t';
    out += FreqToText(entry.GetStep());
    out += '\n';
}

long PosixWrite(int fd, const char* data, std::size_t size) {
    return ::write(fd, data, size);
}

bool WriteAll(int fd, std::string_view data, const FileWriteFunction& write) {
    while (!data.empty()) {
        long n = write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = EIO; // no progress, and no reason given
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Every entry below root in pre-order, each line written as soon as a chunk is full.
bool WriteTree(const FreqEntry& root, int fd, const FileWriteFunction& write) {
    std::string out;
    out.reserve(WriteChunkBytes + WriteChunkBytes / 4);
    const FreqEntry* e = root.GetFirstChild();
    int depth = 0;
    while (e) {
        AppendLine(out, *e, depth);
        if (out.size() >= WriteChunkBytes) {
            if (!WriteAll(fd, out, write)) return false;
            out.clear();
        }
        if (e->GetFirstChild()) {
            e = e->GetFirstChild();
            ++depth;
            continue;
        }
        while (e != &root && !e->GetNext()) {
            e = e->GetParent();
            --depth;
        }
        e = e == &root ? nullptr : e->GetNext();
    }
    return WriteAll(fd, out, write);
}

// Makes a new file beside target that no one else uses; -1 when the folder takes none.
int OpenTempBeside(const std::filesystem::path& target, std::filesystem::path& temp) {
    static std::atomic<unsigned> serial{0};
    const std::string name = target.filename().string();
    for (int i = 0; i < TempNameTries; ++i) {
        temp = target.parent_path() / TempFileName(name, ::getpid(), serial++);
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// The new file keeps the permissions of the one it replaces.
void KeepMode(int fd, const std::filesystem::path& target) {
    struct stat old;
    if (::stat(target.c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);
}

// Makes the rename itself durable; a folder that cannot be synced changes nothing.
void SyncFolder(const std::filesystem::path& target) {
    std::filesystem::path folder = target.parent_path();
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// What went wrong at which step, for the user: the folder of the file, and the system's reason.
void SayWhy(std::string* why, const char* what, const std::filesystem::path& target, int error,
            const char* after) {
    if (!why) return;
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::absolute(target, ec).parent_path();
    if (ec) folder = target.parent_path();
    *why = std::string(what) + " " + folder.string() + " (" + std::strerror(error) + ")" + after;
}

bool ReplaceFile(const std::filesystem::path& path, std::string* why,
                 const std::function<bool(int fd)>& fill, bool durable = true) {
    // A save through a symbolic link replaces the file it points to, not the link, and never
    // anything but a regular file: a device, a FIFO or a folder stays as it is.
    if (std::string refused = NotARegularFile(path); !refused.empty()) {
        if (why) *why = refused + "; nothing was written.";
        return false;
    }
    const std::filesystem::path target = SaveTargetOf(path);
    std::filesystem::path temp;
    int fd = OpenTempBeside(target, temp);
    if (fd < 0) {
        SayWhy(why, "cannot create a temporary file in", target, errno,
               ". Save it in a folder you may write to.");
        return false;
    }
    KeepMode(fd, target);
    bool written = fill(fd) && (!durable || ::fsync(fd) == 0);
    int error = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        SayWhy(why, "cannot write the new file in", target, error,
               "; the old one is kept as it was.");
    } else if (::rename(temp.c_str(), target.c_str()) != 0) {
        SayWhy(why, "cannot put the new file in place in", target, errno,
               "; the old one is kept as it was.");
    } else {
        if (durable) SyncFolder(target);
        return true;
    }
    ::unlink(temp.c_str());
    return false;
}
} // namespace

FreqTextSlicer::FreqTextSlicer(const FreqEntry& root) : Root(&root), Next(root.GetFirstChild()) {}

bool FreqTextSlicer::Slice(std::string& out, std::size_t count) {
    for (; Next && count > 0; --count) {
        const FreqEntry* e = Next;
        AppendLine(out, *e, Depth);
        if (e->GetFirstChild()) {
            Next = e->GetFirstChild();
            ++Depth;
            continue;
        }
        while (e != Root && !e->GetNext()) {
            e = e->GetParent();
            --Depth;
        }
        Next = e == Root ? nullptr : e->GetNext();
    }
    return Next != nullptr;
}

std::string FreqFileLine(const FreqEntry& entry, int depth) {
    std::string line;
    AppendLine(line, entry, depth);
    return line;
}

int WriteFreqFile(const FreqEntry& root, const std::filesystem::path& path, std::string* why) {
    return WriteFreqFile(root, path, PosixWrite, why);
}

int WriteFreqFile(const FreqEntry& root, const std::filesystem::path& path,
                  const FileWriteFunction& write, std::string* why) {
    return ReplaceFile(path, why, [&](int fd) { return WriteTree(root, fd, write); }) ? 1 : 0;
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         std::string* why, bool durable) {
    return ReplaceFile(
        path, why, [&](int fd) { return WriteAll(fd, bytes, PosixWrite); }, durable);
}
