#include "Look.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QPalette>
#include <QWidget>

QString FirstInstalledFamily(std::initializer_list<const char*> families) {
    const QStringList installed = QFontDatabase::families();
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
    font.setPixelSize(pixelSize);
    return font;
}

void PaintAsInput(QWidget* widget) {
    QPalette p = widget->palette();
    // A combo box that cannot be typed in is drawn as a button, its arrow part always is.
    const bool button = qobject_cast<QComboBox*>(widget) != nullptr;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Base, InputColour);
        p.setColor(group, QPalette::Text, Qt::black);
        if (button) {
            p.setColor(group, QPalette::Button, InputColour);
            p.setColor(group, QPalette::ButtonText, Qt::black);
        }
    }
    widget->setPalette(p);
}
