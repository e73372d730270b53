// The Search page's sweep: the one timer's tick, the search step with its hunting, the range
// rules, and the signal display with its cursor, mouse and zoom.
#include "Unit1.h"

#include "FreqText.h"
#include "SearchDisplay.h"
#include "Settings.h"
#include "WinEntry.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int32_t DisplayPeriodMs = 500;   // fading, repainting and the gauge, this often
constexpr int32_t SearchRangeMinSteps = 4; // a range must be wider than this many steps
constexpr int32_t LevelMask = 0xFF;        // a cell: level + 1 in bits 0-7,
constexpr int BrightnessShift = 8;         // brightness in bits 8-15
constexpr int32_t FullBrightness = 0xFF;
constexpr const char* HuntFolderName = "Search";
constexpr int DisplayMinHeight = 80;

int32_t Brightness(int32_t cell) {
    return (cell >> BrightnessShift) & FullBrightness;
}

// The names are read for modes 0 to 5 only; a higher number in the flags gives an empty text
// instead of a read past them.
const char* ModulationOf(int32_t flags) {
    const int m = flags & ModulationMask;
    return m < 6 ? ModulationName[m] : "";
}

} // namespace

// Needs SearchSheet and SearchTimer to exist already. The stretch of 1 gives the display the
// height that the fixed panel below leaves over.
void TMain::BuildSearchDisplay(QVBoxLayout* column) {
    SearchDisplay = new PaintBox(SearchSheet);
    SearchDisplay->setMinimumHeight(DisplayMinHeight);
    SearchDisplay->setToolTip(QStringLiteral("Signal strength"));
    column->addWidget(SearchDisplay, 1);
    connect(SearchDisplay, &PaintBox::Paint, this, &TMain::SearchDisplayPaint);
    connect(SearchDisplay, &PaintBox::MouseDown, this, &TMain::SearchDisplayMouseDown);
    connect(SearchTimer, &QTimer::timeout, this, &TMain::SearchTimerTimer);
}

// The row of "<<", "Start", "Tune", ">>" in SearchStart's place, and the zoom and clear row.
void TMain::BuildSearchButtons(QGridLayout* grid, QWidget* panel) {
    auto button = [&](QPushButton** b, const char* caption, const char* hint,
                      void (TMain::*handler)()) {
        // A button that exists is kept with its caption: SearchStart comes from BuildSearchPanel.
        // The other pointers must be null here, or they would be taken for finished buttons.
        if (!*b) *b = new QPushButton(QString::fromLatin1(caption), panel);
        (*b)->setToolTip(QString::fromLatin1(hint));
        connect(*b, &QPushButton::clicked, this, handler);
        return *b;
    };
    auto* sweep = new QHBoxLayout;
    sweep->addWidget(button(&SearchDown, "<<", "Search down", &TMain::SearchDownClick));
    sweep->addWidget(
        button(&SearchStart, "Start", "Start/Stop searching", &TMain::SearchStartClick));
    sweep->addWidget(
        button(&SearchTune, "Tune", "Tune to current frequency", &TMain::SearchTuneClick));
    sweep->addWidget(button(&SearchUp, ">>", "Search up", &TMain::SearchUpClick));
    grid->addLayout(sweep, 2, 0, 1, 2);
    auto* zoom = new QHBoxLayout;
    zoom->addWidget(button(&Button2, "Zoom +", "Zoom on the center", &TMain::Button2Click));
    zoom->addWidget(button(&Button3, "Zoom -", "Zoom out of the center", &TMain::Button3Click));
    zoom->addWidget(button(&Button1, "Clear", "Clear results", &TMain::Button1Click));
    grid->addLayout(zoom, 6, 2, 1, 2);
    for (QPushButton* b :
         {SearchDown, SearchStart, SearchTune, SearchUp, Button1, Button2, Button3})
        b->setAutoDefault(false);
    connect(MinFreqInput, &QLineEdit::returnPressed, this, &TMain::MinFreqInputKeyPress);
    connect(MaxFreqInput, &QLineEdit::returnPressed, this, &TMain::MaxFreqInputKeyPress);
}

