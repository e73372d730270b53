/*
 * Turns clicks on two auto-repeating buttons into calls of Press, so holding an arrow repeats the
 * whole cycle.
 */
#include "UpDownPair.h"

#include <QHBoxLayout>
#include <QToolButton>

UpDownPair::UpDownPair(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    LeftArrow = new QToolButton(this);
    LeftArrow->setArrowType(Qt::LeftArrow);
    RightArrow = new QToolButton(this);
    RightArrow->setArrowType(Qt::RightArrow);
    for (QToolButton* b : {LeftArrow, RightArrow}) {
        b->setAutoRepeat(true);
        b->setMinimumSize(36, 28);
        row->addWidget(b);
    }
    connect(LeftArrow, &QToolButton::clicked, this, [this] { Press(Down); });
    connect(RightArrow, &QToolButton::clicked, this, [this] { Press(Up); });
}

void UpDownPair::Press(Button button) {
    bool allow = true;
    // The listener must answer before emit returns, since allow is a local read on the next line.
    emit Changing(&allow);
    if (allow) {
        int next = Position + (button == Up ? 1 : -1);
        if (next >= Min && next <= Max) Position = next;
    }
    // Sent even when the change was refused or hit a limit.
    emit Click(button);
}
