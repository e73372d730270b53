// Draws the lines of the scan list: each line, as tall as the list's font needs, is drawn by
// the window's ScanListDrawItem from the channel at the line's index.
#pragma once

#include <QPainter>
#include <QStyledItemDelegate>

#include <functional>

class ScanListDelegate : public QStyledItemDelegate {
public:
    // draw(painter, line index, line rectangle, the line has the keyboard focus)
    using DrawFn = std::function<void(QPainter&, int, const QRect&, bool)>;
    // height(the list's font metrics): the height of every line
    using HeightFn = std::function<int(const QFontMetrics&)>;

    ScanListDelegate(HeightFn height, DrawFn draw, QObject* parent)
        : QStyledItemDelegate(parent), Height(std::move(height)), Draw(std::move(draw)) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        painter->save();
        Draw(*painter, index.row(), option.rect, (option.state & QStyle::State_HasFocus) != 0);
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), Height(option.fontMetrics)};
    }

private:
    HeightFn Height;
    DrawFn Draw;
};
