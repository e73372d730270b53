// The activity log as CSV: the line of a row, the daily file every finished row is appended
// to ("activity-2026-12-21.csv" in the data folder, named after the local date of the row's
// start), and the export of chosen rows.
#pragma once

#include "ActivityLog.h"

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

class ActivityFile {
public:
    explicit ActivityFile(std::filesystem::path folder) : Folder(std::move(folder)) {}
    // Appends the row's line to its day's file, made with the header row when new; the line
    // is written in one call and the file closed, so a crash loses no finished row. False
    // with Problem() saying why.
    bool Append(const ActivityRow& row);
    const std::string& Problem() const { return Why; }
    const std::filesystem::path& Where() const { return Folder; }

private:
    std::filesystem::path Folder;
    std::string Why;
};
