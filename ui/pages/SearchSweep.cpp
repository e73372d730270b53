// The Search page's sweep samples: plotting into the display's cells, the cursor, the status
// line and the hunt into the tree; the range rules, the mouse and the zoom.
#include "SearchPage.h"

#include "FreqText.h"
#include "SearchDisplay.h"
#include "Settings.h"
#include "Timestamp.h"
#include "WinEntry.h"

#include <QLineEdit>

#include <algorithm>

namespace {

constexpr int32_t SearchRangeMinSteps = 4; // a range must be wider than this many steps
constexpr int32_t LevelMask = 0xFF;        // a cell: level + 1 in bits 0-7,
constexpr int BrightnessShift = 8;         // brightness in bits 8-15
constexpr int32_t FullBrightness = 0xFF;
constexpr const char* HuntFolderName = "Search";

int32_t Brightness(int32_t cell) {
    return (cell >> BrightnessShift) & FullBrightness;
}

} // namespace

int32_t SearchPage::Percent(int32_t v) const {
    return v * 100 / (Limits.MaxLevel + 1);
}

void SearchPage::TakeSample(const Sample& sample) {
    const int32_t v = sample.Level + 1;
    const int32_t a = SearchCellOf(SearchFreq);
    const int32_t b = SearchCellOf(int64_t{SearchFreq} + SearchStep);
    if (b < a || SearchLevels.size() < size_t(Limit::SearchCells)) return;
    std::fill(SearchLevels.begin() + a, SearchLevels.begin() + b + 1,
              (v & LevelMask) | (FullBrightness << BrightnessShift));
    if (Host.ShownPage() == PageId::Search) {
        DrawSearchCursor(SearchCursor);
        DrawSearchCursor(a);
        SearchCursor = a;
    }
    Host.ShowProgress(
        QString::asprintf("Searching %s (%d%%)", FreqToText(SearchFreq).c_str(), Percent(v)));
    HuntStation(v);
}

void SearchPage::HuntStation(int32_t v) {
    if (v < HuntLevel || !Entries.RootEntry) return;
    if (!SearchFolder) {
        auto* folder = new WinEntry;
        // What was searched: "Search 144MHz-146MHz NFM on Jun 16 1998 at 09:30".
        std::string name = std::string(HuntFolderName) + " " + FreqToText(SearchMin) + "-" +
                           FreqToText(SearchMax) + " " + ModulationOf(SearchFlags);
        folder->Set(AppendTimestamp(name), MinEntryFreq, MaxEntryFreq, BlankEntryStep, 0);
        if (!Entries.RootEntry->Add(folder)) {
            delete folder; // nothing shows a folder outside the tree
            return;
        }
        if (folder->GetNode()) folder->SetPicture(PictureSearch);
        SearchFolder = folder;
    }
    const std::string name = QString::asprintf("%s %s (%d%%)", ModulationOf(SearchFlags),
                                               FreqToText(SearchFreq).c_str(), Percent(v))
                                 .toStdString();
    auto entry = std::make_unique<WinEntry>();
    if (!entry->Set(name, SearchFreq, SearchFreq, SearchStep,
                    SearchFlags & ~(FlagMute | FlagSquelch)))
        return;
    SearchFolder->Adopt(std::move(entry)); // a refused entry is destroyed
}

void SearchPage::ForgetFolder(const FreqEntry* entry) {
    if (SearchFolder && entry == static_cast<const FreqEntry*>(SearchFolder))
        SearchFolder = nullptr;
}

