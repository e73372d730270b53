// The activity log as CSV: the line of a row, the daily file every finished row is appended
// to ("activity-2026-12-21.csv" in the data folder, named after the local date of the row's
// start), and the export of chosen rows.
#pragma once

#include "ActivityLog.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

constexpr std::string_view ActivityCsvHeader =
    "Start,End,Duration (s),Frequency (Hz),Name,Modulation,Peak (%),Source";

// Local time with its offset from UTC, to the second: "2026-12-21T09:30:05+01:00".
std::string IsoLocalTime(WallClock::time_point t);
std::string_view SourceName(ActivitySource source); // "Search", "Scan"
std::string_view ModeNameOf(int32_t flags);         // "NFM"; "" for none of the six
// One row as a CSV line, with its line end.
std::string ActivityCsvLine(const ActivityRow& row);
// The header and the rows, for an export.
std::string ActivityCsv(const std::vector<ActivityRow>& rows);
// "activity-YYYY-MM-DD.csv" for the local date of t.
std::string ActivityFileName(WallClock::time_point t);

// The daily files, appended to row by row. A row is written whole or not at all: one that
// does not fit (a full disk, a file size limit) is cut off again and waits, with every row
// after it, to be written in order by the next call once there is room.
class ActivityFile {
public:
    // Rows that wait beyond this give up the oldest: a disk full for days costs no more.
    static constexpr size_t DefaultMaxWaitingRows = 100000;
    // What a call that wrote every waiting row caught up with.
    struct CatchUp {
        size_t Written = 0; // rows that had waited
        size_t Lost = 0;    // the oldest, given up for the bound meanwhile
    };

    explicit ActivityFile(std::filesystem::path folder,
                          size_t maxWaitingRows = DefaultMaxWaitingRows)
        : Folder(std::move(folder)), MaxWaiting(std::max<size_t>(1, maxWaitingRows)) {}
    // Writes the rows that wait and then this one to their day's file, made with the header
    // row when new; each line is written in one call and the file closed, so a crash loses
    // no finished row. False with Problem() saying why while rows wait.
    bool Append(const ActivityRow& row);
    // Writes the rows that wait; true when none is left.
    bool Retry();
    size_t Waiting() const { return Queue.size(); }
    // Set by the call that emptied the queue.
    const CatchUp& CaughtUp() const { return LastCatchUp; }
    const std::string& Problem() const { return Why; }
    const std::filesystem::path& Where() const { return Folder; }

private:
    bool Write(const ActivityRow& row);

    std::filesystem::path Folder;
    size_t MaxWaiting;
    struct Queued {
        ActivityRow Row;
        bool Waited = false; // a write of it failed
    };
    std::deque<Queued> Queue;
    CatchUp Behind, LastCatchUp; // Behind: since the queue was last empty
    std::string Why;
};
