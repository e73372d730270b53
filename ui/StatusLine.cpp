#include "StatusLine.h"

#include <QPainter>
#include <QResizeEvent>
#include <QStyleOption>

#include <algorithm>

namespace {

// QStatusBar's own: the message begins 6 pixels in, and ends 12 before the right edge or 2
// before the first widget there.
constexpr int MessageLeft = 6;
constexpr int MessageRightMargin = 12;
constexpr int WidgetGap = 2;
constexpr int LineMargin = 3; // above and below a wrapped message

} // namespace

StatusLine::StatusLine(QWidget* parent) : QStatusBar(parent) {
    connect(this, &QStatusBar::messageChanged, this, [this] {
        Fit();
        update();
    });
}

// A message shows only with the widgets kept on the right; the others are hidden meanwhile.
QRect StatusLine::MessageRect() const {
    int right = width() - MessageRightMargin;
    for (const QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w->isVisible() && w->x() > width() / 2) right = std::min(right, w->x() - WidgetGap);
    return QRect(MessageLeft, 0, std::max(0, right - MessageLeft), height());
}

bool StatusLine::FitsOneLine() const {
    return fontMetrics().horizontalAdvance(currentMessage()) <= MessageRect().width();
}

// Only once shown: before, the bar has no width of its own yet, and the lines it would ask
// for would make the window grow for good.
void StatusLine::Fit() {
    if (!isVisible()) return;
    if (OneLineHeight == 0) OneLineHeight = std::max(minimumHeight(), sizeHint().height());
    int needed = OneLineHeight;
    if (!FitsOneLine()) {
        const QRect room(0, 0, MessageRect().width(), QWIDGETSIZE_MAX);
        needed = std::max(
            needed, fontMetrics().boundingRect(room, Qt::TextWordWrap, currentMessage()).height() +
                        2 * LineMargin);
    }
    if (needed != minimumHeight()) setMinimumHeight(needed);
}

void StatusLine::paintEvent(QPaintEvent* event) {
    if (currentMessage().isEmpty() || FitsOneLine()) {
        QStatusBar::paintEvent(event);
        return;
    }
    QPainter p(this);
    QStyleOption opt;
    opt.initFrom(this);
    style()->drawPrimitive(QStyle::PE_PanelStatusBar, &opt, &p, this);
    p.setPen(palette().windowText().color());
    p.drawText(MessageRect(), Qt::AlignLeading | Qt::AlignVCenter | Qt::TextWordWrap,
               currentMessage());
}

void StatusLine::resizeEvent(QResizeEvent* event) {
    QStatusBar::resizeEvent(event);
    if (event->size().width() != event->oldSize().width()) Fit();
}

void StatusLine::showEvent(QShowEvent* event) {
    QStatusBar::showEvent(event);
    Fit();
}
