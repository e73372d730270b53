/*
 * Draws a frequency as ten digits and changes it by wheel and keys. A digit is named by its power
 * of ten, so position 0 is the rightmost. Wheel and Up/Down events go through Turn, which steps
 * the value, holds it within the limits and reports it, while SetFrequency only shows a value.
 * Painting and hit testing share the same position and width methods, measured with the font that
 * Face derives from the current height, so a layout change reaches both.
 */
#include "FrequencyDigits.h"

#include "Look.h"

#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

namespace {

constexpr int WheelNotch = 120;     // angle delta of one notch
constexpr int MegahertzDigit = 6;   // digits from here up are never dimmed as leading zeros
constexpr int GroupDigits = 3;      // a point between each three digits below the megahertz
constexpr int PreferredPixels = 56; // the digits' height when the page has room
constexpr int SmallestPixels = 24;

int64_t Power(int position) {
    int64_t p = 1;
    for (int i = 0; i < position; ++i)
        p *= 10;
    return p;
}

} // namespace

FrequencyDigits::FrequencyDigits(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("Frequency digits"));
    setToolTip(tr("Turn the wheel over a digit, or pick one with Left and Right (or a click) "
                  "and change it with Up and Down"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void FrequencyDigits::SetFrequency(int32_t hz) {
    if (hz == ValueHz) return;
    ValueHz = hz;
    update();
}

void FrequencyDigits::SetLimits(int32_t minHz, int32_t maxHz) {
    MinHz = minHz;
    MaxHz = maxHz;
}

// Adding a power of ten to the whole value gives the carry: 99,900,000 Hz with position 5 up one
// becomes 100,000,000. Equal limits, as before SetLimits is called, stop every change; the same
// test keeps the bounds in the order std::clamp needs.
void FrequencyDigits::Turn(int position, int steps) {
    if (steps == 0 || position < FirstTurning || position >= Digits || MaxHz <= MinHz) return;
    // The sum is 64-bit until clamped: a gigahertz step from 2,000,000,000 would not fit in 32
    // bits.
    const int64_t want = std::clamp<int64_t>(ValueHz + steps * Power(position), MinHz, MaxHz);
    if (want == ValueHz) return;
    ValueHz = int32_t(want);
    update();
    emit FrequencyChosen(ValueHz);
}

void FrequencyDigits::Select(int position) {
    SelectedDigit = std::clamp(position, FirstTurning, Digits - 1);
    update();
}

QFont FrequencyDigits::Face() const {
    return DisplayFont(std::max(SmallestPixels, height() * 3 / 4));
}

int FrequencyDigits::DigitWidth() const {
    return QFontMetrics(Face()).horizontalAdvance(QLatin1Char('0')) * 11 / 10;
}

int FrequencyDigits::PointWidth() const {
    return QFontMetrics(Face()).horizontalAdvance(QLatin1Char('.')) * 2;
}

// Left to right: the gigahertz digit down to the hertz one, a point before each group of
// three below the megahertz digit, then the unit; the whole centred.
int FrequencyDigits::DigitLeft(int position) const {
    const int dw = DigitWidth(), pw = PointWidth();
    const int unit = QFontMetrics(Face()).horizontalAdvance(QLatin1Char(' ') + tr("MHz"));
    const int total = Digits * dw + 2 * pw + unit;
    // Counts the points to the left of the digit: position 6 has none, 5 to 3 have one, 2 to 0
    // have two.
    const int points = (position < MegahertzDigit) + (position < MegahertzDigit - GroupDigits);
    return (width() - total) / 2 + (Digits - 1 - position) * dw + points * pw;
}

QRect FrequencyDigits::DigitRect(int position) const {
    if (position < 0 || position >= Digits) return {};
    return {DigitLeft(position), 0, DigitWidth(), height()};
}

// Margins and the gaps of the points belong to no digit and give -1.
int FrequencyDigits::DigitAt(int x) const {
    for (int p = 0; p < Digits; ++p)
        if (x >= DigitLeft(p) && x < DigitLeft(p) + DigitWidth()) return p;
    return -1;
}

// Face uses three quarters of the height, so four thirds of the font size is asked for: 56 gives
// 74, from which Face gets 55.
QSize FrequencyDigits::sizeHint() const {
    const QFontMetrics fm(DisplayFont(PreferredPixels));
    return {fm.horizontalAdvance(QStringLiteral("0 000.000.000 MHz")) * 12 / 10,
            PreferredPixels * 4 / 3};
}

QSize FrequencyDigits::minimumSizeHint() const {
    const QFontMetrics fm(DisplayFont(SmallestPixels));
    return {fm.horizontalAdvance(QStringLiteral("0 000.000.000 MHz")) * 12 / 10,
            SmallestPixels * 4 / 3};
}

void FrequencyDigits::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(Face());
    const QColor ink = palette().color(QPalette::WindowText);
    QColor dim = ink;
    dim.setAlphaF(0.35f);
    int highest = MegahertzDigit; // leading zeros above the megahertz digit are dimmed
    // For 145,500,000 Hz the scan stops at position 8, so on the left only the gigahertz zero is
    // dimmed; below 10 MHz it finds nothing and highest stays at 6.
    for (int d = Digits - 1; d > MegahertzDigit; --d)
        if ((ValueHz / Power(d)) % 10 != 0) {
            highest = d;
            break;
        }
    for (int d = 0; d < Digits; ++d) {
        const QRect cell = DigitRect(d);
        p.setPen(d > highest || d < FirstTurning ? dim : ink);
        p.drawText(cell, Qt::AlignCenter, QString::number((ValueHz / Power(d)) % 10));
        if (d == SelectedDigit) {
            const int bar = std::max(2, height() / 20);
            p.fillRect(cell.left() + 2, cell.bottom() - bar, cell.width() - 4, bar,
                       hasFocus() ? palette().color(QPalette::Highlight) : dim);
        }
    }
    p.setPen(ink);
    for (int d : {MegahertzDigit, MegahertzDigit - GroupDigits})
        p.drawText(QRect(DigitLeft(d) + DigitWidth(), 0, PointWidth(), height()), Qt::AlignCenter,
                   QStringLiteral("."));
    const int unitLeft = DigitLeft(0) + DigitWidth();
    p.drawText(QRect(unitLeft, 0, width() - unitLeft, height()), Qt::AlignVCenter | Qt::AlignLeft,
               QLatin1Char(' ') + tr("MHz"));
}

void FrequencyDigits::wheelEvent(QWheelEvent* event) {
    const int digit = DigitAt(int(event->position().x()));
    if (digit < 0) {
        event->ignore();
        return;
    }
    // Some wheels send less than a notch per event: three deltas of 50 make 150, which is one
    // notch turned and 30 kept. Division truncates toward zero, so turning down works the same way
    // with a negative rest.
    WheelRest += event->angleDelta().y();
    const int notches = WheelRest / WheelNotch;
    WheelRest -= notches * WheelNotch;
    Select(digit);
    // Turn gets the digit under the pointer, not the clamped selection: over the two lowest digits
    // the choice moves to the 100 Hz one but the value stays.
    Turn(digit, notches);
    event->accept();
}

void FrequencyDigits::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left:
        Select(SelectedDigit + 1);
        break;
    case Qt::Key_Right:
        Select(SelectedDigit - 1);
        break;
    case Qt::Key_Up:
        Turn(SelectedDigit, 1);
        break;
    case Qt::Key_Down:
        Turn(SelectedDigit, -1);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void FrequencyDigits::mousePressEvent(QMouseEvent* event) {
    const int digit = DigitAt(int(event->position().x()));
    // A click beside the digits (-1) or on the two lowest ones only takes the focus.
    if (digit >= FirstTurning) Select(digit);
    setFocus(Qt::MouseFocusReason);
}
