// The window's look, defined once: colours and font families shared by the pages.
#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>

class QWidget;

// The background of every input box of the window.
inline const QColor InputColour{128, 255, 128};

// The display face: Impact where installed, else a bold condensed sans that Debian ships.
QFont DisplayFont(int pixelSize);
// A monospace face for the console.
QFont MonoFont(int pixelSize);
// The monospace face alone: a widget given it keeps the size it inherits (the application's
// font size), and follows when that changes.
QFont MonoFamily();
// The first of the families that is installed, else the application's default family.
QString FirstInstalledFamily(std::initializer_list<const char*> families);
// Gives an input box the shared light-green background while it is enabled; disabled, it
// keeps the palette's greyed look.
void PaintAsInput(QWidget* widget);
// The mark on the tab of the page the receiver works for: a small green "playing" triangle.
QIcon DrivingMark();
