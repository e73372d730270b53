/*
 * Two widgets draw a signal level: a bar with a percent and a raw scale, and a chart of its recent
 * course. The bar reads the progress bar's value, which is the level plus one so that 0 can mean
 * no reading. The chart keeps timed points, drops those older than its span as new ones arrive and
 * places them by their age against the newest, so levels must be added in time order.
 */
#include "LevelMeter.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr int PercentTicks = 10; // a tick each 10 %
constexpr int RawTicks = 8;      // and each eighth of the raw range
constexpr int ScaleRows = 3;     // percent scale, bar, raw scale

} // namespace

LevelMeter::LevelMeter(QWidget* parent) : QProgressBar(parent) {
    setTextVisible(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize LevelMeter::sizeHint() const {
    return {300, fontMetrics().height() * ScaleRows + 8};
}

void LevelMeter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QFontMetrics fm = fontMetrics();
    const int row = fm.height();
    // The top level, one less than the maximum, and at least 1 because it is divided by below.
    // With a maximum of 64, value 33 is level 32 and reads 32 * 100 / 63 = 50 %.
    const int raw = std::max(1, maximum() - 1);
    const QString reading =
        value() > 0 ? tr("%1 %  (level %2)").arg((value() - 1) * 100 / raw).arg(value() - 1)
                    : tr("no reading");
    // Measured on a sample text rather than the reading, so the bar keeps its width as the level
    // changes.
    const int numberWidth = fm.horizontalAdvance(tr("100 %  (level 63)")) + 12;
    // Half a "100" is left free at either end for the labels centred on the outermost ticks.
    const QRect bar(fm.horizontalAdvance(QStringLiteral("100")) / 2, row + 2,
                    width() - numberWidth - fm.horizontalAdvance(QStringLiteral("100")), row + 2);
    const QColor ink = palette().color(QPalette::WindowText);
    p.fillRect(bar, palette().color(QPalette::Base));
    if (value() > 0) {
        const int filled = bar.width() * (value() - 1) / raw;
        p.fillRect(bar.left(), bar.top(), filled, bar.height(),
                   palette().color(QPalette::Highlight));
    }
    p.setPen(ink);
    p.drawRect(bar.adjusted(0, 0, -1, -1));
    auto tick = [&](double fraction, int y0, int y1, const QString& label, int labelTop) {
        const int x = bar.left() + int(fraction * (bar.width() - 1));
        p.drawLine(x, y0, x, y1);
        const int w = fm.horizontalAdvance(label);
        p.drawText(QRect(x - w / 2, labelTop, w, row), Qt::AlignCenter, label);
    };
    for (int i = 0; i <= PercentTicks; i += 2)
        tick(double(i) / PercentTicks, bar.top() - 3, bar.top(), QString::number(i * 10), 0);
    // Raw ticks on round numbers, and one at the top of the range.
    const int rawStep = std::max(1, (raw + 1) / RawTicks);
    // A step of 0 would never end this loop, hence the minimum of 1 above. A tick closer than half
    // a step to the top is left out, as it would crowd the last label: with raw 65 and step 8, 64
    // is skipped and 56 stays.
    for (int v = 0; v <= raw; v += rawStep)
        if (v == 0 || raw - v >= rawStep / 2)
            tick(double(v) / raw, bar.bottom(), bar.bottom() + 3, QString::number(v),
                 bar.bottom() + 3);
    tick(1.0, bar.bottom(), bar.bottom() + 3, QString::number(raw), bar.bottom() + 3);
    p.drawText(QRect(width() - numberWidth + 8, 0, numberWidth - 8, height()),
               Qt::AlignVCenter | Qt::AlignLeft, reading);
}

LevelChart::LevelChart(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setToolTip(tr("Signal level over the last minute"));
    setAccessibleName(tr("Level history"));
}

void LevelChart::SetMaxLevel(int maxLevel) {
    // At least 1, since paintEvent divides by it.
    MaxLevel = std::max(1, maxLevel);
    update();
}

// Age is measured against when, not the clock: without new levels nothing is dropped and the chart
// stands still.
void LevelChart::AddLevel(Clock::time_point when, int level) {
    Kept.push_back({when, level});
    while (!Kept.empty() && Kept.front().When < when - Span)
        Kept.pop_front();
    update();
}

void LevelChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect area = rect().adjusted(0, 0, -1, -1);
    p.fillRect(area, palette().color(QPalette::Base));
    p.setPen(palette().color(QPalette::Mid));
    for (int s = 10; s < Span.count(); s += 10) { // a line each 10 s
        const int x = area.right() - int(int64_t{area.width()} * s / Span.count());
        p.drawLine(x, area.top(), x, area.bottom());
    }
    p.drawRect(area);
    if (Kept.empty()) return;
    const Clock::time_point newest = Kept.back().When;
    const double perSecond = double(area.width()) / double(Span.count());
    QPainterPath path;
    for (const Point& pt : Kept) {
        // The newest point has age 0 and sits at the right edge; one half of Span old lies half
        // way across.
        const double age = std::chrono::duration<double>(newest - pt.When).count();
        const QPointF at(area.right() - age * perSecond,
                         area.bottom() - double(area.height()) * pt.Level / MaxLevel);
        // A path begun with lineTo would start from the widget's corner (0, 0).
        if (path.elementCount() == 0)
            path.moveTo(at);
        else
            path.lineTo(at);
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(palette().color(QPalette::Highlight), 2));
    p.drawPath(path);
}
