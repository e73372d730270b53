// The Search page: the signal display over a range, the sweep's buttons, the range boxes,
// the decay and hunt bars and its own modulation, step and switches. Holds the Search
// settings (SearchFreq, SearchStep, SearchFlags), the range, the display's cells and the
// folder the hunt logs stations into. The sweep itself runs in the receiver engine; each of
// its samples is plotted and hunted here.
#pragma once

#include "ControlSet.h"
#include "FreqEntry.h"
#include "FrequencyDatabase.h"
#include "PageHost.h"
#include "ReceiverClient.h"
#include "SignalRun.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <vector>

class IniFile;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QMenu;
class QScrollBar;
class QSpinBox;
class QSplitter;
class QVBoxLayout;
class FrequencyAxis;
class LevelScale;
class PaintBox;
class Waterfall;

class SearchPage : public QWidget, public ReceiverClient {
    Q_OBJECT
public:
    SearchPage(PageHost& host, FrequencyDatabase& database, QWidget* parent);

    // The readout's text for the mouse's column, empty while the mouse is not over the display.
    QString ReadoutText() const;
    // Shows the waterfall at height pixels, or hides it (0).
    void ShowWaterfall(int height);
    int WaterfallHeight() const;

    // Start-up: the receiver's state, then the settings file.
    void Start(const ReceiverState& state, const ReceiverLimits& limits, const IniFile& ini);
    // ReceiverClient. Enter: the receiver gets the Search settings back; Replaced: the
    // search stops; Shown: a search still switched on that does not run (it ran when the
    // program closed, or when the receiver was disconnected) starts; a sample is a sweep step,
    // plotted at the frequency it was read on, shown and hunted; Tick: fading and painting.
    Origin Tag() const override { return Origin::Search; }
    void Enter() override;
    void Replaced() override;
    void Shown() override;
    QString Doing() const override;
    ActivityPlan PlanNow() const override;
    void TakeState(const ReceiverState& state) override;
    void TakeSample(const Sample& sample) override;
    void Tick() override;
    void ReadSettings(const IniFile& ini, const ReceiverState& state,
                      const ReceiverLimits& limits) override {
        Start(state, limits, ini);
    }
    void WriteSettings(IniFile& ini) const override;
    // What the engine should sweep now; false when the search is stopped.
    bool Plan(SweepPlan& plan) const;
    // The search's range, step and flags as they stand.
    struct SearchSettings {
        int32_t MinHz = 0, MaxHz = 0, StepHz = 0, Flags = 0;
    };
    SearchSettings Settings() const { return {SearchMin, SearchMax, SearchStep, SearchFlags}; }
    // The switches greyed, with a hint, for a receiver that has none.
    void SetSwitchesAvailable(bool available);
    // The lockouts changed: the display shows them anew.
    void ShowLockouts();
    // Searches a range with a step and flags (an entry's or a receiver range's), making this
    // page current behind whatever is shown. Once the step is applied, the edges go onto its
    // grid again: the given edges (an entry's), or with fromAligned the edges as first
    // aligned to the step in force (a receiver range's).
    void SearchRange(int32_t fromHz, int32_t toHz, int32_t stepHz, int32_t flags,
                     bool fromAligned = false);

    // A range must be wider than this many steps.
    static constexpr int32_t SearchRangeMinSteps = 4;
    // Aligns the range to the search's step and clamps it to the receiver; false (nothing
    // changed) when it is not a range of more than four steps.
    bool SetSearchRange(int32_t fromHz, int32_t toHz);
    void RealignRange() { SetSearchRange(SearchMin, SearchMax); }
    // The sweep runs upwards.
    bool SweepsUp() const;
    // The menu that locks out lowHz..highHz (or unlocks what covers it); the caller shows it.
    QMenu* LockoutMenu(int32_t lowHz, int32_t highHz);

    // The Start/Stop button pressed.
    void ClickStart();
    // Hold on hit switched.
    void ClickHold();

signals:
    // A step the user chose on this page has been applied (the range follows it).
    void StepApplied();
    // The Tune button: the search's settings for the Tune page.
    void TuneHere(int32_t freqHz, int32_t stepHz, int32_t flags);
    // A click on the display that tunes: the Tune page tunes to the frequency under it.
    void TuneRequested(int32_t freqHz, int32_t stepHz, int32_t flags);
    // The Lockouts button: the list of lockouts, to unlock from.
    void LockoutsWanted();

protected:
    void showEvent(QShowEvent* event) override;

private:
    friend struct SearchPageProbe; // the tests' view of the cells and the sweep
    // A peak of the latest levels, marked on the display with its frequency.
    struct Peak {
        int32_t Cell = 0;
        int32_t FreqHz = 0;
        int32_t Percent = 0;
    };
    std::vector<Peak> Peaks;
    // The strongest peaks: at most MaxPeaks, each standing clearly above the typical level
    // and apart from the others.
    std::vector<Peak> FindPeaks() const;
    // What the display shows under column x: the frequency there on the search's grid, and
    // the level its bar shows (-1: nothing measured there yet).
    struct Readout {
        int32_t FreqHz = 0;
        int32_t Percent = -1;
    };
    Readout ReadoutAt(int x) const;
    void FadeSearchCells();
    void PaintSearchDisplay();
    void DrawSearchCursor(int32_t cell);
    // A range computed in 64 bits, clamped to the receiver's limits, then SetSearchRange.
    bool SetSearchRange64(int64_t fromHz, int64_t toHz);
    // The range boxes' texts applied (a bare number is MHz) unless they hold the range in
    // force already; true when they do now. A text that cannot be read or lies outside the
    // receiver marks its box and is said on the status bar; so is a pair that is no range,
    // unless quietPair (the user has gone on to the other box to finish the range).
    bool SetSearchRangeFromInputs(bool quietPair = false);
    // A range box (left) was left, or Enter pressed in it.
    void RangeInputDone(QLineEdit* left);
    void ClearSearch();
    // The cell 0..999 that frequency falls into on the current range.
    int32_t SearchCellOf(int64_t freqHz) const;
    void UpdateSliderLabels();

