#include "StatusText.h"

#include "FreqText.h"

#include <cctype>
#include <string>

namespace {

struct Split {
    QString Number, Unit;
};

// FreqToText's "145.35MHz" as its number and its unit.
Split SplitFreq(int32_t hz) {
    const std::string text = FreqToText(hz);
    size_t unit = 0;
    while (unit < text.size() && (std::isdigit(static_cast<unsigned char>(text[unit])) ||
                                  text[unit] == '.' || text[unit] == '-'))
        ++unit;
    return {QString::fromStdString(text.substr(0, unit)),
            QString::fromStdString(text.substr(unit))};
}

} // namespace

QString FreqSpaced(int32_t hz) {
    const Split s = SplitFreq(hz);
    return s.Unit.isEmpty() ? s.Number : s.Number + QLatin1Char(' ') + s.Unit;
}

QString RangeSpaced(int32_t lowHz, int32_t highHz) {
    const Split low = SplitFreq(lowHz), high = SplitFreq(highHz);
    const QString dash = QStringLiteral("\u2013");
    if (low.Unit == high.Unit) return low.Number + dash + FreqSpaced(highHz);
    return FreqSpaced(lowHz) + dash + FreqSpaced(highHz);
}
