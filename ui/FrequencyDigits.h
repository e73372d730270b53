// A large frequency display tuned digit by digit, as on a front panel: the wheel over a digit,
// or Up/Down on the digit chosen with Left/Right (or a click), changes that digit by one, with
// carry and borrow into the others; the value stays within the limits, reaching a limit
// rather than refusing a change past it. Holds the value in hertz; one setter, one signal.
// GUI thread only.
#pragma once

#include <QWidget>

#include <cstdint>

class FrequencyDigits : public QWidget {
    Q_OBJECT
public:
    static constexpr int Digits = 10; // hertz up to the gigahertz digit
    // The lowest digit that turns: the 100 Hz one (the receiver resolves 50 Hz, so the two
    // below it are shown, dimmed, but do not turn).
    static constexpr int FirstTurning = 2;

    explicit FrequencyDigits(QWidget* parent = nullptr);

    // Shows hz; nothing is emitted.
    void SetFrequency(int32_t hz);
    int32_t Frequency() const { return ValueHz; }
    void SetLimits(int32_t minHz, int32_t maxHz);
    // The digit Up and Down change, as a power of ten (2: the 100 Hz digit).
    int Selected() const { return SelectedDigit; }
    // Where digit position is drawn; empty for a position out of range.
    QRect DigitRect(int position) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The user changed a digit: the new value.
    void FrequencyChosen(int32_t hz);

protected:
    void paintEvent(QPaintEvent*) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // Changes digit position by steps (negative: down), within the limits.
    void Turn(int position, int steps);
    void Select(int position);
    // The digit under x, or -1.
    int DigitAt(int x) const;
    // The left edge of digit position and the width of one digit and of a group's point.
    int DigitLeft(int position) const;
    int DigitWidth() const;
    int PointWidth() const;
    QFont Face() const;

    int32_t ValueHz = 0, MinHz = 0, MaxHz = 0;
    int SelectedDigit = 6; // the megahertz digit
    int WheelRest = 0;     // angle delta short of a notch, kept for the next event
};
