// What a page may ask of the window that holds it: the receiver engine, which page the
// receiver works for and taking it, showing a page, the status bar. Pages know each other only
// through the window's wiring of their signals, never through this.
#pragma once

#include "ReceiverEngine.h"

class QString;

enum class PageId { Tune, Freqs, Scan, Search, Console, Activity, About, Memory };

class PageHost {
public:
    virtual ~PageHost() = default;

    virtual ReceiverEngine& Engine() = 0;
    // The page whose settings the receiver holds, as the origin of requests made now.
    virtual Origin CurrentOrigin() const = 0;
    // The receiver works for page from now on (without showing it, and without giving it the
    // page's settings: the caller sends what it starts with); the activities follow, and what
    // the other pages ran stops.
    virtual void MakeCurrent(PageId page) = 0;
    // The user started something on page: it becomes current, and when it was not, its own
    // settings go to the receiver (Enter) before its activity starts. Nothing without a
    // receiver.
    virtual void TakeFor(PageId page) = 0;
    // Shows a page without the page-change handling.
    virtual void ShowPage(PageId page) = 0;
    virtual PageId ShownPage() const = 0;
    virtual bool IsConnected() const = 0;
    // Handlers do nothing while controls are being written or once shut-down has begun.
    virtual bool Ignoring() const = 0;
    // Puts text on the status bar; repainted at once where the user must see it now.
    virtual void ShowStatus(const QString& text, bool repaintNow = false) = 0;
    // A mistake of the user's that needs no box: in red on the status bar, for a few seconds.
    virtual void ShowProblem(const QString& text) = 0;
    // How the running search or scan is getting on, in the status bar's own corner: results
    // shown with ShowStatus stay readable meanwhile.
    virtual void ShowProgress(const QString& text) = 0;
    // The sweep or scan that should run may have changed: the window starts or stops it.
    virtual void ActivityChanged() = 0;
    // The lockouts changed: the window saves them, and the search and the scan follow.
    virtual void LockoutsChanged() = 0;
};