// A tick that arrives while an earlier one is suspended in a message box does nothing, so a
// failing step cannot stack up one box per tick.
void TMain::SearchTimerTimer() {
    if (TickRunning || Ignoring()) return;
    TickRunning = true;
    // Adds the timer's nominal interval, not measured time: at an interval of 50 ms the display
    // part runs on each tenth tick. Ticks turned away above add nothing.
    TickTime += SearchTimer->interval();
    if (TickTime >= DisplayPeriodMs) {
        TickTime = 0;
        FadeSearchCells();
        PaintSearchDisplay();
        if (PageControl->currentWidget() == TuneSheet && !Receiver->IsBusy())
            LevelGauge->setValue(Receiver->GetLevel() + 1);
    }
    SearchTick();
    // The search step may have waited in a message box while the window was closing, so the flag
    // is looked at again before the scan goes on.
    if (!ShuttingDown) ScanTick();
    TickRunning = false;
}

// Takes DecayRate off each cell's brightness and leaves its level alone, so a bar darkens without
// shrinking. At a rate of 4, 255 falls to 3 after 63 fades and to 0 at the 64th, about 32 s at one
// fade per 500 ms. Rate 0 keeps everything lit.
void TMain::FadeSearchCells() {
    if (DecayRate == 0) return;
    const size_t cells = std::min<size_t>(SearchLevels.size(), Limit::SearchCells);
    for (size_t i = 0; i < cells; ++i) {
        int32_t& cell = SearchLevels[i];
        const int32_t b = Brightness(cell);
        if (b == 0) continue;
        const int32_t faded = b < DecayRate ? 0 : b - DecayRate;
        cell = (cell & LevelMask) | (faded << BrightnessShift);
    }
}

// Maps a frequency linearly onto the cells: in a range of 100 to 101 MHz, 100.5 MHz is cell 500.
// The upper edge would give 1000 and is clamped to 999, as is anything above it; anything below
// the range gives 0. An empty range gives 0 rather than a division by zero.
int32_t TMain::SearchCellOf(int64_t freqHz) const {
    const double width = double(SearchMax) - double(SearchMin);
    if (width <= 0) return 0;
    const double cell = (double(freqHz) - SearchMin) / width * Limit::SearchCells;
    return static_cast<int32_t>(std::clamp(cell, 0.0, double(Limit::SearchCells - 1)));
}

// One step of the sweep: move the receiver, read the level, store it in the cells, move the
// cursor, then offer the reading to HuntStation. A busy receiver or another current page skips the
// step, and the sweep goes on from the same place later.
void TMain::SearchTick() {
    if (CurrentPage != SearchSheet || !SearchEnabled || Receiver->IsBusy()) return;
    // The sweep wraps round: once past one edge, this tick tunes to the other edge instead of
    // stepping. A frequency equal to the edge still steps, so the sweep goes just beyond it before
    // it wraps.
    if (SearchFreq > SearchMax) {
        Receiver->SetFrequency(SearchMin);
    } else if (SearchFreq < SearchMin) {
        Receiver->SetFrequency(SearchMax);
    } else {
        // A direction of 0 counts as up.
        Receiver->Command(SearchDirection ? SearchDirection : AR8000::StepUpCommand, nullptr, 0);
        Receiver->Refresh();
    }
    // A box opened by the receiver lets the user switch pages: the step is then void.
    if (CurrentPage != SearchSheet || ShuttingDown) return;
    UpdateDisplay();
    const int32_t v = Receiver->GetLevel() + 1;
    // Reading the level goes through the receiver too, so the same check is made again before
    // anything is stored.
    if (CurrentPage != SearchSheet || ShuttingDown) return;

    // The reading fills all cells up to and including the one where the next step starts, so the
    // bars have no gaps. With a range of 100 to 101 MHz and a step of 12.5 kHz, 100.5 MHz fills
    // cells 500 to 512. The sum is 64-bit because a step past a high frequency could overflow 32
    // bits.
    const int32_t a = SearchCellOf(SearchFreq);
    const int32_t b = SearchCellOf(int64_t{SearchFreq} + SearchStep);
    if (b < a || SearchLevels.size() < size_t(Limit::SearchCells)) return;
    std::fill(SearchLevels.begin() + a, SearchLevels.begin() + b + 1,
              (v & LevelMask) | (FullBrightness << BrightnessShift));
    if (PageControl->currentWidget() == SearchSheet) {
        // Drawing inverts, so the first call takes the old line away and the second draws the new
        // one. SearchCursor must always name the cell whose line is on the image; that is why it
        // changes only along with the drawing.
        DrawSearchCursor(SearchCursor);
        DrawSearchCursor(a);
        SearchCursor = a;
    }
    // v is the level plus one, so the scale has MaxLevel() + 1 steps: with a MaxLevel of 64, a v
    // of 13 gives 20%.
    const int32_t percent = v * 100 / (Receiver->MaxLevel() + 1);
    StatusBar->showMessage(
        QString::asprintf("Searching %s (%d%%)", FreqToText(SearchFreq).c_str(), percent));
    HuntStation(v);
}

