// Where the main window opens: as the user left it, when that is still on a screen, else at
// a size that fits the screen there is.
#pragma once

#include <QList>
#include <QRect>

// The window's size without saved geometry, on a screen whose free area is available:
// the default size, no larger than that area.
QSize DefaultWindowSize(const QRect& available);
// The saved place when enough of its top is on one of the screens (their free areas, the
// first the primary); else the saved size, fitted with its frame to the primary's area,
// centred on it. An empty saved place opens at the default size, centred.
QRect PlaceOnScreens(const QRect& saved, const QList<QRect>& screens);
