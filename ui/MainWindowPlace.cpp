// The window's geometry and splitter kept in the settings file, and where it opens.
#include "WindowPlace.h"

#include "IniFile.h"
#include "MainWindow.h"
#include "SearchPage.h"
#include "Settings.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace {

// A saved place is kept while this much of the window's top stays on a screen: enough to
// grab it by the title bar.
constexpr int MinOnScreenWidth = 120;
constexpr int MinOnScreenHeight = 40;
// Room for the window manager's frame around the window: its borders and title bar.
constexpr int FrameBorder = 8;
constexpr int FrameTitle = 32;

} // namespace

QSize DefaultWindowSize(const QRect& available) {
    return QSize(Default::WindowWidth, Default::WindowHeight).boundedTo(available.size());
}

QRect PlaceOnScreens(const QRect& saved, const QList<QRect>& screens) {
    if (screens.isEmpty()) return saved;
    // The title bar's strip: the part a user needs to see to move the window.
    const QRect top(saved.topLeft(), QSize(saved.width(), MinOnScreenHeight));
    for (const QRect& screen : screens) {
        const QRect seen = top.intersected(screen);
        if (!saved.isEmpty() && seen.width() >= std::min(saved.width(), MinOnScreenWidth) &&
            seen.height() >= MinOnScreenHeight)
            return saved;
    }
    const QRect area =
        screens.front().adjusted(FrameBorder, FrameTitle, -FrameBorder, -FrameBorder);
    const QSize size =
        saved.isEmpty() ? DefaultWindowSize(area) : saved.size().boundedTo(area.size());
    QRect placed(QPoint(), size);
    placed.moveCenter(area.center());
    return placed;
}

// An absent width or height is no saved place: the default size, centred.
void MainWindow::RestoreWindow(const IniFile& ini) {
    const QRect saved(ini.ReadInt(Key::WindowLeft, 0), ini.ReadInt(Key::WindowTop, 0),
                      ini.ReadInt(Key::WindowWidth, 0), ini.ReadInt(Key::WindowHeight, 0));
    QList<QRect> screens;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        screens << primary->availableGeometry();
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen()) screens << screen->availableGeometry();
    setGeometry(PlaceOnScreens(saved.isValid() ? saved : QRect(), screens));
    if (ini.ReadBool(Key::WindowMaximised, false))
        setWindowState(windowState() | Qt::WindowMaximized);
}

// The normal place of a maximised window: where it goes back to when it is restored.
void MainWindow::WriteWindowSettings(IniFile& ini) const {
    const QRect normal = isMaximized() ? normalGeometry() : geometry();
    ini.WriteInt(Key::WindowLeft, normal.left());
    ini.WriteInt(Key::WindowTop, normal.top());
    ini.WriteInt(Key::WindowWidth, normal.width());
    ini.WriteInt(Key::WindowHeight, normal.height());
    ini.WriteBool(Key::WindowMaximised, isMaximized());
    // The page holds the splitter's height once it has read the settings.
    if (StartupDone) ini.WriteInt(Key::WindowSearchSplit, SearchSheet->WaterfallHeight());
}
