// The real main window on the in-process simulated receiver, started on a frequency file
// written into a temporary folder of its own, on the Freqs page, its tree filled (a large
// file is read off the GUI thread: the constructor waits for it).
#pragma once

#include "BenchFolder.h"
#include "FreqsPage.h"
#include "MainWindow.h"
#include "SimLink.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTabWidget>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

struct BenchWindow {
    TempDir Folder;
    std::unique_ptr<MainWindow> Main;
    // writeDatabase writes the Tunerix.frq the window starts on.
    explicit BenchWindow(const std::function<void(const std::filesystem::path&)>& writeDatabase) {
        writeDatabase(Folder.Path() / "Tunerix.frq");
        // A settings file beside it keeps every file of the window in this folder.
        std::ofstream(Folder.Path() / "Tunerix.ini");
        Main = std::make_unique<MainWindow>(
            [](const char*, int, const char* lineEnd, ErrorBoxFn) -> std::unique_ptr<AR8000> {
                return std::make_unique<SimAR8000>(lineEnd);
            },
            [](const char*) {});
        Main->TickByHand();
        Main->show();
        Main->Settle();
        Main->PageControl->setCurrentWidget(Main->FreqSheet);
        WaitForFileWork();
    }
    // Runs the event loop until the page's file work off the GUI thread has joined the tree,
    // then once more for what the view put off. False when it did not within timeoutMs.
    bool WaitForFileWork(int timeoutMs = 300000) {
        QElapsedTimer clock;
        clock.start();
        while (Freqs().FileWorkRunning() && clock.elapsed() < timeoutMs)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QApplication::processEvents();
        return !Freqs().FileWorkRunning();
    }
    FreqsPage& Freqs() const { return *Main->FreqSheet; }
};
