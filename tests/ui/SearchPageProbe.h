// The tests' view of the Search page: its controls found by their accessible names, and the
// state no control shows exactly (the display's cells, the sweep's place and direction), read
// and set as the page holds it. The hunt's folder is the database's (HuntFolder).
#pragma once

#include "Controls.h"
#include "SearchDisplay.h"
#include "SearchPage.h"
#include "SpectrumScale.h"
#include "Waterfall.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>

// Gives tests direct access to one live page through references to its state, so reading a member
// shows the page's current value and assigning one changes the page at once. Controls are looked
// up by accessible name on each call, and the drawing steps are passed straight to the page.
// Nothing is copied or owned here, so the page must outlive the probe.
struct SearchPageProbe {
    explicit SearchPageProbe(SearchPage& page)
        : Page(page), SearchFreq(page.SearchFreq), SearchStep(page.SearchStep),
          SearchFlags(page.SearchFlags), SearchMin(page.SearchMin), SearchMax(page.SearchMax),
          SearchEnabled(page.SearchEnabled), DecayRate(page.DecayRate), HuntLevel(page.HuntLevel),
          SearchDirection(page.SearchDirection), SearchLevels(page.SearchLevels),
          SearchCursor(page.SearchCursor), CellFreqs(page.CellFreqs), HeldLevels(page.HeldLevels),
          SweepRow(page.SweepRow), Peaks(page.Peaks) {}

    SearchPage& Page;
    int32_t &SearchFreq, &SearchStep, &SearchFlags;
    int32_t &SearchMin, &SearchMax;
    // Tests expect 1 while the sweep is switched on and 0 while it is off.
    int32_t& SearchEnabled;
    int32_t &DecayRate, &HuntLevel;
    // A reference to the page's pointer: assigning it repoints the page and copies no text, so the
    // string must stay alive.
    const char*& SearchDirection;
    // Each cell packs the level in its low byte and the brightness in the next: level 31 freshly
    // written is 31 | 0xFF00. Fading leaves the level, so a black cell can still hold 33.
    std::vector<int32_t>& SearchLevels;
    int32_t& SearchCursor;
    // CellFreqs keeps the frequency a cell's sample was read on: on 145.0 to 145.1 MHz, cell 625
    // holds 145062500.
    std::vector<int32_t>&CellFreqs, &HeldLevels, &SweepRow;
    std::vector<SearchPage::Peak>& Peaks;

    // The controls, by name.
    template <class T> T* Named(const char* name) const { return Control<T>(&Page, name); }
    // The button's text switches between "Start" and "Stop", so only the accessible name finds it
    // in both states.
    QPushButton* SearchStart() const { return Named<QPushButton>("Start/Stop"); }
    QPushButton* SearchTune() const { return Named<QPushButton>("Tune"); }
    // A click also starts a stopped sweep, besides setting its direction.
    QPushButton* SearchUp() const { return Named<QPushButton>("Search up"); }
    QPushButton* SearchDown() const { return Named<QPushButton>("Search down"); }
    QPushButton* ClearButton() const { return Named<QPushButton>("Clear"); }
    QPushButton* ZoomIn() const { return Named<QPushButton>("Zoom +"); }
    QPushButton* ZoomOut() const { return Named<QPushButton>("Zoom -"); }
    QPushButton* LockoutsButton() const { return Named<QPushButton>("Lockouts"); }
    QLineEdit* MinFreqInput() const { return Named<QLineEdit>("From"); }
    QLineEdit* MaxFreqInput() const { return Named<QLineEdit>("To"); }
    // At 0 the cells never fade.
    QScrollBar* SearchDecayRate() const { return Named<QScrollBar>("Decay rate"); }
    // The maximum means "Don't Hunt": strong stations are still plotted but not logged.
    QScrollBar* HuntThreshold() const { return Named<QScrollBar>("Hunt threshold"); }
    QLabel* DecayRateDisplay() const { return Named<QLabel>("Decay rate value"); }
    QLabel* HuntThresholdDisplay() const { return Named<QLabel>("Hunt threshold value"); }
    QCheckBox* PeakHoldBox() const { return Named<QCheckBox>("Peak hold"); }
    QCheckBox* WaterfallBox() const { return Named<QCheckBox>("Waterfall"); }
    QCheckBox* HoldOnHitBox() const { return Named<QCheckBox>("Hold on hit"); }
    QSpinBox* ResumeInput2() const { return Named<QSpinBox>("Resume after"); }
    PaintBox* SearchDisplay() const { return Named<PaintBox>("Signal strength"); }
    FrequencyAxis* Axis() const { return Named<FrequencyAxis>("Frequency axis"); }
    QLabel* AxisUnit() const { return Named<QLabel>("Frequency unit"); }
    Waterfall* Fall() const { return Named<Waterfall>("Waterfall display"); }
    QComboBox* StepInput2() const { return Named<QComboBox>("Step"); }
    QComboBox* ModeInput2() const { return Named<QComboBox>("Modulation"); }
    QCheckBox* CheckAttn2() const { return Named<QCheckBox>("Attenuator"); }
    QCheckBox* CheckAuto2() const { return Named<QCheckBox>("Auto Mode"); }
    QCheckBox* CheckMute2() const { return Named<QCheckBox>("Mute"); }
    QCheckBox* CheckSquelch2() const { return Named<QCheckBox>("Squelch"); }

    // The sweep's steps that no control does alone.
    void PaintSearchDisplay() { Page.PaintSearchDisplay(); }
    // Drawing twice at the same cell removes the cursor, so a call right after a repaint erases
    // the one just painted there.
    void DrawSearchCursor(int32_t cell) { Page.DrawSearchCursor(cell); }
    int32_t SearchCellOf(int64_t freqHz) const { return Page.SearchCellOf(freqHz); }
};

// The pointer is dereferenced unchecked, so it must not be null.
inline SearchPageProbe Probe(SearchPage* page) {
    return SearchPageProbe(*page);
}
