// The log's CSV: the line of a row, the daily files with their header, and their names; rows
// written whole or not at all on a full disk, and caught up with in order once there is room.
#include "ActivityFile.h"
#include "CaseName.h"
#include "ScratchDir.h"

#include "CsvReader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sched.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using std::chrono::hours;
using std::chrono::seconds;

// Local time is the process's: each test sets the zone it expects and puts the old one back.
class Zone {
public:
    explicit Zone(const char* tz) {
        if (const char* old = std::getenv("TZ")) Old = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~Zone() {
        if (Old.empty())
            unsetenv("TZ");
        else
            setenv("TZ", Old.c_str(), 1);
        tzset();
    }

private:
    std::string Old;
};

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

ActivityRow Row(WallClock::time_point start, int seconds_, const char* name) {
    ActivityRow r;
    r.Start = start;
    r.End = start + seconds(seconds_);
    r.Open = false;
    r.FreqHz = 145500000;
    r.Flags = 1;
    r.Name = name;
    r.PeakPercent = 73;
    r.Source = ActivitySource::Scan;
    return r;
}

// 2026-12-21 23:59:30 UTC.
const WallClock::time_point LateEvening = WallClock::from_time_t(1797897570);

// A disk that fills up and gets room again: Fill makes the folder's disk full or the next
// write too large (false, with why, when this machine cannot), Free gives room back.
struct FullDisk {
    const char* Name;
    const char* Error; // what the writer says of it
    std::function<std::string(const fs::path& dir)> Fill;
    std::function<void(const fs::path& dir)> Free;
};

void PrintTo(const FullDisk& disk, std::ostream* out) {
    *out << disk.Name;
}

// Enough of a long file to see what went wrong at its end.
std::string Tail(const std::string& text) {
    return text.substr(text.size() > 300 ? text.size() - 300 : 0);
}

bool WriteText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    return bool(out << text) && bool(out.flush());
}

// A tmpfs of its own over the folder, in a mount namespace of the child's own (a user
// namespace first where the child is not root); a filler file takes part of it.
std::string MountSmallDisk(const fs::path& dir) {
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWNS) != 0) {
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return std::string("no mount namespace: ") + std::strerror(errno);
        WriteText("/proc/self/setgroups", "deny");
        WriteText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
        WriteText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
    }
    // Private first: the mount must not show up outside the child.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tunerix-full", dir.c_str(), "tmpfs", 0, "size=64k") != 0)
        return std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    if (!WriteText(dir / "filler", std::string(16 * 1024, 'f'))) return "no room for the filler";
    return "";
}

const FullDisk FullDisks[] = {
    {"file_size_limit", "File too large",
     [](const fs::path&) {
         // Beyond the limit a write stops short, then fails with EFBIG instead of a signal.
         signal(SIGXFSZ, SIG_IGN);
         rlimit limit{};
         getrlimit(RLIMIT_FSIZE, &limit);
         limit.rlim_cur = 3000;
         return setrlimit(RLIMIT_FSIZE, &limit) == 0
                    ? std::string()
                    : std::string("setrlimit: ") + std::strerror(errno);
     },
     [](const fs::path&) {
         rlimit limit{};
         getrlimit(RLIMIT_FSIZE, &limit);
         limit.rlim_cur = limit.rlim_max;
         setrlimit(RLIMIT_FSIZE, &limit);
     }},
    {"full_tmpfs", "No space left on device", MountSmallDisk,
     [](const fs::path& dir) { fs::remove(dir / "filler"); }},
};

