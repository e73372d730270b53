// The Freqs page's tree view: a QTreeView whose next layout can be put off to the event loop.
#pragma once

#include <QTreeView>

class FreqTreeView : public QTreeView {
public:
    using QTreeView::QTreeView;
    // Folders opened until the next event each cost no layout: one is made for them all.
    void DeferLayout() { scheduleDelayedItemsLayout(); }
};
