// The input boxes' look: light green while enabled, the palette's greyed look when disabled,
// in the colours the style draws each kind of box with.
#include "Look.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

// Failures name the colours.
void PrintTo(const QColor& c, std::ostream* out) {
    *out << c.name().toStdString();
}

namespace {

// Green well above red and blue: the input colour and the shades the style makes of it.
bool IsGreen(QRgb c) {
    return qGreen(c) > std::max(qRed(c), qBlue(c)) + 40;
}

int GreenPixels(QWidget& box) {
    const QImage img = box.grab().toImage();
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += IsGreen(img.pixel(x, y));
    return n;
}

} // namespace

TEST(LookTest, InputBoxesAreGreenOnlyWhileEnabled) {
    QLineEdit edit(QStringLiteral("145.5"));
    QComboBox choice; // drawn as a button
    choice.addItem(QStringLiteral("NFM"));
    QComboBox typed;
    typed.setEditable(true);
    typed.addItem(QStringLiteral("12.5kHz"));
    const struct {
        const char* Name;
        QWidget* Box;
        QPalette::ColorRole Background, Foreground; // what the style fills and writes with
    } boxes[] = {
        {"line edit", &edit, QPalette::Base, QPalette::Text},
        {"combo box", &choice, QPalette::Button, QPalette::ButtonText},
        {"editable combo box", &typed, QPalette::Base, QPalette::Text},
    };
    for (const auto& b : boxes) {
        PaintAsInput(b.Box);
        b.Box->resize(120, 30);
        EXPECT_EQ(b.Box->palette().color(b.Background), InputColour) << b.Name;
        EXPECT_EQ(b.Box->palette().color(b.Foreground), QColor(Qt::black)) << b.Name;
        EXPECT_GT(GreenPixels(*b.Box), 120 * 30 / 2) << b.Name;

        b.Box->setEnabled(false);
        const QPalette normal = QApplication::palette(b.Box);
        const QPalette& p = b.Box->palette();
        ASSERT_EQ(p.currentColorGroup(), QPalette::Disabled) << b.Name;
        EXPECT_EQ(p.color(b.Background), normal.color(QPalette::Disabled, b.Background)) << b.Name;
        EXPECT_NE(p.color(b.Background), InputColour) << b.Name;
        EXPECT_EQ(p.color(b.Foreground), normal.color(QPalette::Disabled, b.Foreground)) << b.Name;
        EXPECT_NE(p.color(b.Foreground), QColor(Qt::black)) << b.Name;
        EXPECT_EQ(GreenPixels(*b.Box), 0) << b.Name;
    }
}
