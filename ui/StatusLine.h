// The window's status bar: a message too long for one line wraps, and the bar grows to show
// it whole (QStatusBar itself cuts it after the first line).
#pragma once

#include <QStatusBar>

class StatusLine : public QStatusBar {
public:
    explicit StatusLine(QWidget* parent);
    // Where the message is drawn: from the left edge to the first widget kept on the right.
    QRect MessageRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool FitsOneLine() const;
    // The bar's height follows the lines the message takes at its width now.
    void Fit();
    int OneLineHeight = 0; // the bar's own minimum, without a long message
};
