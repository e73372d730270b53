// The Search page's sweep samples: plotting into the display's cells, the cursor, the status
// line and the hunt into the tree; the range rules, the mouse and the zoom.
#include "SearchPage.h"

#include "FreqText.h"
#include "Lockouts.h"
#include "SearchDisplay.h"
#include "Settings.h"
#include "SpectrumScale.h"
#include "StatusText.h"
#include "Timestamp.h"
#include "Waterfall.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace {

// Bits 0-7 at zero mean nothing was measured, which is why level + 1 is stored: a measured level
// of 0 still differs from an untouched cell.
constexpr int32_t LevelMask = 0xFF;        // a cell: level + 1 in bits 0-7,
constexpr int BrightnessShift = 8;         // brightness in bits 8-15
constexpr int32_t FullBrightness = 0xFF;
constexpr const char* HuntFolderName = "Search";
constexpr size_t MaxPeaks = 3;
constexpr int32_t PeakApartCells = 50;   // marked peaks lie at least 5 % of the width apart
constexpr int32_t PeakAboveTypical = 10; // percent above the median level of the display
const QColor HeldColour{255, 190, 0};
const QColor MarkColour{255, 255, 255};
const QColor HuntColour{255, 64, 64};

int32_t Brightness(int32_t cell) {
    return (cell >> BrightnessShift) & FullBrightness;
}

} // namespace

// Takes level + 1, not the level, and truncates. With MaxLevel 63, v = 32 gives 3200 / 64 = 50,
// and the top level's v = 64 gives 100.
int32_t SearchPage::Percent(int32_t v) const {
    return v * 100 / (Limits.MaxLevel + 1);
}

// One sample fills the cells from its own frequency up to that of the next step, both ends
// included. On 144-146 MHz with a 25 kHz step, a sample at 145 MHz fills cells 500 to 512; the
// sample at 145.025 MHz then starts at 512 and overwrites it.
void SearchPage::TakeSample(const Sample& sample) {
    const int32_t v = sample.Level + 1;
    const int32_t freq = sample.State.FreqHz;
    const int32_t a = SearchCellOf(freq);
    const int32_t b = SearchCellOf(int64_t{freq} + sample.State.StepHz);
    // A negative step would put b below a, and the cells may not have been sized yet. The other
    // per-cell vectors are indexed by the same a..b, so they must be as long as SearchLevels.
    if (b < a || SearchLevels.size() < size_t(Limit::SearchCells)) return;
    // Must come before the fills: on a wrap it hands SweepRow to the waterfall and zeroes it, so
    // this sample has to be written afterwards to count in the new sweep. It also raises SweepPass
    // before HuntStation uses it.
    NoteSweepProgress(a, sample.When);
    std::fill(SearchLevels.begin() + a, SearchLevels.begin() + b + 1,
              (v & LevelMask) | (FullBrightness << BrightnessShift));
    std::fill(CellFreqs.begin() + a, CellFreqs.begin() + b + 1, freq);
    std::fill(SweepRow.begin() + a, SweepRow.begin() + b + 1, v);
    for (int32_t i = a; i <= b; ++i)
        HeldLevels[i] = std::max(HeldLevels[i], v);
    if (Host.ShownPage() == PageId::Search) {
        // Inverting the old column again takes the old cursor off before the new one goes on.
        // SearchCursor moves only together with the drawing, so it stays the column that was last
        // inverted.
        DrawSearchCursor(SearchCursor);
        DrawSearchCursor(a);
        SearchCursor = a;
    }
    Host.ShowProgress(
        (sample.Holding ? tr("Holding %1 · level %2 %") : tr("Searching %1 · level %2 %"))
            .arg(FreqSpaced(freq))
            .arg(Percent(v)));
    // A lockout made while this step was on its way: not a station to log.
    HuntStation(v, sample.State, !Db.LockedOut().Contains(freq));
}

