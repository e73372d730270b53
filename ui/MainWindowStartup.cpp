// Start-up, showing, page changes and shut-down of the main window, with the settings file.
#include "MainWindow.h"

#include "AboutPage.h"
#include "FreqsPage.h"
#include "IniFile.h"
#include "ScanPage.h"
#include "SearchPage.h"
#include "Settings.h"
#include "TunePage.h"

#include <QListWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

namespace {

constexpr const char* LineEndCRLF = "\r\n";
constexpr const char* LineEndCR = "\r";
// Receive and send errors (codes 2 and 3) stop showing a box once start-up is over.
constexpr int LinkErrorsSilenced = ~((1 << ErrReceive) | (1 << ErrSend));

} // namespace

// The receiver is opened and read on the engine thread; the window is not shown before
// that is done, so there is nothing to keep live meanwhile.
void MainWindow::FormCreate() {
    std::error_code ec;
    StartDir = std::filesystem::current_path(ec);
    IniPath = StartDir / IniFileName;
    FrqPath = StartDir / FrqFileName;

    const IniFile ini(IniPath);
    const int32_t speed = ini.ReadInt(Key::Speed, Default::Speed);
    const bool lineFeed = ini.ReadBool(Key::LineFeed, Default::LineFeed);
    const std::string port = ini.ReadString(Key::Port, Default::Port, Limit::PortChars);
    const char* lineEnd = lineFeed ? LineEndCRLF : LineEndCR;

    const bool answered = Receiver->Open(
        [make = MakeReceiver, port, speed, lineEnd](ErrorBoxFn report) -> std::unique_ptr<AR8000> {
            return make ? make(port.c_str(), speed, lineEnd, std::move(report)) : nullptr;
        });
    CurrentPage = answered ? static_cast<QWidget*>(TuneSheet) : AboutSheet;
    // A receiver that is not there is told once, in the window, with the cause and the fix,
    // not as a chain of boxes before the window appears.
    if (!answered) ErrorBoxMask = 0;
    Receiver->Deliver();
    ErrorBoxMask = LinkErrorsSilenced;
    Receiver->Post(Origin::None, [](AR8000& r) {
        if (auto* serial = dynamic_cast<Win8000*>(&r)) serial->SetErrorBoxes(LinkErrorsSilenced);
    });

    const ReceiverState& state = Receiver->State();
    const ReceiverLimits& limits = Receiver->Limits();
    TuneSheet->Start(state, limits.MaxLevel);
    AboutSheet->Start(windowTitle(), port, speed, lineFeed, ini);
    AboutSheet->ShowConnection(port, Receiver->OpenProblem());
    if (!answered) StatusBar->showMessage(QString::fromStdString(Receiver->OpenProblem()));
    ScanSheet->ReadSettings(ini, limits.MaxLevel);
    FreqSheet->Start(FrqPath);
    SearchSheet->Start(state, limits, ini);
    Created = true;
    // Last: no tick may arrive before everything above is in place.
    if (IsConnected()) SearchTimer->start();
    ActivityChanged();
}

void MainWindow::FormShow() {
    PageControl->setFocus();
    {
        QSignalBlocker quiet(PageControl);
        PageControl->setCurrentWidget(CurrentPage);
    }
    if (IsConnected()) ShowReceiverState(CurrentOrigin(), Receiver->State());
    PageControl->repaint();
}

void MainWindow::PageControlChange() {
    if (!Created || Ignoring()) return;
    if (!IsConnected()) {
        ShowPage(PageId::About); // without a receiver the window stays on About
        return;
    }
    QWidget* page = PageControl->currentWidget();
    if (page == TuneSheet) {
        CurrentPage = TuneSheet;
        TuneSheet->Enter();
    } else if (page == SearchSheet) {
        CurrentPage = SearchSheet;
        SearchSheet->Enter();
    } else if (page == ScanSheet) {
        CurrentPage = ScanSheet;
        ScanSheet->ScanList->setFocus();
    } else if (page == FreqSheet) {
        FreqSheet->FreqList->setFocus();
    }
    ActivityChanged();
}

void MainWindow::WriteSettings() {
    IniFile ini(IniPath);
    AboutSheet->WriteSettings(ini);
    if (!IsConnected()) return;
    SearchSheet->WriteSettings(ini);
    ScanSheet->WriteSettings(ini);
}

// The settings are written first: a dead line may hold the engine's last exchanges for a
// while, and nothing the user set must wait for them.
void MainWindow::FormDestroy() {
    if (Destroyed || ShuttingDown || !Created) return;
    ShuttingDown = true;
    SearchTimer->stop();
    WriteSettings();
    ReceiverEngine::Work last;
    if (IsConnected()) {
        const int32_t f = TuneSheet->TuneFreq, s = TuneSheet->TuneStep, g = TuneSheet->TuneFlags;
        last = [f, s, g](AR8000& r) { ApplySettings(r, f, s, g); };
    }
    Receiver->Shutdown(std::move(last)); // then "EX", and the port is closed
    FreqSheet->DestroyEntries();
    delete Entries.ScanRoot;
    Entries.ScanRoot = nullptr;
    Destroyed = true;
}
