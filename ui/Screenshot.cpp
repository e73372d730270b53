// tunerix-screenshot OUT.png [DELAY_MS] [PAGE]: runs the main window in the current folder as
// tunerix does, shows page PAGE (a tab caption; default the start page), and after DELAY_MS
// (default 3000) saves a picture of it, then closes it. For the pictures of the docs.
#include "MainWindow.h"

#include <QApplication>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int DefaultDelayMs = 3000;

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tunerix"));
    if (argc < 2) {
        std::fputs("usage: tunerix-screenshot OUT.png [DELAY_MS] [PAGE]\n", stderr);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const int delayMs = argc > 2 ? std::atoi(argv[2]) : DefaultDelayMs;
    const QString page = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    MainWindow window;
    window.show();
    bool saved = false;
    // The page first, so that what it runs (a search, a scan) has the delay to show itself.
    QTimer::singleShot(0, &window, [&] {
        for (int i = 0; i < window.PageControl->count(); ++i)
            if (window.PageControl->tabText(i) == page) window.PageControl->setCurrentIndex(i);
    });
    QTimer::singleShot(delayMs, &window, [&] {
        QTimer::singleShot(500, &window, [&] {
            saved = window.grab().save(out);
            window.close();
        });
    });
    QApplication::exec();
    return saved ? 0 : 1;
}
