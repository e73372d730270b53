// What the window's frequency and step boxes read from a typed text, and the mark of a box
// whose text was refused.
#include "FreqBox.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int32_t LowHz = 100000, HighHz = 1950000000; // the AR8000's range

struct Case {
    const char* Typed;
    int32_t Hz;          // 0: refused
    const char* Problem; // why, when refused
};

TEST(FreqBoxTest, AFrequencyBoxReadsABareNumberAsMegahertz) {
    const Case cases[] = {
        {"144", 144000000, ""},
        {"145.5", 145500000, ""},
        {" 7.074 ", 7074000, ""},
        {".5", 500000, ""},
        {"144M", 144000000, ""},
        {"7.074M", 7074000, ""},
        {"7000k", 7000000, ""},
        {"144000k", 144000000, ""},
        {"145.5MHz", 145500000, ""},
        {"145.5 MHz", 145500000, ""},
        {"145.5mhz", 145500000, ""},
        {"1.2G", 1200000000, ""},
        {"500000Hz", 500000, ""},
        {"1950", 1950000000, ""},
        {"0.1", 100000, ""},
        {"abc", 0,
         "\"abc\" is not a frequency: type it in MHz (145.5) or with its unit (7000k, 7.074M)"},
        {"1.2.3", 0,
         "\"1.2.3\" is not a frequency: type it in MHz (145.5) or with its unit (7000k, 7.074M)"},
        {"145,5", 0,
         "\"145,5\" is not a frequency: type it in MHz (145.5) or with its unit (7000k, 7.074M)"},
        {"0", 0,
         "\"0\" is not a frequency: type it in MHz (145.5) or with its unit (7000k, 7.074M)"},
        {"  ", 0, "Type a frequency: in MHz (145.5) or with its unit (7000k, 7.074M)"},
        {"50k", 0, "0.05 MHz is outside the receiver's range 0.1–1950 MHz"},
        {"2100", 0, "2100 MHz is outside the receiver's range 0.1–1950 MHz"},
        // beyond what 32 bits of hertz hold: said as typed
        {"3000", 0, "3000 MHz is outside the receiver's range 0.1–1950 MHz"},
        {"5G", 0, "5G is outside the receiver's range 0.1–1950 MHz"},
    };
    for (const Case& c : cases) {
        const FreqReading r = ReadFreqBox(QString::fromLatin1(c.Typed), LowHz, HighHz);
        EXPECT_EQ(r.Hz, c.Hz) << c.Typed;
        EXPECT_EQ(r.Problem.toStdString(), c.Problem) << c.Typed;
        EXPECT_EQ(r.Read(), c.Hz != 0) << c.Typed;
    }
    // Without a receiver's limits only what no frequency can be is refused.
    EXPECT_EQ(ReadFreqBox(QStringLiteral("2100")).Hz, 2100000000);
    EXPECT_EQ(ReadFreqBox(QStringLiteral("50k")).Hz, 50000);
    EXPECT_EQ(ReadFreqBox(QStringLiteral("3000")).Problem.toStdString(),
              "3000 MHz is above the highest frequency the program holds, 2147.483647 MHz");
}

TEST(FreqBoxTest, AStepBoxReadsABareNumberAsHertz) {
    const char* const notAStep =
        "\"%s\" is not a step: type it in whole hertz (12500) or with its unit (12.5k)";
    const auto refused = [&](const char* typed) {
        return QString::asprintf(notAStep, typed).toStdString();
    };
    const struct {
        const char* Typed;
        int32_t Hz;
        std::string Problem;
    } cases[] = {
        {"12500", 12500, ""},
        {"50", 50, ""},
        {"12.5k", 12500, ""},
        {"12.5kHz", 12500, ""},
        {"12.5 kHz", 12500, ""},
        {"1KHz", 1000, ""},
        {"0.1M", 100000, ""},
        {"12.5", 0, refused("12.5")}, // no fraction of a hertz: 12.5 kHz was meant
        {"abc", 0, refused("abc")},
        {"0", 0, refused("0")},
        {"", 0, "Type a step: in hertz (12500) or with its unit (12.5k)"},
    };
    for (const auto& c : cases) {
        const FreqReading r = ReadStepBox(QString::fromLatin1(c.Typed));
        EXPECT_EQ(r.Hz, c.Hz) << c.Typed;
        EXPECT_EQ(r.Problem.toStdString(), c.Problem) << c.Typed;
    }
}

// Marked: red, the reason as its tooltip. The mark goes when taken off or as the user edits,
// and the box's own look and hint come back.
TEST(FreqBoxTest, AMarkedBoxIsRedWithTheReasonUntilEdited) {
    QLineEdit box;
    box.setToolTip(QStringLiteral("Left range edge"));
    QPalette own = box.palette();
    own.setColor(QPalette::Active, QPalette::Base, Qt::green);
    own.setColor(QPalette::Disabled, QPalette::Base, Qt::gray);
    box.setPalette(own);
    const auto base = [&](QPalette::ColorGroup g) {
        return box.palette().color(g, QPalette::Base);
    };

    for (int way = 0; way < 2; ++way) {
        MarkBox(&box, QStringLiteral("first reason"));
        MarkBox(&box, QStringLiteral("why not")); // marked again: the newer reason
        EXPECT_EQ(base(QPalette::Active), RefusedColour);
        EXPECT_EQ(base(QPalette::Inactive), RefusedColour);
        EXPECT_EQ(box.toolTip().toStdString(), "why not");
        if (way == 0)
            MarkBox(&box, {});
        else
            QTest::keyClicks(&box, QStringLiteral("1"));
        EXPECT_EQ(base(QPalette::Active), QColor(Qt::green)) << way;
        EXPECT_EQ(base(QPalette::Disabled), QColor(Qt::gray)) << way;
        EXPECT_EQ(box.toolTip().toStdString(), "Left range edge") << way;
    }
    box.setText(QStringLiteral("typed")); // the program's own writing is no edit: stays marked
    MarkBox(&box, QStringLiteral("why not"));
    box.setText(QStringLiteral("written"));
    EXPECT_EQ(base(QPalette::Active), RefusedColour);
    MarkBox(&box, {});
    MarkBox(&box, {}); // taking off what is not there changes nothing
    EXPECT_EQ(box.toolTip().toStdString(), "Left range edge");
}

} // namespace