void SearchPage::HuntStation(int32_t v, const ReceiverState& at, bool loggable) {
    const ActivityReading reading{{}, at.FreqHz, at.StepHz, at.Flags, Percent(v)};
    // Steps below the threshold or locked out are passed on too, as misses, so that the run can
    // end. HuntLevel is compared with level + 1, the same scale on which DrawOverlay places the
    // threshold line.
    Station.Take(reading, loggable && v >= HuntLevel, SweepsUp());
    const SignalRun::Signal* station = Station.Current();
    if (!station) return;
    // The station as heard so far in this pass: one entry, at its strongest step.
    const ActivityReading& peak = station->Peak;
    // What was searched: "Search 144MHz-146MHz NFM", its folder's name without the time.
    const std::string searched = std::string(HuntFolderName) + " " + FreqToText(SearchMin) + "-" +
                                 FreqToText(SearchMax) + " " + ModulationOf(peak.Flags);
    // Names the search before HuntFolder is asked for its folder. The text carries no time, so it
    // stays the same from pass to pass while range and modulation do; only a newly made folder
    // gets the timestamp.
    Db.HuntFor(searched);
    std::unique_ptr<FreqEntry> folder;
    if (!Db.HuntFolder()) {
        folder = std::make_unique<FreqEntry>();
        // "Search 144MHz-146MHz NFM on Jun 16 1998 at 09:30".
        std::string name = searched;
        folder->Set(AppendTimestamp(name), MinEntryFreq, MaxEntryFreq, BlankEntryStep, 0);
    }
    const std::string name = QString::asprintf("%s %s (%d%%)", ModulationOf(peak.Flags),
                                               FreqToText(peak.FreqHz).c_str(), peak.Percent)
                                 .toStdString();
    auto entry = std::make_unique<FreqEntry>();
    // A hit is a single frequency, so both edges are the peak's. Mute and squelch are dropped from
    // the flags kept with it. If the entry is refused, the folder just built is discarded with it
    // and the tree is left alone.
    if (!entry->Set(name, peak.FreqHz, peak.FreqHz, peak.StepHz,
                    peak.Flags & ~(FlagMute | FlagSquelch)))
        return;
    // The hits of one pass over the range are one undo step.
    Db.Hunt(std::move(folder), std::move(entry), SweepPass, station->LowHz, station->HighHz);
}

// Dims each cell by DecayRate per call but keeps its level bits, so the level can still be read
// once the bar is black. At a rate of 100, brightness goes 255, 155, 55, 0; a rate of 0 means no
// fading.
void SearchPage::FadeSearchCells() {
    if (DecayRate == 0) return;
    const size_t cells = std::min<size_t>(SearchLevels.size(), Limit::SearchCells);
    for (size_t i = 0; i < cells; ++i) {
        int32_t& cell = SearchLevels[i];
        const int32_t b = Brightness(cell);
        if (b == 0) continue;
        // Stops at 0, since a negative brightness shifted back would set bits above the brightness
        // field.
        const int32_t faded = b < DecayRate ? 0 : b - DecayRate;
        cell = (cell & LevelMask) | (faded << BrightnessShift);
    }
}

// Scales the frequency to its share of the range. The upper edge itself works out at 1000 and is
// clamped to 999, and frequencies outside the range land in the first or last cell. The argument
// is 64-bit because a sample's frequency plus its step is passed in.
int32_t SearchPage::SearchCellOf(int64_t freqHz) const {
    const double width = double(SearchMax) - double(SearchMin);
    if (width <= 0) return 0;
    const double cell = (double(freqHz) - SearchMin) / width * Limit::SearchCells;
    return static_cast<int32_t>(std::clamp(cell, 0.0, double(Limit::SearchCells - 1)));
}

// Brightness decides first, so a fresh weak reading beats an old strong one: level 10 at
// brightness 255 wins over level 60 at 200. Needs lo <= hi with both inside SearchLevels; neither
// is checked here.
int32_t SearchPage::PickCell(int lo, int hi) const {
    int32_t pick = SearchLevels[lo];
    for (int i = lo + 1; i <= hi; ++i) {
        const int32_t c = SearchLevels[i];
        if (Brightness(c) > Brightness(pick) ||
            (Brightness(c) == Brightness(pick) && (c & LevelMask) > (pick & LevelMask)))
            pick = c;
    }
    return pick;
}