// Stores the current search frequency as an entry when v, the level plus one, reaches HuntLevel.
// The folder is made at the first hit and used for later ones until ForgetDestroyed clears the
// pointer; the hit after that makes a new one.
void TMain::HuntStation(int32_t v) {
    if (v < HuntLevel || !RootEntry) return;
    if (!SearchFolder) {
        auto* folder = new WinEntry;
        std::string name = HuntFolderName;
        folder->Set(AppendTimestamp(name), MinEntryFreq, MaxEntryFreq, BlankEntryStep, 0);
        if (!RootEntry->Add(folder)) {
            delete folder; // nothing shows a folder outside the tree
            return;
        }
        // The folder may have no node in the tree view; the picture is set only when it has one.
        if (folder->GetNode()) folder->SetPicture(PictureSearch);
        SearchFolder = folder;
    }
    const int32_t percent = v * 100 / (Receiver->MaxLevel() + 1);
    const std::string name = QString::asprintf("%s %s (%d%%)", ModulationOf(SearchFlags),
                                               FreqToText(SearchFreq).c_str(), percent)
                                 .toStdString();
    // Held by a unique_ptr so that the early return below frees an entry whose values Set refuses.
    auto entry = std::make_unique<WinEntry>();
    if (!entry->Set(name, SearchFreq, SearchFreq, SearchStep,
                    SearchFlags & ~(FlagMute | FlagSquelch)))
        return;
    SearchFolder->Adopt(std::move(entry)); // a refused entry is destroyed
}

// Must be told of each entry that goes away, or HuntStation would add stations to a destroyed
// folder. Only addresses are compared; the entry itself is not read, so it may be partly destroyed
// already.
void TMain::ForgetDestroyed(const FreqEntry* gone) {
    if (SearchFolder && gone == static_cast<const FreqEntry*>(SearchFolder)) SearchFolder = nullptr;
}

