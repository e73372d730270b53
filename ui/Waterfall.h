// The waterfall under the search display: one row per completed sweep, the newest on top,
// each cell's level as a colour, on the same frequency mapping as the bars above it. A row is
// as high as its sweep took time, so that the waterfall fills in seconds at any speed and
// range. Rows are kept only as pixels, in a ring, so a new sweep costs its row; a hidden
// waterfall takes no rows and costs nothing.
#pragma once

#include <QImage>
#include <QWidget>

#include <chrono>
#include <cstdint>

// The colour of a level: v is level + 1 (0: never measured, black) of levels levels.
QRgb WaterfallColour(int32_t v, int32_t levels);
// The rows of pixels a sweep that took pass gets in a waterfall heightPx high: the whole
// height stands for WaterfallSeconds, and a sweep gets one row at least and never more than a
// WaterfallMinRows-th of the height.
inline constexpr int WaterfallSeconds = 30;
inline constexpr int WaterfallMinRows = 4;
int WaterfallRowHeight(int heightPx, std::chrono::milliseconds pass);

class Waterfall : public QWidget {
    Q_OBJECT
public:
    explicit Waterfall(QWidget* parent = nullptr);

    // A completed sweep: count cells of level + 1 (0: not measured in this sweep), shown as
    // the search display shows its cells, the strongest of the cells a column covers.
    // It took pass, which sets its row's height.
    void AddSweep(const int32_t* cells, int count, int32_t levels, std::chrono::milliseconds pass);
    void Clear();
    // The rows as shown, newest on top.
    QImage Picture() const;
    bool Showing() const { return isVisible() && width() > 0 && height() > 0; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Fit();

    QImage Rows;    // the ring of rows at the widget's size
    int Newest = 0; // the ring's row that is shown on top
};
