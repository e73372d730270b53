/*
 * Backs the widget with an image the owner draws into, and spares the screen a repaint for each
 * small change. InvertColumn changes pixels and reports the area to MarkDirty, which gathers areas
 * until a one-shot timer hands them to update(). FillBars reports nothing, so its caller must ask
 * for the update. Resizing and showing only set Stale; the next paintEvent then emits Paint, so
 * the owner redraws before the copy. Mouse events are passed on as signals.
 */
#include "SearchDisplay.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>

PaintBox::PaintBox(QWidget* parent) : QWidget(parent), Flush(new QTimer(this)) {
    setAttribute(Qt::WA_OpaquePaintEvent); // every pixel comes from the image
    Flush->setSingleShot(true);
    Flush->setInterval(FlushMs);
    connect(Flush, &QTimer::timeout, this, [this] {
        update(Dirty);
        Dirty = QRegion();
    });
}

// A running timer is not started again: restarting it at each change would put the flush off for
// as long as changes keep coming. Changes at 0, 10 and 30 ms all show at 40 ms.
void PaintBox::MarkDirty(const QRect& rect) {
    Dirty += rect;
    if (!Flush->isActive()) Flush->start();
}

// A new size drops the old picture and starts black. The size is at least 1x1, so the image is
// never null.
QImage& PaintBox::Canvas() {
    const QSize size = this->size().expandedTo(QSize(1, 1));
    if (Image.size() != size) {
        Image = QImage(size, QImage::Format_RGB32);
        Image.fill(Qt::black);
    }
    return Image;
}

void PaintBox::InvertColumn(int x, int top, int bottom) {
    QImage& image = Canvas();
    if (x < 0 || x >= image.width()) return;
    top = std::max(top, 0);
    bottom = std::min(bottom, image.height());
    uchar* bits = image.bits(); // once: each scanLine() call would check for sharing again
    const qsizetype stride = image.bytesPerLine();
    for (int y = top; y < bottom; ++y) {
        QRgb& pixel = reinterpret_cast<QRgb*>(bits + y * stride)[x];
        // Only the colour bits flip, so a second call restores the pixel: 0xFF00FF00 becomes
        // 0xFFFF00FF and then 0xFF00FF00 again.
        pixel = (~pixel & RGB_MASK) | (pixel & ~RGB_MASK);
    }
    MarkDirty(QRect(x, 0, 1, image.height()));
}

void PaintBox::FillBars(const std::vector<int>& tops, const std::vector<QRgb>& colours) {
    QImage& image = Canvas();
    const int w = std::min({image.width(), int(tops.size()), int(colours.size())});
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (int y = 1; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(bits + y * stride);
        for (int x = 0; x < w; ++x)
            row[x] = y > tops[size_t(x)] ? colours[size_t(x)] : qRgb(0, 0, 0);
    }
}

void PaintBox::paintEvent(QPaintEvent* event) {
    if (Stale || Image.size() != size()) {
        // Cleared before the signal, with the image already at its new size when the owner's slot
        // draws.
        Stale = false;
        Canvas();
        emit Paint();
    }
    QPainter painter(this);
    painter.drawImage(event->rect(), Image, event->rect());
    if (Overlay) Overlay(painter);
}

void PaintBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Stale = true;
}

void PaintBox::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Stale = true;
}

void PaintBox::mousePressEvent(QMouseEvent* event) {
    const int x = static_cast<int>(event->position().x());
    if (event->modifiers() & Qt::ShiftModifier)
        emit MarkDown(event->button(), x);
    else
        emit MouseDown(event->button(), event->modifiers(), x);
}

void PaintBox::mouseReleaseEvent(QMouseEvent* event) {
    emit MouseUp(event->button(), static_cast<int>(event->position().x()));
}

void PaintBox::mouseMoveEvent(QMouseEvent* event) {
    emit MouseMoved(static_cast<int>(event->position().x()),
                    static_cast<int>(event->position().y()));
}

void PaintBox::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    emit MouseLeft();
}