// Redraws all columns from the cells. Where several cells share a column, the brightest wins and
// the higher level decides a tie, so a narrow fresh signal is not lost among faded ones. Skipped
// while another page shows.
void TMain::PaintSearchDisplay() {
    if (!SearchDisplay || PageControl->currentWidget() != SearchSheet) return;
    if (SearchLevels.size() < size_t(Limit::SearchCells)) return;
    const QImage& image = SearchDisplay->Canvas();
    const int w = image.width();
    const int h = image.height();
    const int levels = Receiver->MaxLevel() + 1;
    for (int x = 0; x < w; ++x) {
        // At a width of 400, column 1 covers cells 2 to 4. At 2000 there are more columns than
        // cells, and the max() still gives each column one cell.
        const int lo = int(int64_t{x} * Limit::SearchCells / w);
        const int hi = std::max(lo, int(int64_t{x + 1} * Limit::SearchCells / w) - 1);
        int32_t pick = SearchLevels[lo];
        for (int i = lo + 1; i <= hi; ++i) {
            const int32_t c = SearchLevels[i];
            if (Brightness(c) > Brightness(pick) ||
                (Brightness(c) == Brightness(pick) && (c & LevelMask) > (pick & LevelMask)))
                pick = c;
        }
        // Lines from (x, h) upwards exclude their end point: green rows top+1 .. h-1, then
        // black rows 1 .. top.
        const int top = h - (pick & LevelMask) * (h - 1) / levels;
        // With h = 101, 65 levels and a cell value of 13, top is 101 - 20 = 81: rows 82 to 100 are
        // green and rows 1 to 81 black. An empty cell gives top = h and so no green at all.
        SearchDisplay->FillColumn(x, top + 1, h, qRgb(0, Brightness(pick), 0));
        SearchDisplay->FillColumn(x, 1, top + 1, qRgb(0, 0, 0));
    }
    SearchDisplay->update();
    // The fill has wiped the old line, so a single inversion puts it back. Without it, the next
    // step's erasing call would draw a stray line.
    DrawSearchCursor(SearchCursor);
}

// Toggles the line: a second call for the same cell at the same width removes it. Cell 500 at a
// width of 800 is column 400. Row 0 is left out because PaintSearchDisplay does not refill it, and
// an inverted pixel there would stay. A negative cell draws nothing.
void TMain::DrawSearchCursor(int32_t cell) {
    if (cell < 0 || !SearchDisplay || PageControl->currentWidget() != SearchSheet) return;
    const QImage& image = SearchDisplay->Canvas();
    const int x = int(int64_t{cell} * image.width() / Limit::SearchCells);
    SearchDisplay->InvertColumn(x, 1, image.height());
}

// Rounds both edges to the step grid, keeps them within the receiver's limits and starts the
// search display afresh. When it returns false, the range, the input boxes and the cells are as
// they were. An edge of 0 is refused.
bool TMain::SetSearchRange(int32_t fromHz, int32_t toHz) {
    if (fromHz == 0 || toHz == 0 || SearchStep <= 0 || !Receiver) return false;
    const int64_t step = SearchStep;
    const int64_t lowest = Receiver->MinFrequency();
    const int64_t highest = Receiver->MaxFrequency();
    // The division rounds down: with a step of 25 kHz, 100.010 MHz becomes 100.000 MHz. The clamp
    // comes after it and can leave the grid again: a lowest limit of 530 kHz is moved up to 550
    // kHz below.
    int64_t from = std::clamp(fromHz / step * step, lowest, highest);
    int64_t to = std::clamp(toHz / step * step, lowest, highest);
    // An edge clamped to a limit moves inward onto the grid, so the receiver can tune it.
    if (from % step != 0) from += step - from % step;
    to -= to % step;
    // At a step of 25 kHz the range must be wider than 100 kHz, so 125 kHz is the narrowest
    // accepted.
    if (to - from <= SearchRangeMinSteps * step) return false;
    SearchMin = static_cast<int32_t>(from);
    MinFreqInput->setText(QString::fromStdString(FreqToText(SearchMin)));
    SearchMax = static_cast<int32_t>(to);
    MaxFreqInput->setText(QString::fromStdString(FreqToText(SearchMax)));
    ClearSearch();
    return true;
}

// For ranges worked out by zooming, which can fall below zero or beyond 32 bits: the edges are
// clamped before they are narrowed, since narrowing first could turn them into quite different
// frequencies.
bool TMain::SetSearchRange64(int64_t fromHz, int64_t toHz) {
    if (!Receiver) return false;
    const int64_t lowest = Receiver->MinFrequency();
    const int64_t highest = Receiver->MaxFrequency();
    return SetSearchRange(static_cast<int32_t>(std::clamp(fromHz, lowest, highest)),
                          static_cast<int32_t>(std::clamp(toHz, lowest, highest)));
}

