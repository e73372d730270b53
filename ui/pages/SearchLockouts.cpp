// The Search page's lockouts: the locked-out stretches hatched over the display, Shift+click
// and Shift+drag on it to lock out, and the menu that does it.
#include "SearchPage.h"

#include "FreqText.h"
#include "Lockouts.h"
#include "SearchDisplay.h"

#include <QCursor>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

const QColor LockedColour{150, 150, 150};
constexpr int MarkSlackPixels = 3; // a Shift+drag shorter than this is a click

} // namespace

int SearchPage::ColumnOf(int64_t freqHz) const {
    const double width = double(SearchMax) - double(SearchMin);
    if (width <= 0) return 0;
    return int(std::clamp((double(freqHz) - SearchMin) / width * SearchDisplay->width(), -1.0,
                          double(SearchDisplay->width() + 1)));
}

void SearchPage::DrawLockouts(QPainter& p) {
    const int h = SearchDisplay->height();
    {
        const int step = std::max(SearchStep, 1);
        for (const LockedRange& r : Db.LockedOut().Ranges()) {
            if (r.HighHz < SearchMin || r.LowHz > SearchMax) continue;
            // A stretch at least as wide as the step it takes out of each sweep, and a pixel.
            const int left = ColumnOf(r.LowHz - step / 2);
            const int right = std::max(ColumnOf(int64_t{r.HighHz} + step / 2), left + 1);
            const QRect band(left, 0, right - left, h);
            p.fillRect(band, QColor(0, 0, 0, 140));
            p.fillRect(band, QBrush(LockedColour, Qt::BDiagPattern));
        }
    }
    if (MarkFrom >= 0 && MouseX >= 0) {
        const QRect band(std::min(MarkFrom, MouseX), 0, std::abs(MouseX - MarkFrom) + 1, h);
        p.fillRect(band, QColor(255, 255, 255, 60));
    }
}

void SearchPage::SearchDisplayMarkDown(Qt::MouseButton button, int x) {
    if (button == Qt::LeftButton) {
        MarkFrom = x;
    } else if (button == Qt::RightButton) {
        const int32_t hz = FreqAt(x);
        LockoutMenu(hz, hz)->popup(QCursor::pos());
    }
}

void SearchPage::SearchDisplayMouseUp(Qt::MouseButton button, int x) {
    if (button != Qt::LeftButton || MarkFrom < 0) return;
    const int from = std::exchange(MarkFrom, -1);
    SearchDisplay->update();
    // A click without a drag is the frequency under it.
    const int32_t low = FreqAt(std::min(from, x)), high = FreqAt(std::max(from, x));
    LockoutMenu(low, std::abs(x - from) < MarkSlackPixels ? low : high)->popup(QCursor::pos());
}

QMenu* SearchPage::LockoutMenu(int32_t lowHz, int32_t highHz) {
    if (!LockMenu) LockMenu = new QMenu(this);
    LockMenu->clear();
    Lockouts* list = &Db.LockedOut();
    if (!list) return LockMenu;
    LockMenu->addAction(QString::fromStdString(LockoutCaption(lowHz, highHz)), this,
                        [this, list, lowHz, highHz] {
                            if (list->Add({lowHz, highHz, ""})) Host.LockoutsChanged();
                        });
    if (lowHz == highHz && list->Contains(lowHz))
        LockMenu->addAction(tr("Unlock %1").arg(QString::fromStdString(FreqToText(lowHz))), this,
                            [this, list, lowHz] {
                                if (list->RemoveAt(lowHz)) Host.LockoutsChanged();
                            });
    return LockMenu;
}
