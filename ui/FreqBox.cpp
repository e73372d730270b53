/*
 * Reads the text of a frequency or step box into hertz, or into a sentence saying what is wrong
 * with it, and shows such a sentence on the box. Both readers tidy the text and rely on
 * TextToFreq, taking 0 as a refusal; a bare number means megahertz for a frequency but hertz for a
 * step. MarkBox works on its own from the problem text it is given, keeping the box's former
 * tooltip and palette in properties of the box until the mark goes.
 */
#include "FreqBox.h"

#include "FreqText.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPalette>
#include <QRegularExpression>
#include <QVariant>

#include <limits>

namespace {

// Where a marked box keeps what the mark replaced.
constexpr const char* MarkedKey = "tunerixRefused";
constexpr const char* HintKey = "tunerixHint";
constexpr const char* PaletteKey = "tunerixPalette";

QString Tr(const char* text) {
    return QCoreApplication::translate("FreqBox", text);
}

// Blanks around the text and between the number and its unit ("145.5 MHz") are no part of it.
QString Tidy(const QString& text) {
    // The lookahead leaves the unit in place: "145.5 MHz" becomes "145.5MHz", while "145 5" keeps
    // its blank because no unit letter follows.
    static const QRegularExpression gap(QStringLiteral("^([0-9.]+)\\s+(?=[kKmMgGhH])"));
    return text.trimmed().replace(gap, QStringLiteral("\\1"));
}

bool IsBare(const QString& text) {
    static const QRegularExpression bare(QStringLiteral("^[0-9.]+$"));
    return bare.match(text).hasMatch();
}

// A number with an optional unit that TextToFreq refused only for being too large for 32 bits.
bool IsTooHigh(const QString& text) {
    static const QRegularExpression number(
        QStringLiteral("^([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([kKmMgG])?([hH][zZ])?$"));
    // Without this test "0" or "0.0M" would be reported as too high instead of as no frequency.
    static const QRegularExpression nonZero(QStringLiteral("[1-9]"));
    return number.match(text).hasMatch() && text.contains(nonZero);
}

QString Mhz(int32_t hz) {
    return QString::fromStdString(MegahertzText(hz));
}

} // namespace

// A highHz of 0 or less means no limits. "145.5" is read as "145.5M", 145500000 Hz; "5000" becomes
// "5000M", which 32 bits cannot hold, so the message quotes the typed text rather than a converted
// number.
FreqReading ReadFreqBox(const QString& text, int32_t lowHz, int32_t highHz) {
    const QString tidy = Tidy(text);
    const bool bare = IsBare(tidy);
    const QString withUnit = bare ? tidy + QLatin1Char('M') : tidy;
    FreqReading r;
    r.Hz = TextToFreq(withUnit.toStdString());
    const bool limited = highHz > 0;
    if (r.Hz == 0 && IsTooHigh(withUnit)) {
        const QString typed = bare ? tidy + QCoreApplication::translate("FreqBox", " MHz") : tidy;
        r.Problem = limited ? Tr("%1 is outside the receiver's range %2–%3 MHz")
                                  .arg(typed, Mhz(lowHz), Mhz(highHz))
                            : Tr("%1 is above the highest frequency the program holds, %2 MHz")
                                  .arg(typed, Mhz(std::numeric_limits<int32_t>::max()));
    } else if (r.Hz == 0) {
        r.Problem = tidy.isEmpty()
                        ? Tr("Type a frequency: in MHz (145.5) or with its unit (7000k, 7.074M)")
                        : Tr("\"%1\" is not a frequency: type it in MHz (145.5) or with its unit "
                             "(7000k, 7.074M)")
                              .arg(tidy);
    } else if (limited && (r.Hz < lowHz || r.Hz > highHz)) {
        r.Problem = Tr("%1 MHz is outside the receiver's range %2–%3 MHz")
                        .arg(Mhz(r.Hz), Mhz(lowHz), Mhz(highHz));
    }
    // A frequency outside the limits still has its own value in Hz here; a reading that Read()
    // turns down must not pass it on.
    if (!r.Read()) r.Hz = 0;
    return r;
}

FreqReading ReadStepBox(const QString& text) {
    const QString tidy = Tidy(text);
    FreqReading r;
    // TextToFreq drops a bare number's fraction of a hertz: "12.5" would be a step of 12 Hz.
    if (!IsBare(tidy) || !tidy.contains(QLatin1Char('.'))) r.Hz = TextToFreq(tidy.toStdString());
    if (r.Hz == 0)
        r.Problem =
            tidy.isEmpty()
                ? Tr("Type a step: in hertz (12500) or with its unit (12.5k)")
                : Tr("\"%1\" is not a step: type it in whole hertz (12500) or with its unit "
                     "(12.5k)")
                      .arg(tidy);
    return r;
}

void MarkBox(QLineEdit* box, const QString& problem) {
    const bool marked = box->property(MarkedKey).toBool();
    if (problem.isEmpty()) {
        if (!marked) return;
        box->setProperty(MarkedKey, false);
        box->setToolTip(box->property(HintKey).toString());
        box->setPalette(box->property(PaletteKey).value<QPalette>());
        return;
    }
    // Saved on the first mark only: a second mark in a row would otherwise store the first one's
    // tooltip and colour as the originals.
    if (!marked) {
        box->setProperty(MarkedKey, true);
        box->setProperty(HintKey, box->toolTip());
        box->setProperty(PaletteKey, QVariant::fromValue(box->palette()));
        // textEdited is emitted for the user's typing, not for setText, so the first keystroke
        // clears the mark and a text set by the program leaves it.
        QObject::connect(
            box, &QLineEdit::textEdited, box, [box] { MarkBox(box, {}); },
            Qt::SingleShotConnection);
    }
    box->setToolTip(problem);
    QPalette p = box->palette();
    // The Disabled group is left out, so a disabled box keeps its usual background.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        p.setColor(group, QPalette::Base, RefusedColour);
    box->setPalette(p);
}
