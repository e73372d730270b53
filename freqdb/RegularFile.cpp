#include "RegularFile.h"

#include "FreqText.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// More links in a chain than the system itself follows is a loop.
constexpr int MaxLinks = 40;
constexpr const char* TempSuffix = ".tmp";

FileStamp StampFrom(const struct stat& st) {
    FileStamp s;
    s.Exists = true;
    s.Size = static_cast<std::uintmax_t>(st.st_size);
    s.ModifiedNs = int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
    s.Device = st.st_dev;
    s.Inode = st.st_ino;
    return s;
}

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// "Tunerix.frq is a FIFO, not a file"; through a link it says where the link leads.
std::string Refusal(const fs::path& path, mode_t mode) {
    std::string text = path.filename().string();
    std::error_code ec;
    if (fs::is_symlink(path, ec)) text += " links to " + SaveTargetOf(path).string() + ", which";
    return text + " is " + KindOf(mode) + ", not a file";
}

std::string TooLarge(const fs::path& path, std::uintmax_t size) {
    return path.filename().string() + " is larger than " + MaxFileBytesText + " (" +
           std::to_string(size) + " bytes): Tunerix reads files up to " + MaxFileBytesText;
}

bool AllDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The process id in a temporary file's name, or 0 when the name is none of ours.
long TempFileOwner(std::string_view name) {
    if (name.size() < 2 || name.front() != '.' || !name.ends_with(TempSuffix)) return 0;
    name.remove_suffix(std::strlen(TempSuffix));
    const std::size_t serialDot = name.rfind('.');
    if (serialDot == std::string_view::npos || !AllDigits(name.substr(serialDot + 1))) return 0;
    name = name.substr(0, serialDot);
    const std::size_t pidDot = name.rfind('.');
    if (pidDot == std::string_view::npos || pidDot == 0) return 0;
    const std::string_view pid = name.substr(pidDot + 1);
    if (!AllDigits(pid) || pid.size() > 9) return 0;
    return std::stol(std::string(pid));
}

} // namespace

FileStamp StampOf(const fs::path& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? StampFrom(st) : FileStamp{};
}

bool ChangedSince(const fs::path& path, const FileStamp& read) {
    // What is no regular file holds no changes to lose: the save refuses it by itself.
    const FileStamp now = StampOf(path);
    return now.Exists && now != read && NotARegularFile(path).empty();
}

std::string NotARegularFile(const fs::path& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return {};
    return Refusal(path, st.st_mode);
}

fs::path SaveTargetOf(const fs::path& path) {
    fs::path at = path;
    for (int i = 0; i < MaxLinks; ++i) {
        std::error_code ec;
        if (!fs::is_symlink(at, ec)) return at;
        fs::path next = fs::read_symlink(at, ec);
        if (ec) return at;
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    return at;
}

// Looked at before it is opened: opening a device can act on it (a serial line raises its
// modem lines, a tape rewinds), and a FIFO would wait for a writer.
OpenedFile OpenRegularFile(const fs::path& path) {
    OpenedFile file;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        file.Result = errno == ENOENT ? FileOpen::Missing : FileOpen::Refused;
        if (file.Result == FileOpen::Refused) file.Problem = std::strerror(errno);
        return file;
    }
    file.Result = FileOpen::Refused;
    if (!S_ISREG(st.st_mode)) {
        file.Problem = Refusal(path, st.st_mode);
        return file;
    }
    // Whatever was swapped in meanwhile, O_NONBLOCK keeps the open from waiting.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        file.Problem = std::strerror(errno);
        return file;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        file.Problem = Refusal(path, st.st_mode);
        ::close(fd);
        return file;
    }
    if (static_cast<std::uintmax_t>(st.st_size) > MaxFileBytes) {
        file.Problem = TooLarge(path, static_cast<std::uintmax_t>(st.st_size));
        ::close(fd);
        return file;
    }
    file.Result = FileOpen::Opened;
    file.Fd = fd;
    file.Stamp = StampFrom(st);
    return file;
}

FileOpen ReadRegularFile(const fs::path& path, std::string& bytes, std::string* problem,
                         FileStamp* stamp) {
    bytes.clear();
    OpenedFile file = OpenRegularFile(path);
    if (stamp) *stamp = file.Stamp;
    if (problem) *problem = file.Problem;
    if (file.Result != FileOpen::Opened) return file.Result;
    bytes.reserve(static_cast<std::size_t>(file.Stamp.Size));
    char buffer[64 * 1024];
    int error = 0;
    for (;;) {
        const ssize_t n = ::read(file.Fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        if (n <= 0) break;
        // A file that grows while it is read is read up to the bound.
        bytes.append(buffer, std::min<std::size_t>(static_cast<std::size_t>(n),
                                                   MaxFileBytes - bytes.size()));
        if (bytes.size() >= MaxFileBytes) break;
    }
    ::close(file.Fd);
    if (error == 0) return FileOpen::Opened;
    if (problem) *problem = std::strerror(error);
    bytes.clear(); // half a file is no file to go by
    return FileOpen::Refused;
}

std::string TempFileName(const std::string& name, long pid, unsigned serial) {
    // Appended piece by piece: GCC 12 warns wrongly about "." + a string (-Wrestrict).
    std::string suffix = ".";
    suffix += std::to_string(pid);
    suffix += '.';
    suffix += std::to_string(serial);
    suffix += TempSuffix;
    const std::size_t room = NAME_MAX - 1 - suffix.size();
    std::string tempName = ".";
    tempName.append(name, 0, Utf8CutLength(name, room));
    tempName += suffix;
    return tempName;
}

// Only files of our own pattern whose process has gone: one that runs may be saving now.
int RemoveStaleTempFiles(const fs::path& folder) {
    std::error_code ec;
    int removed = 0;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const long pid = TempFileOwner(it->path().filename().string());
        if (pid <= 0 || pid == ::getpid()) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        std::error_code kindError;
        if (!it->is_regular_file(kindError) || it->is_symlink(kindError)) continue;
        if (fs::remove(it->path(), kindError)) ++removed;
    }
    return removed;
}
