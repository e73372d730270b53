/*
 * Turns activity rows into CSV text and appends them to one file per local day, holding them in
 * memory while the disk refuses them. Append queues a row and lets Retry drain the queue from the
 * front, and Write puts one row on disk. A row that fails stays at the front, so later rows wait
 * behind it even when they belong to another day's file.
 */
#include "ActivityFile.h"

#include "CsvFields.h"
#include "FreqFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::tm LocalTime(WallClock::time_point t) {
    const std::time_t seconds = WallClock::to_time_t(t);
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

// write may take only part of the bytes, so the loop drops what was taken and goes on. After false
// some bytes may already be in the file, which is why Write cuts it back.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

} // namespace

std::string IsoLocalTime(WallClock::time_point t) {
    const std::tm local = LocalTime(t);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    const long offset = local.tm_gmtoff / 60; // minutes east of UTC
    // The sign is printed apart from the digits: -210 minutes becomes 210, then 3 and 30, giving
    // "-03:30".
    const long size = offset < 0 ? -offset : offset;
    char zone[32];
    std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", offset < 0 ? '-' : '+', size / 60, size % 60);
    return std::string(text) + zone;
}

std::string_view SourceName(ActivitySource source) {
    return source == ActivitySource::Search ? "Search" : "Scan";
}

std::string_view ModeNameOf(int32_t flags) {
    const size_t m = size_t(flags & ModulationMask);
    return m < ModeNames.size() ? ModeNames[m] : std::string_view();
}

std::string ActivityCsvLine(const ActivityRow& row) {
    // The fields must keep the order of ActivityCsvHeader.
    std::string line = IsoLocalTime(row.Start) + ',' + IsoLocalTime(row.End) + ',';
    line += std::to_string(row.Duration().count()) + ',' + std::to_string(row.FreqHz) + ',';
    line += CsvQuoted(row.Name) + ',' + std::string(ModeNameOf(row.Flags)) + ',';
    line += std::to_string(row.PeakPercent) + ',' + std::string(SourceName(row.Source)) + '\n';
    return line;
}

std::string ActivityCsv(const std::vector<ActivityRow>& rows) {
    std::string text = std::string(ActivityCsvHeader) + '\n';
    for (const ActivityRow& row : rows)
        text += ActivityCsvLine(row);
    return text;
}

std::string ActivityFileName(WallClock::time_point t) {
    const std::tm local = LocalTime(t);
    char name[32];
    std::strftime(name, sizeof name, "activity-%Y-%m-%d.csv", &local);
    return name;
}

bool ActivityFile::Append(const ActivityRow& row) {
    // Room is made before the push, so the queue stays within MaxWaiting. With a bound of 3 and
    // rows 1, 2, 3 waiting, row 4 pushes out row 1.
    if (Queue.size() >= MaxWaiting) {
        Queue.pop_front();
        ++Behind.Lost;
    }
    Queue.push_back({row});
    return Retry();
}

bool ActivityFile::Retry() {
    for (; !Queue.empty(); Queue.pop_front()) {
        if (!Write(Queue.front().Row)) {
            // The rows behind the refused one are marked too: they wait as well, and Written will
            // count them.
            for (Queued& q : Queue)
                q.Waited = true;
            return false;
        }
        Behind.Written += Queue.front().Waited;
    }
    // Reached only with the queue empty, so counts gathered over several failed calls are
    // published together; an Append with no backlog publishes zeros.
    LastCatchUp = Behind;
    Behind = {};
    Why.clear();
    return true;
}

// Whole or absent: a write that stops short is cut back to where the file ended before it.
// A file that ends inside a line (a row cut short that could not be removed, a crash of
// another program) gets its line ended first, so no row is ever glued onto another.
bool ActivityFile::Write(const ActivityRow& row) {
    const std::filesystem::path path = Folder / ActivityFileName(row.Start);
    const int fd = open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        Why = "cannot open " + path.string() + " (" + std::strerror(errno) + ")";
        return false;
    }
    struct stat st {};
    // Preset to a line end, so that an empty file, where nothing is read, gets no extra one.
    char last = '\n';
    if (fstat(fd, &st) != 0 || (st.st_size > 0 && pread(fd, &last, 1, st.st_size - 1) != 1)) {
        Why = "cannot read " + path.string() + " (" + std::strerror(errno) + ")";
        close(fd);
        return false;
    }
    std::string bytes;
    // Goes by size, not by who made the file: a first row cut back to 0 bytes gets its header
    // again on the next try.
    if (st.st_size == 0) bytes = std::string(ActivityCsvHeader) + '\n';
    if (last != '\n') bytes += '\n';
    bytes += ActivityCsvLine(row);
    const bool written = WriteAll(fd, bytes);
    // Kept now, because ftruncate may overwrite errno.
    const int error = errno;
    if (!written && ftruncate(fd, st.st_size) != 0) {
        Why = "cannot write " + path.string() + " (" + std::strerror(error) +
              "), and the part written could not be removed (" + std::strerror(errno) + ")";
        close(fd);
        return false;
    }
    const bool closed = close(fd) == 0;
    if (written && closed) return true;
    Why = "cannot write " + path.string() + " (" + std::strerror(written ? errno : error) + ")";
    // A failed close may have lost part of it: cut back too, so that the retry is the only copy.
    if (written && truncate(path.c_str(), st.st_size) != 0)
        Why += ", and the part written could not be removed (" + std::string(std::strerror(errno)) +
               ")";
    return false;
}