void SearchPage::PaintSearchDisplay() {
    if (!SearchDisplay || Host.ShownPage() != PageId::Search) return;
    if (SearchLevels.size() < size_t(Limit::SearchCells) || Limits.MaxLevel <= 0) return;
    const QImage& image = SearchDisplay->Canvas();
    const int w = image.width();
    const int h = image.height();
    const int levels = Limits.MaxLevel + 1;
    BarTops.resize(size_t(w));
    BarColours.resize(size_t(w));
    for (int x = 0; x < w; ++x) {
        // Column x covers cells lo..hi. At 400 columns, column 1 covers cells 2 to 4. At 2000
        // columns two columns share a cell, and the max keeps hi from falling below lo.
        const int lo = int(int64_t{x} * Limit::SearchCells / w);
        const int hi = std::max(lo, int(int64_t{x + 1} * Limit::SearchCells / w) - 1);
        const int32_t pick = PickCell(lo, hi);
        // Lines from (x, h) upwards exclude their end point: green rows top+1 .. h-1, then
        // black rows 1 .. top.
        BarTops[size_t(x)] = h - (pick & LevelMask) * (h - 1) / levels;
        BarColours[size_t(x)] = qRgb(0, Brightness(pick), 0);
    }
    SearchDisplay->FillBars(BarTops, BarColours);
    // Found anew from the cells just painted, and before the cursor is put back, because the new
    // bars have covered it.
    Peaks = FindPeaks();
    SearchDisplay->update();
    DrawSearchCursor(SearchCursor);
}

// Turns the lit cells into one run per sample, takes the median as the typical level, keeps local
// maxima well above it, then picks the strongest that lie far enough apart. With runs at 5, 6, 7,
// 40 and 8 percent the median is 7 and the floor 17, so only the 40 is marked.
std::vector<SearchPage::Peak> SearchPage::FindPeaks() const {
    std::vector<Peak> out;
    if (Limits.MaxLevel <= 0) return out;
    // The samples still lit, each as the run of cells it wrote, lowest first.
    const auto lit = [this](int32_t i) {
        return Brightness(SearchLevels[i]) > 0 && (SearchLevels[i] & LevelMask) > 0;
    };
    std::vector<Peak> runs;
    for (int32_t i = 0; i < Limit::SearchCells; ++i) {
        if (!lit(i)) continue;
        // At cell 0 runs is still empty, so the test stops there and lit(-1) is not evaluated. A
        // dark gap or a change of frequency starts a new run.
        if (runs.empty() || !lit(i - 1) || CellFreqs[i] != runs.back().FreqHz)
            runs.push_back({i, CellFreqs[i], Percent(SearchLevels[i] & LevelMask)});
    }
    if (runs.empty()) return out;
    std::vector<int32_t> percents;
    for (const Peak& r : runs)
        percents.push_back(r.Percent);
    auto middle = percents.begin() + percents.size() / 2;
    // Reorders percents, which is why the levels were copied out: runs must stay in frequency
    // order for the neighbour test. With an even count this takes the upper of the two middle
    // values.
    std::nth_element(percents.begin(), middle, percents.end());
    const int32_t floor = *middle + PeakAboveTypical;
    // A peak is no weaker than the samples either side of it, and stands above the floor.
    std::vector<Peak> tops;
    for (size_t k = 0; k < runs.size(); ++k) {
        // Equal neighbours pass, so every run of a flat top is a candidate; the sort and the
        // spacing below thin them out.
        const bool left = k == 0 || runs[k - 1].Percent <= runs[k].Percent;
        const bool right = k + 1 == runs.size() || runs[k + 1].Percent <= runs[k].Percent;
        if (left && right && runs[k].Percent >= floor) tops.push_back(runs[k]);
    }
    // Strongest first; of equal ones the lowest, so a flat top is marked at its start.
    std::stable_sort(tops.begin(), tops.end(),
                     [](const Peak& a, const Peak& b) { return a.Percent > b.Percent; });
    // Stronger peaks claim their surroundings first. With tops at cells 300 (60 %), 320 (50 %) and
    // 420 (40 %), the one at 320 is dropped as too near 300, and 420 is kept.
    for (const Peak& top : tops) {
        if (out.size() == MaxPeaks) break;
        if (std::all_of(out.begin(), out.end(), [&](const Peak& p) {
                return std::abs(p.Cell - top.Cell) >= PeakApartCells;
            }))
            out.push_back(top);
    }
    return out;
}