// Runs body in a child process (its limits and mounts die with it); what it returns: "" for
// success, "skip: why", or what went wrong.
std::string InChild(const std::function<std::string()>& body) {
    int out[2];
    if (pipe(out) != 0) return "no pipe";
    const pid_t child = fork();
    if (child < 0) return "no fork";
    if (child == 0) {
        close(out[0]);
        const std::string result = body();
        [[maybe_unused]] const ssize_t n = write(out[1], result.data(), result.size());
        _exit(0);
    }
    close(out[1]);
    std::string result;
    char bytes[4096];
    for (ssize_t n; (n = read(out[0], bytes, sizeof bytes)) > 0;)
        result.append(bytes, size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child died: " + result;
    return result;
}

TEST(ActivityCsv, TimesCarryTheirZoneAndNamesAreQuoted) {
    struct Case {
        const char* Tz;
        const char* Start;
    } cases[] = {{"UTC0", "2026-12-21T23:59:30+00:00"},
                 {"XYZ-1", "2026-12-22T00:59:30+01:00"},
                 {"ABC+3:30", "2026-12-21T20:29:30-03:30"}};
    for (const Case& c : cases) {
        Zone zone(c.Tz);
        SCOPED_TRACE(c.Tz);
        EXPECT_EQ(IsoLocalTime(LateEvening), c.Start);
    }
    Zone utc("UTC0");
    EXPECT_EQ(ActivityCsvLine(Row(LateEvening, 75, "Tower, \"north\"")),
              "2026-12-21T23:59:30+00:00,2026-12-22T00:00:45+00:00,75,145500000,"
              "\"Tower, \"\"north\"\"\",NFM,73,Scan\n");
    // What a CSV reader makes of the export: the header's columns, the name whole again.
    const auto rows = ReadCsv(ActivityCsv({Row(LateEvening, 5, "a,b")}));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Fields.size(), 8u);
    ASSERT_EQ(rows[1].Fields.size(), 8u);
    EXPECT_EQ(rows[1].Fields[4], "a,b");
}

TEST(ActivityFile, EachDayGetsItsFileWithOneHeaderAndRowsAreAppended) {
    Zone utc("UTC0");
    const ScratchDir scratch("activity-days");
    ASSERT_TRUE(scratch.Made());
    const fs::path& dir = scratch.Path;
    ActivityFile file(dir);
    ASSERT_TRUE(file.Append(Row(LateEvening, 10, "first")));
    ASSERT_TRUE(file.Append(Row(LateEvening + seconds(20), 60, "second"))); // ends after midnight
    ASSERT_TRUE(file.Append(Row(LateEvening + seconds(31), 5, "next day")));

    const std::string day1 = ReadAll(dir / "activity-2026-12-21.csv");
    const std::string day2 = ReadAll(dir / "activity-2026-12-22.csv");
    const std::string header = std::string(ActivityCsvHeader) + "\n";
    EXPECT_EQ(day1, header + ActivityCsvLine(Row(LateEvening, 10, "first")) +
                        ActivityCsvLine(Row(LateEvening + seconds(20), 60, "second")));
    EXPECT_EQ(day2, header + ActivityCsvLine(Row(LateEvening + seconds(31), 5, "next day")));
}

// A program killed between rows: every row it finished is in the file, whole.
TEST(ActivityFile, AKilledWriterLosesNoFinishedRow) {
    const ScratchDir scratch("activity-killed");
    ASSERT_TRUE(scratch.Made());
    const fs::path& dir = scratch.Path;
    constexpr int Rows = 50;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ActivityFile file(dir);
        for (int i = 0; i < Rows; ++i)
            if (!file.Append(Row(LateEvening - seconds(100 - i), i, "row"))) _exit(1);
        raise(SIGKILL); // no exit, no flush: only what each Append made sure of
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::string text = ReadAll(dir / ActivityFileName(LateEvening - seconds(100)));
    std::string want = std::string(ActivityCsvHeader) + "\n";
    for (int i = 0; i < Rows; ++i)
        want += ActivityCsvLine(Row(LateEvening - seconds(100 - i), i, "row"));
    EXPECT_EQ(text, want);
}

class ActivityFileOnAFullDisk : public ::testing::TestWithParam<FullDisk> {};

