// tunerix-screenshot OUT.png [DELAY_MS] [PAGE[>SHOWN]] [WIDTHxHEIGHT]: runs the main window
// in the current folder as tunerix does, shows page PAGE (a tab caption; default the start
// page) at the given size (default the window's own), and after DELAY_MS (default 3000)
// saves a picture of it (of page SHOWN, when given: the receiver still works for PAGE), then
// closes it. PAGE "Search" also starts the search, as its Start does. TUNERIX_SCREENSHOT_SCAN=
// NAME first gives the tree's entry NAME to the scan and starts it. For the pictures of the
// docs; QT_SCALE_FACTOR=2 shows a 2x screen.
#include "MainWindow.h"

#include "ScanPage.h"
#include "SearchPage.h"

#include <QApplication>
#include <QPushButton>
#include <QStringList>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int DefaultDelayMs = 3000;
constexpr int MaxConnectWaitMs = 10000;

const FreqEntry* Named(const FreqEntry* root, const char* name) {
    for (const FreqEntry* e = root; e; e = FreqEntry::NextInTree(e, root))
        if (e != root && e->GetName() == name) return e;
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tunerix"));
    if (argc < 2) {
        std::fputs("usage: tunerix-screenshot OUT.png [DELAY_MS] [PAGE] [WIDTHxHEIGHT]\n", stderr);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const int delayMs = argc > 2 ? std::atoi(argv[2]) : DefaultDelayMs;
    const QStringList pages = (argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString()).split('>');
    const QString page = pages.front(), shown = pages.back();
    MainWindow window;
    if (argc > 4) {
        int w = 0, h = 0;
        if (std::sscanf(argv[4], "%dx%d", &w, &h) == 2 && w > 0 && h > 0) window.resize(w, h);
    }
    window.show();
    bool saved = false;
    // The page first, so that what it runs (a search, a scan) has the delay to show itself.
    const auto show = [&window](const QString& caption) {
        for (int i = 0; i < window.PageControl->count(); ++i)
            if (window.PageControl->tabText(i) == caption) window.PageControl->setCurrentIndex(i);
    };
    // The receiver connects after the window shows: the page is taken once it is connected
    // (or has given up), as a user's click would be.
    QTimer ready;
    int waitedMs = 0;
    QObject::connect(&ready, &QTimer::timeout, &window, [&] {
        waitedMs += ready.interval();
        if (!window.IsConnected() && waitedMs < MaxConnectWaitMs) return;
        ready.stop();
        if (const char* name = std::getenv("TUNERIX_SCREENSHOT_SCAN")) {
            window.ScanSheet->AddToScanList(Named(&window.Db.Root(), name));
            window.ScanSheet->StartScan();
        }
        show(page);
        // Showing the page starts nothing: its Start does.
        for (auto* b : window.SearchSheet->findChildren<QPushButton*>())
            if (page == QLatin1String("Search") &&
                b->accessibleName() == QLatin1String("Start/Stop") &&
                b->text() == QLatin1String("Start"))
                b->click();
        QTimer::singleShot(delayMs, &window, [&] {
            show(shown);
            QTimer::singleShot(500, &window, [&] {
                saved = window.grab().save(out);
                window.Db.MarkSaved(); // what the picture hunted is not kept: no exit question
                window.close();
            });
        });
    });
    ready.start(50);
    QApplication::exec();
    return saved ? 0 : 1;
}
