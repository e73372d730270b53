// Finds a page's control the way a screen reader or a user names it: by its accessible name.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QWidget>

template <class T> T* Control(QWidget* page, const char* name) {
    for (T* w : page->findChildren<T*>())
        if (w->accessibleName() == QLatin1String(name)) return w;
    ADD_FAILURE() << "no control named \"" << name << "\"";
    static T* none = new T; // a stand-in, so that the failing test goes on to its end
    return none;
}