// Rows until one does not fit; two more while the disk stays full; then room again: the file
// never holds part of a row, and once there is room every row that waited is written whole,
// in order, by a retry or by the next row.
TEST_P(ActivityFileOnAFullDisk, RowsAreWholeOrAbsentAndWaitingOnesAreCaughtUpInOrder) {
    Zone utc("UTC0");
    const FullDisk& disk = GetParam();
    const fs::path dir = fs::path(testing::TempDir()) / ("activity-full-" + std::string(disk.Name));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string result = InChild([&]() -> std::string {
        if (std::string why = disk.Fill(dir); !why.empty()) return "skip: " + why;
        const auto row = [](int i) { return Row(LateEvening - hours(1) + seconds(i), i, "row"); };
        const fs::path day = dir / ActivityFileName(row(0).Start);
        const auto whole = [&](int rows) {
            std::string text = std::string(ActivityCsvHeader) + "\n";
            for (int i = 0; i < rows; ++i)
                text += ActivityCsvLine(row(i));
            return text;
        };
        ActivityFile file(dir);
        int fitted = 0;
        while (fitted < 10000 && file.Append(row(fitted)))
            ++fitted;
        if (fitted == 10000) return "the disk never filled";
        if (file.Problem().find(disk.Error) == std::string::npos) return "told " + file.Problem();
        for (int i = fitted + 1; i <= fitted + 2; ++i)
            if (file.Append(row(i))) return "a row was written on the full disk";
        if (file.Waiting() != 3) return "waiting " + std::to_string(file.Waiting());
        if (ReadAll(day) != whole(fitted))
            return "while full the file ends:\n" + Tail(ReadAll(day));

        disk.Free(dir);
        if (disk.Name == std::string("file_size_limit")) {
            if (!file.Retry()) return "the retry failed: " + file.Problem();
        } else if (!file.Append(row(fitted + 3))) {
            return "the next row failed: " + file.Problem();
        }
        const int rows = fitted + (disk.Name == std::string("file_size_limit") ? 3 : 4);
        if (file.Waiting() != 0 || file.CaughtUp().Written != 3 || file.CaughtUp().Lost != 0)
            return "caught up " + std::to_string(file.CaughtUp().Written);
        if (!file.Problem().empty()) return "still told " + file.Problem();
        if (ReadAll(day) != whole(rows))
            return "after the catch-up the file ends:\n" + Tail(ReadAll(day));
        return "";
    });
    if (result.starts_with("skip: ")) GTEST_SKIP() << result;
    EXPECT_EQ(result, "");
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Disks, ActivityFileOnAFullDisk, ::testing::ValuesIn(FullDisks),
                         NamedBy<&FullDisk::Name>{});

// Rows that cannot be written wait up to the bound, the oldest given up first and counted.
TEST(ActivityFile, WaitingRowsAreBoundedAndTheLostOnesCounted) {
    Zone utc("UTC0");
    const fs::path dir = fs::path(testing::TempDir()) / "activity-later";
    fs::remove_all(dir);
    ActivityFile file(dir, 2);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(file.Append(Row(LateEvening - seconds(100 - i), i, "row")));
    EXPECT_EQ(file.Waiting(), 2u);
    fs::create_directories(dir);
    ASSERT_TRUE(file.Retry()) << file.Problem();
    EXPECT_EQ(file.CaughtUp().Written, 2u);
    EXPECT_EQ(file.CaughtUp().Lost, 3u);
    EXPECT_EQ(ReadAll(dir / ActivityFileName(LateEvening)),
              std::string(ActivityCsvHeader) + "\n" +
                  ActivityCsvLine(Row(LateEvening - seconds(97), 3, "row")) +
                  ActivityCsvLine(Row(LateEvening - seconds(96), 4, "row")));
    ASSERT_TRUE(file.Append(Row(LateEvening, 5, "row")));
    EXPECT_EQ(file.CaughtUp().Written, 0u) << "a row written at once caught nothing up";
    fs::remove_all(dir);
}

// A day file that ends inside a line, as another program's crash may leave it: the next row
// starts a line of its own instead of being glued onto the broken one.
TEST(ActivityFile, ARowIsNeverGluedOntoALineCutShort) {
    Zone utc("UTC0");
    const fs::path dir = fs::path(testing::TempDir()) / "activity-cut";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path day = dir / ActivityFileName(LateEvening);
    const std::string before = std::string(ActivityCsvHeader) + "\n2026-12-21T23:00:00+00:00,20";
    ASSERT_TRUE(WriteText(day, before));
    ActivityFile file(dir);
    ASSERT_TRUE(file.Append(Row(LateEvening, 5, "row")));
    EXPECT_EQ(ReadAll(day), before + "\n" + ActivityCsvLine(Row(LateEvening, 5, "row")));
    fs::remove_all(dir);
}

TEST(ActivityFile, AFolderThatIsNotThereIsTold) {
    const ScratchDir scratch("activity-missing");
    ASSERT_TRUE(scratch.Made());
    ActivityFile file(scratch / "no-such-folder" / "below");
    EXPECT_FALSE(file.Append(Row(LateEvening, 1, "x")));
    EXPECT_NE(file.Problem().find("no-such-folder"), std::string::npos) << file.Problem();
    EXPECT_NE(file.Problem().find("No such file"), std::string::npos) << file.Problem();
}

} // namespace
