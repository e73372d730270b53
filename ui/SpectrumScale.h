// The scales around the search display: the frequency axis under the plot (round-number
// labels that follow the range), the level scale beside it (0-100 %), and the corner that
// names the axis's unit.
#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <vector>

class QFontMetrics;

struct AxisTick {
    int X = 0;      // pixel column of the tick, on the plot's mapping of frequency to x
    int64_t Hz = 0; // a round number: 1, 2 or 5 times a power of ten
    QString Text;   // in the axis's unit, with as many decimals as the spacing needs
};

struct AxisLabels {
    std::vector<AxisTick> Ticks;
    QString Unit; // "MHz" or "kHz"
};

// The ticks of minHz..maxHz over widthPx columns: the smallest round spacing whose labels do
// not crowd each other, only ticks whose label lies wholly inside the plot. Column x shows
// minHz + (maxHz - minHz) * x / widthPx, as the mouse and the cells map it.
AxisLabels FrequencyTicks(int64_t minHz, int64_t maxHz, int widthPx, const QFontMetrics& metrics);

// The row of a level in percent on a plot of height rows, where a bar of that level ends:
// 100 % at row 1, 0 % at the bottom row.
int LevelRow(int percent, int height);

class FrequencyAxis : public QWidget {
    Q_OBJECT
public:
    explicit FrequencyAxis(QWidget* parent = nullptr);
    void SetRange(int64_t minHz, int64_t maxHz);
    const AxisLabels& Labels() const { return Shown; }
    QSize sizeHint() const override;

signals:
    void UnitChanged(const QString& unit);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Relabel();
    int64_t MinHz = 0, MaxHz = 0;
    AxisLabels Shown;
};

class LevelScale : public QWidget {
public:
    explicit LevelScale(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    // The width of the scale's column, which the waterfall keeps free too.
    int ColumnWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
