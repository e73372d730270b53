// The frames of the Freqs, Scan, Console and AR8000 pages: each gets its layout and the
// members that start-up and shut-down touch; the pages' own code fills them in.
#include "Unit1.h"

#include "QtTreeView.h"
#include "WinEntry.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

void TMain::DestroyEntries() {
    SearchFolder = nullptr; // a node of the tree, which goes with the root
    delete RootEntry;
    RootEntry = nullptr;
    delete CutEntry;
    CutEntry = nullptr;
    delete ScanRoot;
    ScanRoot = nullptr;
    delete ScanClip;
    ScanClip = nullptr;
}
