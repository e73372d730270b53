// Draws the lines of the scan list: each line of fixed height is drawn by the window's
// ScanListDrawItem from the channel at the line's index.
#pragma once

#include <QPainter>
#include <QStyledItemDelegate>

#include <functional>

class ScanListDelegate : public QStyledItemDelegate {
public:
    // draw(painter, line index, line rectangle, the line has the keyboard focus)
    using DrawFn = std::function<void(QPainter&, int, const QRect&, bool)>;

    ScanListDelegate(int lineHeight, DrawFn draw, QObject* parent)
        : QStyledItemDelegate(parent), LineHeight(lineHeight), Draw(std::move(draw)) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        painter->save();
        Draw(*painter, index.row(), option.rect, (option.state & QStyle::State_HasFocus) != 0);
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), LineHeight};
    }

private:
    int LineHeight;
    DrawFn Draw;
};
