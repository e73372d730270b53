// The Search page: the signal display over a range, the sweep's buttons, the range boxes,
// the decay and hunt bars and its own modulation, step and switches. Holds the Search
// settings (SearchFreq, SearchStep, SearchFlags), the range, the display's cells and the
// folder the hunt logs stations into. The sweep itself runs in the receiver engine; each of
// its samples is plotted and hunted here.
#pragma once

#include "ControlSet.h"
#include "FreqEntry.h"
#include "PageHost.h"

#include <QWidget>

#include <cstdint>
#include <vector>

class IniFile;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QVBoxLayout;
class PaintBox;

class SearchPage : public QWidget {
    Q_OBJECT
public:
    SearchPage(PageHost& host, SharedEntries& entries, QWidget* parent);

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
    WinEntry* SearchFolder = nullptr;

    // Start-up: the receiver's state, then the settings file.
    void Start(const ReceiverState& state, const ReceiverLimits& limits, const IniFile& ini);
    void WriteSettings(IniFile& ini) const;
    // The page became current: the receiver gets the Search settings back.
    void Enter();
    // What the engine should sweep now; false when the search is stopped.
    bool Plan(SweepPlan& plan) const;
    void TakeState(const ReceiverState& state);
    // A sweep step: plotted, shown and hunted.
    void TakeSample(const Sample& sample);
    // Searches a range with a step and flags (an entry's or a receiver range's), making this
    // page current behind whatever is shown. Once the step is applied, the edges go onto its
    // grid again: the given edges (an entry's), or with fromAligned the edges as first
    // aligned to the step in force (a receiver range's).
    void SearchRange(int32_t fromHz, int32_t toHz, int32_t stepHz, int32_t flags,
                     bool fromAligned = false);
    // An entry left the tree (cut or destroyed): when it was the hunt's folder, the next hit
    // makes a new one.
    void ForgetFolder(const FreqEntry* entry);

    void FadeSearchCells();
    void PaintSearchDisplay();
    void DrawSearchCursor(int32_t cell);
    // Aligns the range to SearchStep and clamps it to the receiver; false (nothing changed)
    // when it is not a range of more than four steps.
    bool SetSearchRange(int32_t fromHz, int32_t toHz);
    // A range computed in 64 bits, clamped to the receiver's limits, then SetSearchRange.
    bool SetSearchRange64(int64_t fromHz, int64_t toHz);
    void SetSearchRangeFromInputs();
    void RealignRange() { SetSearchRange(SearchMin, SearchMax); }
    void ClearSearch();
    // The cell 0..999 that frequency falls into on the current range.
    int32_t SearchCellOf(int64_t freqHz) const;
    void UpdateSliderLabels();

    void SearchDecayRateChange();
    void HuntThresholdChange();
    void SearchDisplayPaint() { PaintSearchDisplay(); }
    void SearchDisplayMouseDown(Qt::MouseButton button, int x);
    void SearchDownClick();
    void SearchUpClick();
    void SearchStartClick();
    void SearchTuneClick();
    void MinFreqInputKeyPress() { SetSearchRangeFromInputs(); }
    void MaxFreqInputKeyPress() { SetSearchRangeFromInputs(); }
    void Button1Click() { ClearSearch(); }
    void Button2Click();
    void Button3Click();

signals:
    // The Tune button: the search's settings for the Tune page.
    void TuneHere(int32_t freqHz, int32_t stepHz, int32_t flags);
    // The middle button on the display: the Tune page tunes to the frequency under it.
    void TuneRequested(int32_t freqHz, int32_t stepHz, int32_t flags);

private:
    void BuildPanel();
    void BuildButtons(QGridLayout* grid, QWidget* panel);
    void ReadSettings(const IniFile& ini);
    void SetRunning(bool on);
    // Logs the station just measured (level + 1 = v) into SearchFolder, made on the first hit.
    void HuntStation(int32_t v);
    int32_t Percent(int32_t v) const;

    PageHost& Host;
    SharedEntries& Entries;
    ReceiverLimits Limits;
    // Forgets SearchFolder when that entry is destroyed, however it left the tree.
    EntryDestroyHook DestroyWatch{[this](const FreqEntry* gone) { ForgetFolder(gone); }};
};