void SearchPage::FadeSearchCells() {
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

int32_t SearchPage::SearchCellOf(int64_t freqHz) const {
    const double width = double(SearchMax) - double(SearchMin);
    if (width <= 0) return 0;
    const double cell = (double(freqHz) - SearchMin) / width * Limit::SearchCells;
    return static_cast<int32_t>(std::clamp(cell, 0.0, double(Limit::SearchCells - 1)));
}

void SearchPage::PaintSearchDisplay() {
    if (!SearchDisplay || Host.ShownPage() != PageId::Search) return;
    if (SearchLevels.size() < size_t(Limit::SearchCells) || Limits.MaxLevel <= 0) return;
    const QImage& image = SearchDisplay->Canvas();
    const int w = image.width();
    const int h = image.height();
    const int levels = Limits.MaxLevel + 1;
    for (int x = 0; x < w; ++x) {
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
        SearchDisplay->FillColumn(x, top + 1, h, qRgb(0, Brightness(pick), 0));
        SearchDisplay->FillColumn(x, 1, top + 1, qRgb(0, 0, 0));
    }
    SearchDisplay->update();
    DrawSearchCursor(SearchCursor);
}

void SearchPage::DrawSearchCursor(int32_t cell) {
    if (cell < 0 || !SearchDisplay || Host.ShownPage() != PageId::Search) return;
    const QImage& image = SearchDisplay->Canvas();
    const int x = int(int64_t{cell} * image.width() / Limit::SearchCells);
    SearchDisplay->InvertColumn(x, 1, image.height());
}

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
    if (to - from <= SearchRangeMinSteps * step) return false;
    SearchMin = static_cast<int32_t>(from);
    MinFreqInput->setText(QString::fromStdString(FreqToText(SearchMin)));
    SearchMax = static_cast<int32_t>(to);
    MaxFreqInput->setText(QString::fromStdString(FreqToText(SearchMax)));
    ClearSearch();
    return true;
}

bool SearchPage::SetSearchRange64(int64_t fromHz, int64_t toHz) {
    const int64_t lowest = Limits.MinFreqHz;
    const int64_t highest = Limits.MaxFreqHz;
    return SetSearchRange(static_cast<int32_t>(std::clamp(fromHz, lowest, highest)),
                          static_cast<int32_t>(std::clamp(toHz, lowest, highest)));
}

void SearchPage::SetSearchRangeFromInputs() {
    SetSearchRange(TextToFreq(MinFreqInput->text().toStdString()),
                   TextToFreq(MaxFreqInput->text().toStdString()));
}

// The sweep starts again from the middle: samples of the old range are void.
void SearchPage::ClearSearch() {
    std::fill_n(SearchLevels.begin(), std::min<size_t>(SearchLevels.size(), Limit::SearchCells), 0);
    const int32_t middle = SearchMin + (SearchMax - SearchMin) / 2;
    SearchFreq = SearchStep > 0 ? middle / SearchStep * SearchStep : middle;
    SearchCursor = Limit::SearchCells / 2;
    PaintSearchDisplay();
    Host.ActivityChanged();
}

void SearchPage::SearchDisplayMouseDown(Qt::MouseButton button, int x) {
    const int64_t w = int64_t{SearchMax} - SearchMin;
    const int width = std::max(SearchDisplay->width(), 1);
    const auto c = static_cast<int64_t>(double(w) * (double(x) / width) + SearchMin);
    if (button == Qt::LeftButton) {
        SetSearchRange64(c - 2 * w / 6, c + 2 * w / 6);
    } else if (button == Qt::RightButton) {
        SetSearchRange64(c - w / 2, c + w / 2);
    } else if (button == Qt::MiddleButton && !Host.Ignoring()) {
        // The frequency under the mouse, on the search's grid, for the Tune page.
        const int64_t step = std::max(SearchStep, 1);
        const int64_t hz =
            std::clamp<int64_t>((c + step / 2) / step * step, Limits.MinFreqHz, Limits.MaxFreqHz);
        emit TuneRequested(int32_t(hz), SearchStep, SearchFlags);
    }
}

void SearchPage::Button2Click() {
    const int64_t w = int64_t{SearchMax} - SearchMin;
    const int64_t centre = SearchMin + w / 2;
    SetSearchRange64(centre - 2 * w / 6, centre + 2 * w / 6);
}

void SearchPage::Button3Click() {
    const int64_t w = int64_t{SearchMax} - SearchMin;
    const int64_t centre = SearchMin + w / 2;
    SetSearchRange64(centre - 3 * w / 4, centre + 3 * w / 4);
}