// An accepted range is written back into the boxes rounded to the step; a refused one leaves the
// typed text standing.
void TMain::SetSearchRangeFromInputs() {
    SetSearchRange(TextToFreq(MinFreqInput->text().toStdString()),
                   TextToFreq(MaxFreqInput->text().toStdString()));
}

// The cells stand for positions in the range, so old readings mean nothing once it changes. The
// sweep starts again from the middle, rounded down to the step: for 100 to 100.325 MHz at 25 kHz,
// 100.1625 becomes 100.150 MHz. SetSearchRange must set both edges before calling this.
void TMain::ClearSearch() {
    std::fill_n(SearchLevels.begin(), std::min<size_t>(SearchLevels.size(), Limit::SearchCells), 0);
    // Half the difference is added to the lower edge because the sum of both edges could overflow
    // 32 bits.
    const int32_t middle = SearchMin + (SearchMax - SearchMin) / 2;
    SearchFreq = SearchStep > 0 ? middle / SearchStep * SearchStep : middle;
    SearchCursor = Limit::SearchCells / 2;
    PaintSearchDisplay();
}

// The left button zooms in to two thirds of the width around the click; the right one moves the
// click to the centre at the same width. In 100 to 106 MHz, a click a quarter of the way across is
// 101.5 MHz: left gives 99.5 to 103.5, right 98.5 to 104.5, before limits and rounding.
void TMain::SearchDisplayMouseDown(Qt::MouseButton button, int x) {
    const int64_t w = int64_t{SearchMax} - SearchMin;
    const int width = std::max(SearchDisplay->width(), 1);
    const auto c = static_cast<int64_t>(double(w) * (double(x) / width) + SearchMin);
    if (button == Qt::LeftButton)
        SetSearchRange64(c - 2 * w / 6, c + 2 * w / 6);
    else if (button == Qt::RightButton)
        SetSearchRange64(c - w / 2, c + w / 2);
}

// Keeps the centre and two thirds of the width: 6 MHz becomes 4 MHz. Once the result would be too
// few steps wide, SetSearchRange refuses it and nothing changes.
void TMain::Button2Click() {
    const int64_t w = int64_t{SearchMax} - SearchMin;
    const int64_t centre = SearchMin + w / 2;
    SetSearchRange64(centre - 2 * w / 6, centre + 2 * w / 6);
}

// Widens to one and a half times, so it undoes one Zoom + apart from rounding: 4 MHz becomes 6
// MHz. At a receiver limit only the free side grows, which shifts the centre.
void TMain::Button3Click() {
    const int64_t w = int64_t{SearchMax} - SearchMin;
    const int64_t centre = SearchMin + w / 2;
    SetSearchRange64(centre - 3 * w / 4, centre + 3 * w / 4);
}

// Sends nothing to the receiver itself: the next SearchTick takes the first step in the new
// direction. A running sweep just turns round.
void TMain::SearchDownClick() {
    SearchDirection = AR8000::StepDownCommand;
    SearchEnabled = 1;
    SearchStart->setText(QStringLiteral("Stop"));
}

void TMain::SearchUpClick() {
    SearchDirection = AR8000::StepUpCommand;
    SearchEnabled = 1;
    SearchStart->setText(QStringLiteral("Stop"));
}

// Leaves SearchDirection alone, so a stopped sweep goes on the way it last went.
void TMain::SearchStartClick() {
    SearchEnabled = SearchEnabled ? 0 : 1;
    SearchStart->setText(SearchEnabled ? QStringLiteral("Stop") : QStringLiteral("Start"));
}

// Hands the sweep's frequency, step and flags to the Tune page, copied before the page is shown.
// SearchEnabled stays set: SearchTick pauses by itself while another page is current.
void TMain::SearchTuneClick() {
    if (Ignoring()) return;
    TuneFreq = SearchFreq;
    TuneStep = SearchStep;
    TuneFlags = SearchFlags;
    ShowPage(TuneSheet);
    UpdateDisplay();
}