    void SearchDecayRateChange();
    void HuntThresholdChange();
    void SearchDisplayPaint() { PaintSearchDisplay(); }
    // A plain left click or the middle button tunes there, Ctrl+left click zooms in round it,
    // the right button re-centres the range on it.
    void SearchDisplayMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x);
    // With Shift held: the right button offers to lock out the frequency under it, the left
    // one marks a range to lock out as it is dragged.
    void SearchDisplayMarkDown(Qt::MouseButton button, int x);
    void SearchDisplayMouseUp(Qt::MouseButton button, int x);
    void SearchDownClick();
    void SearchUpClick();
    void SearchStartClick();
    void StartSearch();
    void SearchTuneClick();
    void Button1Click() { ClearSearch(); }
    void Button2Click();
    void Button3Click();

    // The controls; each has an accessible name, which tests find it by.
    ControlSet* Set = nullptr;
    QComboBox* ModeInput2 = nullptr;
    QComboBox* StepInput2 = nullptr;
    QCheckBox* CheckAttn2 = nullptr;
    QCheckBox* CheckAuto2 = nullptr;
    QCheckBox* CheckMute2 = nullptr;
    QCheckBox* CheckSquelch2 = nullptr;
    QLineEdit* MinFreqInput = nullptr;
    QLineEdit* MaxFreqInput = nullptr;
    QPushButton* SearchStart = nullptr;
    QScrollBar* SearchDecayRate = nullptr;
    QScrollBar* HuntThreshold = nullptr;
    QLabel* DecayRateDisplay = nullptr;
    QLabel* HuntThresholdDisplay = nullptr;
    PaintBox* SearchDisplay = nullptr;
    FrequencyAxis* Axis = nullptr;
    LevelScale* Scale = nullptr;
    QLabel* AxisUnit = nullptr;
    Waterfall* Fall = nullptr;
    QSplitter* DisplaySplit = nullptr;
    QCheckBox* PeakHoldBox = nullptr;
    QCheckBox* WaterfallBox = nullptr;
    QCheckBox* HoldOnHitBox = nullptr;
    QSpinBox* ResumeInput2 = nullptr; // seconds the hold lasts after the hit is gone
    QPushButton* LockoutsButton = nullptr;
    QPushButton* SearchDown = nullptr;
    QPushButton* SearchTune = nullptr;
    QPushButton* SearchUp = nullptr;
    QPushButton* Button1 = nullptr; // "Clear"
    QPushButton* Button2 = nullptr; // "Zoom +"
    QPushButton* Button3 = nullptr; // "Zoom -"

    int32_t SearchFreq = 0, SearchStep = 0, SearchFlags = 0;
    int32_t SearchMin = 0, SearchMax = 0;
    int32_t SearchEnabled = 0;
    int32_t DecayRate = 0;
    int32_t HuntLevel = 0;
    const char* SearchDirection = nullptr;
    std::vector<int32_t> SearchLevels;
    int32_t SearchCursor = -1;
    int SweepPass = 0; // counts the passes over the range: each one's hits are one undo step
    // Per cell: the frequency whose sample wrote it, the strongest level + 1 since the range
    // was set (the peak-hold trace) and the level + 1 of the sweep under way (the waterfall's
    // next row).
    std::vector<int32_t> CellFreqs, HeldLevels, SweepRow;

    void BuildPanel();
    void OrderTabs();
    void BuildDisplays(QVBoxLayout* column);
    // The cell whose level a column covering cells lo..hi shows: the freshest, then strongest.
    int32_t PickCell(int lo, int hi) const;
    // The frequency under column x on the search's grid, inside the receiver's limits.
    int32_t FreqAt(int x) const;
    void DrawOverlay(QPainter& painter);
    // The locked-out stretches hatched, and the range being marked.
    void DrawLockouts(QPainter& painter);
    int ColumnOf(int64_t freqHz) const;
    // The sample at cell a, read at when, went back past where the last one was: a sweep is
    // complete, and took the time since the one before.
    void NoteSweepProgress(int32_t cell, std::chrono::steady_clock::time_point when);
    void BuildButtons(QGridLayout* grid, QWidget* panel);
    void ReadSettings(const IniFile& ini);
    void SetRunning(bool on);
    // The step just measured (level + 1 = v; loggable: not locked out) joins the station
    // under way, which is logged at its strongest step so far into the hunt folder of the
    // range and modulation searched, made on the first hit (and again once that one has
    // left the tree).
    void HuntStation(int32_t v, const ReceiverState& at, bool loggable);
    SignalRun Station; // the neighbouring steps at the hunt threshold in this pass
    int32_t Percent(int32_t v) const;

    PageHost& Host;
    FrequencyDatabase& Db;
    ReceiverLimits Limits;
    std::vector<int> BarTops; // per column of the display, kept between repaints
    std::vector<QRgb> BarColours;
    int32_t LastCell = -1; // the cell of the latest sample of this sweep
    std::chrono::steady_clock::time_point PassStarted; // when this sweep's first sample was read
    int MouseX = -1;           // the mouse's column over the display, -1 when it is elsewhere
    int PendingWaterfall = -1; // a height to give the waterfall once the page is laid out
    int OpenWaterfall = 0;     // the height the waterfall box opens it at
    int MarkFrom = -1;         // the column a Shift+drag began at, -1 when none runs
    QMenu* LockMenu = nullptr;
};
