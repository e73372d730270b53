/*
 * Picks installed fonts, recolours input boxes and draws a small tab icon. Both the display and
 * the monospace font get their family from one lookup, which needs the QApplication to exist, as
 * the icon's pixmap does. Nothing is cached, so each call does its work anew.
 */
#include "Look.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPolygonF>
#include <QWidget>

QString FirstInstalledFamily(std::initializer_list<const char*> families) {
    const QStringList installed = QFontDatabase::families();
    // List order is preference: the first match wins, even if later families are installed too.
    for (const char* f : families)
        if (installed.contains(QString::fromLatin1(f), Qt::CaseInsensitive))
            return QString::fromLatin1(f);
    return QApplication::font().family();
}

QFont DisplayFont(int pixelSize) {
    QFont font(FirstInstalledFamily(
        {"Impact", "DejaVu Sans Condensed", "Liberation Sans Narrow", "DejaVu Sans"}));
    font.setPixelSize(pixelSize);
    font.setBold(true);
    return font;
}

QFont MonoFamily() {
    QFont font;
    font.setFamily(FirstInstalledFamily({"DejaVu Sans Mono", "Liberation Mono"}));
    font.setStyleHint(QFont::Monospace);
    return font;
}

QFont MonoFont(int pixelSize) {
    QFont font = MonoFamily();
    // An explicit size stops the widget inheriting one.
    font.setPixelSize(pixelSize);
    return font;
}

void PaintAsInput(QWidget* widget) {
    QPalette p = widget->palette();
    // A combo box that cannot be typed in is drawn as a button, its arrow part always is.
    const bool button = qobject_cast<QComboBox*>(widget) != nullptr;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Base, InputColour);
        // Fixed black stays readable on the light background even under a dark theme's palette.
        p.setColor(group, QPalette::Text, Qt::black);
        if (button) {
            p.setColor(group, QPalette::Button, InputColour);
            p.setColor(group, QPalette::ButtonText, Qt::black);
        }
    }
    widget->setPalette(p);
}

QIcon DrivingMark() {
    constexpr int Size = 16;
    QPixmap picture(Size, Size);
    // A new pixmap's contents are undefined until filled.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0, 90, 0));
    p.setBrush(QColor(40, 190, 40));
    // Centred vertically: 2.5 to 13.5 has its middle at 8, half of 16.
    const QPolygonF triangle({QPointF(3.5, 2.5), QPointF(13.5, 8), QPointF(3.5, 13.5)});
    p.drawPolygon(triangle);
    // Painting must end before the icon takes the pixmap.
    p.end();
    return QIcon(picture);
}
