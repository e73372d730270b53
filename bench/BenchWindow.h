// The real main window on the in-process simulated receiver, started on a frequency file
// written into a temporary folder of its own, on the Freqs page.
#pragma once

#include "BenchFolder.h"
#include "FreqsPage.h"
#include "MainWindow.h"
#include "SimLink.h"

#include <QApplication>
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
        QApplication::processEvents();
    }
    FreqsPage& Freqs() const { return *Main->FreqSheet; }
};
