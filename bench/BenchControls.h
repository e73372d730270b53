// A page's control by its accessible name, as the tests find it; null when there is none.
#pragma once

#include <QString>
#include <QWidget>

template <class T> T* Control(QWidget* page, const char* name) {
    for (T* w : page->findChildren<T*>())
        if (w->accessibleName() == QLatin1String(name)) return w;
    return nullptr;
}
