// The tests' view of the Scan page: its controls found by their accessible names and its
// menu's items by their captions, and the state no control shows exactly (the channel held
// on, the scan's place), with the painting of one line. The cut channel is the database's.
#pragma once

#include "Controls.h"
#include "ScanPage.h"

#include <QCheckBox>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QSpinBox>

struct ScanPageProbe {
    explicit ScanPageProbe(ScanPage& page)
        : Page(page), HeldPos(page.HeldPos), ScanPos(page.ScanPos), SampledPos(page.SampledPos) {}

    ScanPage& Page;
    int32_t& HeldPos;
    int32_t &ScanPos, &SampledPos;

    // The controls, by name.
    QListWidget* ScanList() const { return Control<QListWidget>(&Page, "Scanned frequencies"); }
    QMenu* ScanMenu() const { return Control<QMenu>(&Page, "Scan list menu"); }
    QCheckBox* HoldBox() const { return Control<QCheckBox>(&Page, "Hold on signal"); }
    QScrollBar* HoldThreshold() const { return Control<QScrollBar>(&Page, "Hold threshold"); }
    QSpinBox* ResumeInput() const { return Control<QSpinBox>(&Page, "Resume after"); }
    QAction* ScanCutMenu() const { return MenuItem(&Page, "Cut"); }
    QAction* ScanPasteMenu() const { return MenuItem(&Page, "Paste"); }
    QAction* ScanMuteMenu() const { return MenuItem(&Page, "Mute"); }
    QAction* ScanClearMenu() const { return MenuItem(&Page, "Clear"); }
    // "Lock out" or "Unlock", whichever it says.
    QAction* ScanLockMenu() const {
        QAction* a = MenuItem(&Page, "Lock out");
        return a ? a : MenuItem(&Page, "Unlock");
    }

    // A double-click on the current line, and the painting of one line and its graph.
    void ScanListDblClick() { Page.ScanListDblClick(); }
    void ScanListDrawItem(QPainter& canvas, int index, const QRect& rect, bool focused) {
        Page.ScanListDrawItem(canvas, index, rect, focused);
    }
    void DrawHistory(QPainter& canvas, const int32_t* levels, const QRect& line, QRgb text,
                     QRgb grey) {
        Page.DrawHistory(canvas, levels, line, text, grey);
    }
};

inline ScanPageProbe Probe(ScanPage* page) {
    return ScanPageProbe(*page);
}
