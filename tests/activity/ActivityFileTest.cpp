// The log's CSV: the line of a row, the daily files with their header, and their names.
#include "ActivityFile.h"
#include "ScratchDir.h"

#include "CsvReader.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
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

TEST(ActivityFile, AFolderThatIsNotThereIsTold) {
    const ScratchDir scratch("activity-missing");
    ASSERT_TRUE(scratch.Made());
    ActivityFile file(scratch / "no-such-folder" / "below");
    EXPECT_FALSE(file.Append(Row(LateEvening, 1, "x")));
    EXPECT_NE(file.Problem().find("no-such-folder"), std::string::npos) << file.Problem();
    EXPECT_NE(file.Problem().find("No such file"), std::string::npos) << file.Problem();
}

} // namespace
