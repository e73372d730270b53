// Frequencies and steps as the user types them into the window's boxes, and the mark of a box
// whose text was refused. The boxes read a bare number as a person means it: MHz in a frequency
// box ("145.5"), hertz in a step box ("12500"); a unit keeps its meaning in both ("7000k",
// "7.074M", "145.5MHz", "12.5kHz"). The files keep TextToFreq's own rule (bare = hertz).
#pragma once

#include <QColor>
#include <QString>

#include <cstdint>

class QLineEdit;

// What a box's text says: the hertz, or why it cannot be taken (for the user).
struct FreqReading {
    int32_t Hz = 0;
    QString Problem; // empty when read
    bool Read() const { return Problem.isEmpty(); }
};

// A frequency box's text. With a receiver's limits (highHz > 0) a value outside lowHz..highHz
// is refused as outside the receiver's range. GUI thread.
FreqReading ReadFreqBox(const QString& text, int32_t lowHz = 0, int32_t highHz = 0);
// A step box's text: a bare number is whole hertz. GUI thread.
FreqReading ReadStepBox(const QString& text);

// The background of a box whose text was refused.
inline const QColor RefusedColour{255, 160, 160};

// Marks box as refused, the reason in its tooltip; an empty problem takes the mark off again,
// and so does the user's next edit of the box. GUI thread.
void MarkBox(QLineEdit* box, const QString& problem);
