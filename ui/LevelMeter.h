// The Tune page's S-meter and its strip chart. GUI thread only.
#pragma once

#include <QProgressBar>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <deque>

// The signal level as a bar over two scales: per cent of full scale above, the receiver's
// raw level (0..maximum() - 1) below, with the reading as a number. The value is the raw
// level plus one (0: no reading yet), as the gauge it replaces held it.
class LevelMeter : public QProgressBar {
    Q_OBJECT
public:
    explicit LevelMeter(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
};

// The level over the last minute, newest at the right. The chart's time is the samples' own:
// a sample older than a minute before the newest one drops out.
class LevelChart : public QWidget {
    Q_OBJECT
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds Span{60};
    struct Point {
        Clock::time_point When;
        int Level;
    };

    explicit LevelChart(QWidget* parent = nullptr);
    void SetMaxLevel(int maxLevel);
    void AddLevel(Clock::time_point when, int level);
    const std::deque<Point>& Points() const { return Kept; }
    QSize sizeHint() const override { return {400, 90}; }
    QSize minimumSizeHint() const override { return {120, 48}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::deque<Point> Kept;
    int MaxLevel = 63;
};
