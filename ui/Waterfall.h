// The waterfall under the search display: one row per completed sweep, the newest on top,
// each cell's level as a colour, on the same frequency mapping as the bars above it. Rows
// are kept only as pixels, in a ring, so a new sweep costs one row; a hidden waterfall takes
// no rows and costs nothing.
#pragma once

#include <QImage>
#include <QWidget>

#include <cstdint>

// The colour of a level: v is level + 1 (0: never measured, black) of levels levels.
QRgb WaterfallColour(int32_t v, int32_t levels);

class Waterfall : public QWidget {
    Q_OBJECT
public:
    explicit Waterfall(QWidget* parent = nullptr);

    // A completed sweep: count cells of level + 1 (0: not measured in this sweep), shown as
    // the search display shows its cells, the strongest of the cells a column covers.
    void AddSweep(const int32_t* cells, int count, int32_t levels);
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
