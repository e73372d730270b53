#include "SpectrumScale.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int TickPx = 4;
constexpr int Padding = 3;
constexpr int Percents[] = {0, 25, 50, 75, 100};

// Decimals that show every multiple of step in unit exactly.
int DecimalsFor(int64_t step, int64_t unit) {
    int decimals = 0;
    for (int64_t place = unit; place > 1 && step % place != 0; place /= 10)
        ++decimals;
    return decimals;
}

QString InUnit(int64_t hz, int64_t unit, int decimals) {
    return QString::number(double(hz) / double(unit), 'f', decimals);
}

QColor ScaleText() {
    return {200, 200, 200};
}

} // namespace

AxisLabels FrequencyTicks(int64_t minHz, int64_t maxHz, int widthPx, const QFontMetrics& metrics) {
    AxisLabels out;
    const int64_t span = maxHz - minHz;
    if (span <= 0 || widthPx <= 0) return out;
    const int64_t unit = maxHz >= 1000000 ? 1000000 : 1000;
    out.Unit = unit == 1000000 ? QCoreApplication::translate("SpectrumScale", "MHz")
                               : QCoreApplication::translate("SpectrumScale", "kHz");
    const int gap = 2 * metrics.averageCharWidth();
    int64_t step = 0;
    int decimals = 0;
    for (int64_t decade = 1; step == 0 && decade <= span; decade *= 10) {
        for (int64_t m : {1, 2, 5}) {
            const int64_t s = m * decade;
            const int d = DecimalsFor(s, unit);
            const int labelPx = metrics.horizontalAdvance(InUnit(maxHz, unit, d));
            if (s * widthPx / span >= labelPx + gap) {
                step = s;
                decimals = d;
                break;
            }
        }
    }
    if (step == 0) return out; // too narrow for even one spacing of labels
    for (int64_t hz = (minHz + step - 1) / step * step; hz <= maxHz; hz += step) {
        AxisTick t;
        t.Hz = hz;
        t.X = static_cast<int>((hz - minHz) * widthPx / span);
        t.Text = InUnit(hz, unit, decimals);
        const int w = metrics.horizontalAdvance(t.Text);
        if (t.X - w / 2 < 0 || t.X - w / 2 + w > widthPx) continue;
        out.Ticks.push_back(std::move(t));
    }
    return out;
}

int LevelRow(int percent, int height) {
    return std::clamp(height - percent * (height - 1) / 100, 0, height - 1);
}

FrequencyAxis::FrequencyAxis(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize FrequencyAxis::sizeHint() const {
    return {100, fontMetrics().height() + TickPx + Padding};
}

void FrequencyAxis::SetRange(int64_t minHz, int64_t maxHz) {
    MinHz = minHz;
    MaxHz = maxHz;
    Relabel();
}

void FrequencyAxis::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Relabel();
}

void FrequencyAxis::Relabel() {
    const QString unit = Shown.Unit;
    Shown = FrequencyTicks(MinHz, MaxHz, width(), fontMetrics());
    if (Shown.Unit != unit) emit UnitChanged(Shown.Unit);
    update();
}

void FrequencyAxis::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    p.setPen(ScaleText());
    const QFontMetrics m = fontMetrics();
    for (const AxisTick& t : Shown.Ticks) {
        p.drawLine(t.X, 0, t.X, TickPx - 1);
        const int w = m.horizontalAdvance(t.Text);
        p.drawText(t.X - w / 2, TickPx + m.ascent(), t.Text);
    }
}

LevelScale::LevelScale(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setFixedWidth(ColumnWidth());
}

int LevelScale::ColumnWidth() const {
    return fontMetrics().horizontalAdvance(QStringLiteral("100%")) + TickPx + 2 * Padding;
}

QSize LevelScale::sizeHint() const {
    return {ColumnWidth(), 100};
}

void LevelScale::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    p.setPen(ScaleText());
    const QFontMetrics m = fontMetrics();
    const int h = height();
    for (int percent : Percents) {
        const int y = LevelRow(percent, h);
        p.drawLine(width() - TickPx, y, width() - 1, y);
        const QString text = QString::number(percent) + QLatin1Char('%');
        // Each label beside its tick, kept inside the scale at both ends.
        const int base = std::clamp(y + m.ascent() / 2, m.ascent(), h - m.descent());
        p.drawText(width() - TickPx - Padding - m.horizontalAdvance(text), base, text);
    }
}
