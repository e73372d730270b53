// Finds a page's control the way a screen reader or a user names it: by its accessible name;
// null when the page has none of that name (a test then fails at once on it).
#pragma once

#include <QAction>
#include <QString>
#include <QWidget>

template <class T> T* Control(const QWidget* page, const char* name) {
    for (T* w : page->findChildren<T*>())
        if (w->accessibleName() == QLatin1String(name)) return w;
    return nullptr;
}

// A menu item of a page's by its caption (a screen reader's name for it); null when none
// says that now.
inline QAction* MenuItem(const QWidget* page, const char* caption) {
    for (QAction* a : page->findChildren<QAction*>())
        if (a->text().remove(QLatin1Char('&')) == QString::fromUtf8(caption)) return a;
    return nullptr;
}