int32_t SearchPage::FreqAt(int x) const {
    const int64_t w = int64_t{SearchMax} - SearchMin;
    const int width = std::max(SearchDisplay->width(), 1);
    const auto c = static_cast<int64_t>(double(w) * (double(x) / width) + SearchMin);
    const int64_t step = std::max(SearchStep, 1);
    // Adding half a step rounds to the nearest one: with 25 kHz steps, 145.010 MHz becomes 145.000
    // and 145.013 becomes 145.025. The clamp comes last because rounding up could pass the upper
    // limit.
    return int32_t(
        std::clamp<int64_t>((c + step / 2) / step * step, Limits.MinFreqHz, Limits.MaxFreqHz));
}

SearchPage::Readout SearchPage::ReadoutAt(int x) const {
    Readout r;
    const int w = std::max(SearchDisplay->width(), 1);
    // PickCell does not check its bounds, so the column is brought inside the display first. The
    // cells are then chosen as PaintSearchDisplay chooses them, so the text agrees with the bar.
    x = std::clamp(x, 0, w - 1);
    r.FreqHz = FreqAt(x);
    const int lo = int(int64_t{x} * Limit::SearchCells / w);
    const int hi = std::max(lo, int(int64_t{x + 1} * Limit::SearchCells / w) - 1);
    const int32_t v = PickCell(lo, hi) & LevelMask;
    // A weak level can truncate to 0 percent, so "nothing measured" needs its own value, -1.
    if (v > 0) r.Percent = Percent(v);
    return r;
}

QString SearchPage::ReadoutText() const {
    if (MouseX < 0) return {};
    const Readout r = ReadoutAt(MouseX);
    const QString freq = QString::fromStdString(FreqToText(r.FreqHz));
    return r.Percent < 0 ? freq : QStringLiteral("%1  %2%").arg(freq).arg(r.Percent);
}

