// The Activity page: one row per signal the search or the scan heard at or above the log's
// own threshold, newest first, with a filter by text and by source; a double-click tunes to
// it, Export writes rows as CSV. Every finished row is also appended to the day's file in the
// data folder.
#pragma once

#include "ActivityFile.h"
#include "ActivityLog.h"
#include "FrequencyDatabase.h"
#include "PageHost.h"

#include <QString>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class IniFile;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

class ActivityPage : public QWidget {
    Q_OBJECT
public:
    enum Column {
        StartColumn,
        DurationColumn,
        FreqColumn,
        NameColumn,
        ModeColumn,
        PeakColumn,
        SourceColumn,
        Columns
    };

    ActivityPage(PageHost& host, FrequencyDatabase& database, QWidget* parent);

    // The time rows are stamped with (tests: a fake clock).
    void SetClock(std::function<WallClock::time_point()> clock) { Clock = std::move(clock); }
    // The box that tells of a failed export (tests: a recorder).
    void SetExportProblemBox(std::function<void(const QString& text)> show) {
        ShowExportProblem = std::move(show);
    }
    // Where the daily files go.
    void SetFolder(const std::filesystem::path& folder) { Daily = ActivityFile(folder); }
    void ReadSettings(const IniFile& ini, int32_t maxLevel);
    // The receiver's highest level, once it was read (0: not known).
    void SetMaxLevel(int32_t maxLevel);
    void WriteSettings(IniFile& ini) const;

    void TakeSearchSample(const Sample& sample, int32_t stepHz, bool up);
    void TakeScanSample(const Sample& sample);
    // The search or the scan stopped: its rows end now.
    void EndAll(ActivitySource source);

    // Every row kept, oldest first; the list shows them the other way round.
    const std::vector<ActivityRow>& Rows() const { return Kept; }
    // The row a line of the list shows.
    const ActivityRow* RowOf(const QTreeWidgetItem* item) const;
    // The selected rows, or all of them when none is selected, as CSV into path.
    bool ExportTo(const QString& path);
    // GUI thread: writes the rows that wait for room in the daily file; a timer calls it
    // every DailyRetryMs while some do.
    void RetryDaily();
    static constexpr int DailyRetryMs = 10000;

signals:
    void TuneRequested(int32_t freqHz, int32_t stepHz, int32_t flags);

private:
    // The controls; each has an accessible name (its caption), which tests find it by.
    QLineEdit* FilterInput = nullptr;
    QComboBox* SourceInput = nullptr; // "All", "Search", "Scan"
    QSpinBox* ThresholdInput = nullptr;
    QSpinBox* HoldInput = nullptr;
    QPushButton* ExportButton = nullptr;
    QTreeWidget* ActivityList = nullptr;

    // The time rows are stamped with (tests: a fake clock).
    std::function<WallClock::time_point()> Clock = [] { return WallClock::now(); };
    // The file an export goes to; empty: cancelled. The message box for a failed export.
    std::function<QString()> AskExportPath;
    std::function<void(const QString& text)> ShowExportProblem;

    void ExportClick();
    void ApplyFilter();
    void BuildControls();
    void AddRow(const ActivityRow& row);
    void UpdateRow(const ActivityRow& row);
    void FinishRow(const ActivityRow& row);
    void DailyWritten(bool written);
    void ShowRow(QTreeWidgetItem* item, const ActivityRow& row);
    bool Passes(const ActivityRow& row) const;
    int32_t Percent(int32_t level) const;
    // The name of the database's single frequency at freqHz, else of the scan list's channel
    // there, if there is one.
    std::string NameAt(int32_t freqHz) const;
    void RulesChanged();
    void ItemDoubleClicked(QTreeWidgetItem* item);

    PageHost& Host;
    FrequencyDatabase& Db;
    ActivityTracker Tracker;
    ActivityFile Daily{std::filesystem::path()};
    std::vector<ActivityRow> Kept;
    std::map<uint64_t, QTreeWidgetItem*> Items; // by row id
    int32_t LevelsPlusOne = 64;                 // the AR8000's 0..63 until the receiver says
    bool DailyFailed = false;                   // told once, until a row is written again
    QTimer* DailyRetry = nullptr;
};
