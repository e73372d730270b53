// How long a piece of work takes as the user sees it, and how long it holds the GUI thread:
// the work is started from the event loop, which then runs with a 0 ms timer ticking until
// the work is seen done. The longest gap between two ticks is the longest the window could
// not answer. Work done in one call on the GUI thread is one gap as long as the work; work
// handed to another thread shows as short gaps, however long it takes.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <functional>

struct Watched {
    double Ms = 0;             // from the start to the work seen done, and the events it left
    double LongestStallMs = 0; // the longest gap between two turns of the event loop
    bool Done = false;         // false: not done within the time allowed
};

// Runs start from the event loop, then the loop until done() holds, and two turns more (the
// layout and painting a view has put off to the next turn). done is asked at every turn.
inline Watched Watch(const std::function<void()>& start, const std::function<bool()>& done,
                     int timeoutMs = 300000) {
    Watched w;
    QElapsedTimer clock;
    QEventLoop loop;
    QTimer probe;
    probe.setInterval(0);
    qint64 last = 0;
    int turnsAfter = -1; // the turns seen since done() first held
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        w.LongestStallMs = std::max(w.LongestStallMs, double(now - last) / 1e6);
        last = now;
        if (turnsAfter < 0 && done()) turnsAfter = 0;
        if (turnsAfter >= 0 && ++turnsAfter > 2) {
            w.Done = true;
            loop.quit();
        }
        if (now > qint64(timeoutMs) * 1000000) loop.quit();
    });
    QTimer::singleShot(0, &loop, [&] {
        clock.start();
        start();
        probe.start();
    });
    loop.exec();
    w.Ms = double(last) / 1e6;
    return w;
}