// Over the bars: the peak-hold trace, the peaks' marks and the readout under the mouse.
void SearchPage::DrawOverlay(QPainter& p) {
    const int w = SearchDisplay->width();
    const int h = SearchDisplay->height();
    const int levels = Limits.MaxLevel + 1;
    if (levels <= 0 || w <= 0) return;
    DrawLockouts(p);
    // The same formula as the bar tops, so the lines meet the bars. With h = 201 and 100 levels, v
    // = 50 gives row 101; v = 0 gives h, just below the display.
    const auto rowOf = [&](int32_t v) { return h - v * (h - 1) / levels; };
    if (HuntLevel >= Limit::MinHunt && HuntLevel <= levels) {
        // Where a bar reaches the hunt threshold: what stands above it is logged.
        p.setPen(HuntColour);
        p.drawLine(0, rowOf(HuntLevel), w - 1, rowOf(HuntLevel));
    }
    if (PeakHoldBox && PeakHoldBox->isChecked()) {
        // One polyline per stretch of held levels: a line call per column costs milliseconds.
        QPolygon trace;
        const auto flush = [&] {
            if (trace.size() > 1) p.drawPolyline(trace);
            trace.clear();
        };
        p.setPen(HeldColour);
        for (int x = 0; x < w; ++x) {
            const int lo = int(int64_t{x} * Limit::SearchCells / w);
            const int hi = std::max(lo, int(int64_t{x + 1} * Limit::SearchCells / w) - 1);
            const int32_t v =
                *std::max_element(HeldLevels.begin() + lo, HeldLevels.begin() + hi + 1);
            // Ends the stretch, so that no line bridges columns where nothing was measured.
            if (v <= 0) {
                flush();
                continue;
            }
            const int y = rowOf(v);
            // Adds a corner so that the trace moves in steps, not slopes: from row 50 at column 9
            // to row 30 at column 10 it passes through (10, 50).
            if (!trace.isEmpty() && trace.back().y() != y) trace << QPoint(x, trace.back().y());
            trace << QPoint(x, y);
        }
        // Draws the stretch that reaches the right edge, which no empty column has ended.
        flush();
    }
    const QFontMetrics m = p.fontMetrics();
    for (const Peak& peak : Peaks) {
        const int x = int(int64_t{peak.Cell} * w / Limit::SearchCells);
        // The height comes from the cell as it is now, while the label keeps the frequency found
        // at the last repaint. The lower bound leaves room for the label above a bar that nearly
        // fills the display.
        const int tip = std::max(rowOf(SearchLevels[peak.Cell] & LevelMask) - 2, m.height() + 6);
        const QPoint mark[] = {{x, tip}, {x - 4, tip - 6}, {x + 4, tip - 6}};
        p.setPen(Qt::NoPen);
        p.setBrush(MarkColour);
        p.drawPolygon(mark, 3);
        const QString text = QString::fromStdString(FreqToText(peak.FreqHz));
        const int tw = m.horizontalAdvance(text);
        // Keeps the label inside the display. The inner max keeps the clamp's bounds in order when
        // the text is wider than the display.
        const int left = std::clamp(x - tw / 2, 0, std::max(0, w - tw));
        p.setPen(MarkColour);
        p.drawText(left, tip - 8 - m.descent(), text);
    }
    const QString readout = ReadoutText();
    if (!readout.isEmpty()) {
        p.setPen(QColor(160, 160, 160));
        p.drawLine(MouseX, 0, MouseX, h - 1);
        const QRect box(4, 4, m.horizontalAdvance(readout) + 8, m.height() + 4);
        p.fillRect(box, QColor(0, 0, 0, 200));
        p.setPen(Qt::white);
        p.drawText(box, Qt::AlignCenter, readout);
    }
}

void SearchPage::NoteSweepProgress(int32_t cell, std::chrono::steady_clock::time_point when) {
    const bool up = !SearchDirection || SearchDirection[0] == AR8000::StepUpCommand[0];
    if (LastCell < 0) PassStarted = when;
    // A sweep is complete when the cell moves against the direction: upwards, 998 followed by 0.
    // An equal cell does not count, because steps narrower than a cell put several samples in the
    // same one.
    if (LastCell >= 0 && (up ? cell < LastCell : cell > LastCell)) {
        ++SweepPass;
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(when - PassStarted);
        // The row is handed over before it is zeroed; without the zeroing, cells the next sweep
        // does not reach would repeat old levels.
        Fall->AddSweep(SweepRow.data(), int(SweepRow.size()), Limits.MaxLevel + 1, took);
        std::fill(SweepRow.begin(), SweepRow.end(), 0);
        PassStarted = when;
    }
    LastCell = cell;
}

void SearchPage::DrawSearchCursor(int32_t cell) {
    if (cell < 0 || !SearchDisplay || Host.ShownPage() != PageId::Search) return;
    const QImage& image = SearchDisplay->Canvas();
    const int x = int(int64_t{cell} * image.width() / Limit::SearchCells);
    SearchDisplay->InvertColumn(x, 1, image.height());
}

// Rounds both edges down to the step, and changes nothing until every check has passed. A reversed
// pair gives a negative width and fails the same test as a narrow one.
bool SearchPage::SetSearchRange(int32_t fromHz, int32_t toHz) {
    if (fromHz == 0 || toHz == 0 || SearchStep <= 0 || Limits.MaxFreqHz <= 0) return false;
    const int64_t step = SearchStep;
    const int64_t lowest = Limits.MinFreqHz;
    const int64_t highest = Limits.MaxFreqHz;
    int64_t from = std::clamp(fromHz / step * step, lowest, highest);
    int64_t to = std::clamp(toHz / step * step, lowest, highest);
    // An edge clamped to a limit moves inward onto the grid, so the receiver can tune it.
    if (from % step != 0) from += step - from % step;
    to -= to % step;
    // Exactly four steps are refused: at 25 kHz, 100 kHz is too narrow and 125 kHz is accepted.
    if (to - from <= SearchRangeMinSteps * step) return false;
    SearchMin = static_cast<int32_t>(from);
    MinFreqInput->setText(QString::fromStdString(FreqToText(SearchMin)));
    SearchMax = static_cast<int32_t>(to);
    MaxFreqInput->setText(QString::fromStdString(FreqToText(SearchMax)));
    // Comes after both edges are set, since it reads them for the axis and the middle.
    ClearSearch();
    return true;
}

