/*
 * Keeps sweeps as coloured pixel rows in a widget-sized image used as a ring; Newest is the row
 * shown on top and steps backwards as rows arrive. AddSweep colours a sweep through
 * WaterfallColour and repeats the row as WaterfallRowHeight asks, and paintEvent draws the ring in
 * two parts. AddSweep calls Fit first, because Fit gives Rows a size of at least one pixel each
 * way, which the arithmetic modulo h needs.
 */
#include "Waterfall.h"

#include <QPainter>

#include <algorithm>
#include <array>

namespace {

// Weak signals dark blue, through cyan and yellow, to red at full scale.
struct Stop {
    double At;
    int R, G, B;
};
constexpr Stop Stops[] = {
    {0.0, 0, 0, 64}, {0.25, 0, 0, 255}, {0.5, 0, 255, 255}, {0.75, 255, 255, 0}, {1.0, 255, 0, 0},
};

} // namespace

QRgb WaterfallColour(int32_t v, int32_t levels) {
    if (v <= 0 || levels <= 0) return qRgb(0, 0, 0);
    const double f = std::clamp(double(v) / double(levels), 0.0, 1.0);
    size_t i = 1;
    // Stops at the last segment, so f = 1.0 still has a stop above it. For v 5 of 8 levels f is
    // 0.625, i ends at 3 and t is 0.5: (128, 255, 128).
    while (i + 1 < std::size(Stops) && f > Stops[i].At)
        ++i;
    const Stop& a = Stops[i - 1];
    const Stop& b = Stops[i];
    const double t = (f - a.At) / (b.At - a.At);
    auto mix = [t](int x, int y) { return int(x + (y - x) * t + 0.5); };
    return qRgb(mix(a.R, b.R), mix(a.G, b.G), mix(a.B, b.B));
}

int WaterfallRowHeight(int heightPx, std::chrono::milliseconds pass) {
    // Adding half the divisor rounds to the nearest row: 600 pixels and a 200 ms pass give 135000
    // / 30000, so 4 rows.
    const int64_t rows = (int64_t{heightPx} * pass.count() + WaterfallSeconds * 500) /
                         (int64_t{WaterfallSeconds} * 1000);
    return int(std::clamp<int64_t>(rows, 1, std::max(1, heightPx / WaterfallMinRows)));
}

Waterfall::Waterfall(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setToolTip(tr("One row per sweep, the newest on top"));
}

void Waterfall::AddSweep(const int32_t* cells, int count, int32_t levels,
                         std::chrono::milliseconds pass) {
    if (!Showing() || count <= 0 || levels <= 0) return;
    Fit();
    const int w = Rows.width();
    const int h = Rows.height();
    Newest = (Newest + h - 1) % h;
    auto* row = reinterpret_cast<QRgb*>(Rows.scanLine(Newest));
    for (int x = 0; x < w; ++x) {
        // 10 cells on 4 columns give column 1 the cells 2 to 4. With fewer cells than columns hi
        // could fall below lo; max then keeps one cell.
        const int lo = int(int64_t{x} * count / w);
        const int hi = std::max(lo, int(int64_t{x + 1} * count / w) - 1);
        const int32_t v = *std::max_element(cells + lo, cells + hi + 1);
        row[x] = WaterfallColour(v, levels);
    }
    for (int more = WaterfallRowHeight(h, pass) - 1; more > 0; --more) {
        Newest = (Newest + h - 1) % h;
        std::copy_n(row, w, reinterpret_cast<QRgb*>(Rows.scanLine(Newest)));
    }
    update();
}

void Waterfall::Clear() {
    Rows.fill(Qt::black);
    Newest = 0;
    update();
}

QImage Waterfall::Picture() const {
    QImage out(Rows.size(), QImage::Format_RGB32);
    for (int y = 0; y < Rows.height(); ++y)
        std::copy_n(reinterpret_cast<const QRgb*>(Rows.constScanLine((Newest + y) % Rows.height())),
                    Rows.width(), reinterpret_cast<QRgb*>(out.scanLine(y)));
    return out;
}

void Waterfall::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (Rows.isNull()) {
        p.fillRect(rect(), Qt::black);
        return;
    }
    const int h = Rows.height();
    // With 100 rows and Newest at 30, rows 30 to 99 are drawn from the top and rows 0 to 29 below
    // them, from y 70.
    p.drawImage(QPoint(0, 0), Rows, QRect(0, Newest, Rows.width(), h - Newest));
    if (Newest > 0) p.drawImage(QPoint(0, h - Newest), Rows, QRect(0, 0, Rows.width(), Newest));
}

void Waterfall::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Fit();
}

// The rows seen so far stay, stretched to the new width; a waterfall that gets taller shows
// black below them.
void Waterfall::Fit() {
    const QSize size = this->size().expandedTo(QSize(1, 1));
    if (Rows.size() == size) return;
    QImage rows(size, QImage::Format_RGB32);
    rows.fill(Qt::black);
    if (!Rows.isNull()) {
        QPainter p(&rows);
        // Picture puts the ring in display order, so Newest can restart at 0; in a lower widget
        // the oldest rows are cut off.
        p.drawImage(QRect(0, 0, size.width(), Rows.height()), Picture());
    }
    Rows = rows;
    Newest = 0;
}
