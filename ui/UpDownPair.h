// A horizontal pair of arrow buttons with a position between limits, like the classic
// up-down control: before each change it asks (Changing), then moves the position within
// Min..Max without wrapping, then reports which arrow was pressed (Click).
#pragma once

#include <QWidget>

class QToolButton;

class UpDownPair : public QWidget {
    Q_OBJECT
public:
    enum Button { Down = 0, Up = 1 };
    explicit UpDownPair(QWidget* parent = nullptr);

    int Min = 0;
    int Max = 100;
    int Position = 0;
    QToolButton* LeftArrow = nullptr;
    QToolButton* RightArrow = nullptr;

    // What one press of an arrow does.
    void Press(Button button);

signals:
    void Changing(bool* allowChange);
    void Click(int button);
};