bool SearchPage::SetSearchRange64(int64_t fromHz, int64_t toHz) {
    const int64_t lowest = Limits.MinFreqHz;
    const int64_t highest = Limits.MaxFreqHz;
    // Clamping before the cast matters: a zoom or re-centring near a limit can give a negative
    // edge or one too large for 32 bits. An edge cut off this way makes the range narrower; the
    // other edge is not shifted to make up for it.
    return SetSearchRange(static_cast<int32_t>(std::clamp(fromHz, lowest, highest)),
                          static_cast<int32_t>(std::clamp(toHz, lowest, highest)));
}

// The sweep starts again from the middle: samples of the old range are void.
void SearchPage::ClearSearch() {
    std::fill_n(SearchLevels.begin(), std::min<size_t>(SearchLevels.size(), Limit::SearchCells), 0);
    for (auto* cells : {&CellFreqs, &HeldLevels, &SweepRow})
        std::fill(cells->begin(), cells->end(), 0);
    // Keeps the first sample of the new range from being taken for the end of a sweep, and makes
    // it start the pass's clock.
    LastCell = -1;
    ++SweepPass; // a new range's hits are a step of their own
    Station.Reset();
    Peaks.clear();
    Fall->Clear();
    Axis->SetRange(SearchMin, SearchMax);
    // Halving the width avoids adding the two edges, whose sum could overflow 32 bits when both
    // lie above about 1.07 GHz.
    const int32_t middle = SearchMin + (SearchMax - SearchMin) / 2;
    SearchFreq = SearchStep > 0 ? middle / SearchStep * SearchStep : middle;
    SearchCursor = Limit::SearchCells / 2;
    PaintSearchDisplay();
    // Told last, once the range and SearchFreq are both in place.
    Host.ActivityChanged();
}

void SearchPage::SearchDisplayMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                                        int x) {
    const int64_t w = int64_t{SearchMax} - SearchMin;
    const int width = std::max(SearchDisplay->width(), 1);
    const auto c = static_cast<int64_t>(double(w) * (double(x) / width) + SearchMin);
    if (button == Qt::LeftButton && (modifiers & Qt::ControlModifier)) {
        // Keeps the middle two thirds round the click: a 3 MHz range becomes 1 MHz either side. A
        // result too narrow for SetSearchRange leaves the range as it was.
        SetSearchRange64(c - 2 * w / 6, c + 2 * w / 6);
    } else if (button == Qt::RightButton) {
        SetSearchRange64(c - w / 2, c + w / 2);
    } else if ((button == Qt::LeftButton || button == Qt::MiddleButton) && !Host.Ignoring()) {
        emit TuneRequested(FreqAt(x), SearchStep, SearchFlags);
    }
}

// Zooms in on the centre: 144-147 MHz becomes 144.5-146.5, before alignment to the step. Repeated
// presses stop having an effect once the result would be four steps or less.
void SearchPage::Button2Click() {
    const int64_t w = int64_t{SearchMax} - SearchMin;
    const int64_t centre = SearchMin + w / 2;
    SetSearchRange64(centre - 2 * w / 6, centre + 2 * w / 6);
}

// Widens by half, the inverse of Button2Click apart from rounding and the receiver's limits:
// 144.5-146.5 MHz becomes 144-147.
void SearchPage::Button3Click() {
    const int64_t w = int64_t{SearchMax} - SearchMin;
    const int64_t centre = SearchMin + w / 2;
    SetSearchRange64(centre - 3 * w / 4, centre + 3 * w / 4);
}
