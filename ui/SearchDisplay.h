// A paint box: a widget that shows a backing image, which its owner draws into. The image is
// (re)made at the widget's size and handed to the owner whenever it needs a full repaint
// (first showing, resizing, coming back into view); otherwise painting only copies it, so
// what the owner drew (an inverted cursor line, say) stays until the owner changes it.
#pragma once

#include <QImage>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <vector>

class QPainter;
class QTimer;

class PaintBox : public QWidget {
    Q_OBJECT

public:
    explicit PaintBox(QWidget* parent = nullptr);

    // The image to draw into, at the widget's size.
    QImage& Canvas();
    // Inverts the colour of the pixels of column x from row top to row bottom - 1.
    void InvertColumn(int x, int top, int bottom);
    // Bars from the bottom: column x is colours[x] below row tops[x] and black from row 1 to
    // it; row 0 stays as it is. Row by row, as the image lies in memory.
    void FillBars(const std::vector<int>& tops, const std::vector<QRgb>& colours);
    // Drawn over the image at each repaint, never into it: marks and texts that move.
    std::function<void(QPainter&)> Overlay;

signals:
    // The image needs a full repaint (OnPaint).
    void Paint();
    // A mouse button went down at x pixels from the left edge (OnMouseDown), with the
    // modifier keys held then; with Shift held it is a mark instead. A button went up.
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x);
    void MarkDown(Qt::MouseButton button, int x);
    void MouseUp(Qt::MouseButton button, int x);
    // The mouse moved to x, y over the box (with tracking on), or left it.
    void MouseMoved(int x, int y);
    void MouseLeft();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // Changes reach the screen at most this often, however fast the owner draws: a sweep as
    // fast as the line allows is not a repaint per step.
    static constexpr int FlushMs = 40;
    void MarkDirty(const QRect& rect);

    QImage Image;
    QRegion Dirty;
    QTimer* Flush = nullptr;
    bool Stale = true; // the image must be repainted by the owner before it is shown
};
