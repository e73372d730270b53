#include "Look.h"

#include <QApplication>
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

QFont MonoFont(int pixelSize) {
    QFont font(FirstInstalledFamily({"DejaVu Sans Mono", "Liberation Mono"}));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(pixelSize);
    return font;
}

void PaintAsInput(QWidget* widget) {
    QPalette p = widget->palette();
    p.setColor(QPalette::Base, InputColour);
    p.setColor(QPalette::Text, Qt::black);
    widget->setPalette(p);
}
