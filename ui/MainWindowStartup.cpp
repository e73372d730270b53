// Start-up, showing, page changes and shut-down of the main window, with the settings file.
#include "MainWindow.h"

#include "AboutPage.h"
#include "ActivityPage.h"
#include "FreqsPage.h"
#include "IniFile.h"
#include "MemoryPage.h"
#include "RegularFile.h"
#include "ScanPage.h"
#include "SearchPage.h"
#include "Settings.h"
#include "TunePage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QStringList>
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
    FindFolders();
    if (!TakeFolders()) return; // the user chose to quit
    IniPath = Folders.Config / IniFileName;

    const IniFile ini(IniPath);
    // The file last loaded or saved; when it has gone, the default one, which overwrites
    // nothing: the remembered name stays until a file is loaded or saved.
    const std::filesystem::path defaultFrq = Folders.Data / FrqFileName;
    FrqPath = ini.ReadString(Key::FrqFile, "", Limit::FrqFileChars);
    QString frqGone;
    if (FrqPath.empty()) {
        FrqPath = defaultFrq;
    } else if (!std::filesystem::exists(FrqPath, ec)) {
        frqGone = QStringLiteral("%1 is not there: read %2 instead")
                      .arg(QString::fromStdString(FrqPath.string()),
                           QString::fromStdString(defaultFrq.string()));
        FrqPath = defaultFrq;
    }
    // A database kept in a folder of its own leaves its killed saves' files there.
    if (ReadOnlyReason.isEmpty()) RemoveStaleTempFiles(FrqPath.parent_path());
    const int32_t speed = ini.ReadInt(Key::Speed, Default::Speed);
    const bool lineFeed = ini.ReadBool(Key::LineFeed, Default::LineFeed);
    const std::string port = ini.ReadString(Key::Port, Default::Port, Limit::PortChars);

    const bool answered = Receiver->Open(ReceiverOn(port, speed, lineFeed));
    CurrentPage = answered ? static_cast<QWidget*>(TuneSheet) : AboutSheet;
    // A receiver that is not there is told once, in the window, with the cause and the fix,
    // not as a chain of boxes before the window appears.
    if (!answered) ErrorBoxMask = 0;
    Receiver->Deliver();
    SilenceLinkErrors();

    const ReceiverState& state = Receiver->State();
    const ReceiverLimits& limits = Receiver->Limits();
    TuneSheet->Start(state, limits.MaxLevel);
    AboutSheet->Start(windowTitle(), port, speed, lineFeed, ini);
    AboutSheet->SetConnected(answered);
    AboutSheet->ShowConnection(port, Receiver->OpenProblem());
    if (!answered) StatusBar->showMessage(QString::fromStdString(Receiver->OpenProblem()));
    ScanSheet->ReadSettings(ini, limits.MaxLevel);
    StartLockoutsAndLog(ini, limits.MaxLevel);
    const QString frqProblem = FreqSheet->Start(FrqPath, IniPath);
    if (!ReadOnlyReason.isEmpty()) FreqSheet->SetReadOnly(ReadOnlyReason, Folders.Data);
    if (!frqGone.isEmpty())
        StatusBar->showMessage(answered ? frqGone
                                        : QString::fromStdString(Receiver->OpenProblem()) +
                                              QStringLiteral(" ") + frqGone);
    else if (answered)
        StatusBar->showMessage(QStringLiteral("Frequencies from %1")
                                   .arg(QString::fromStdString(FrqPath.filename().string())));
    // What the user must know of the files, all in one line: a later one would hide it.
    QStringList problems;
    for (const std::string& p : {Folders.Problem, ini.Problem(), LockedOut.Problem()})
        if (!p.empty()) problems << QString::fromStdString(p);
    if (!frqProblem.isEmpty()) problems << frqProblem;
    if (!ReadOnlyReason.isEmpty()) problems << ReadOnlyReason + QStringLiteral(".");
    if (!problems.isEmpty()) ShowProblem(problems.join(QLatin1Char(' ')));
    SearchSheet->Start(state, limits, ini);
    EverConnected = answered;
    ShowWhatTheReceiverCan(limits);
    Created = true;
    // Last: no tick may arrive before everything above is in place.
    if (IsConnected()) SearchTimer->start();
    ActivityChanged();
}

// What a receiver lacks (a radio through rigctld has no AR8000 memory and no switches) is
// greyed with a hint rather than left to fail.
void MainWindow::ShowWhatTheReceiverCan(const ReceiverLimits& limits) {
    const int memory = PageControl->indexOf(ScannerSheet);
    PageControl->setTabEnabled(memory, limits.HasMemory);
    PageControl->setTabToolTip(memory, limits.HasMemory
                                           ? QString()
                                           : QStringLiteral("This receiver has no AR8000 memory"));
    TuneSheet->Set->SetSwitchesAvailable(limits.HasSwitches);
    SearchSheet->Set->SetSwitchesAvailable(limits.HasSwitches);
}

ReceiverEngine::Factory MainWindow::ReceiverOn(const std::string& port, int baud,
                                               bool lineFeed) const {
    const char* lineEnd = lineFeed ? LineEndCRLF : LineEndCR;
    return [make = MakeReceiver, port, baud, lineEnd](ErrorBoxFn report) {
        return make ? make(port.c_str(), baud, lineEnd, std::move(report)) : nullptr;
    };
}

// Receive and send errors stop showing a box once the receiver has been read.
void MainWindow::SilenceLinkErrors() {
    ErrorBoxMask = LinkErrorsSilenced;
    Receiver->Post(Origin::None, [](AR8000& r) { r.SetErrorBoxes(LinkErrorsSilenced); });
}

void MainWindow::ConnectClick() {
    if (Connecting || ShuttingDown || !Created) return;
    const bool wasConnected = IsConnected();
    Disconnect();
    if (wasConnected) {
        AboutSheet->ShowConnection("", "Disconnected.");
        return;
    }
    const std::string port = AboutSheet->PortValue();
    const int baud = AboutSheet->SpeedSelect->currentText().toInt();
    Connecting = true;
    AboutSheet->ShowConnecting(port);
    ErrorBoxMask = 0; // told on the About page, as at start-up
    Receiver->OpenLater(ReceiverOn(port, baud, AboutSheet->CheckCRLF->isChecked()),
                        [this, port](bool answered) {
                            Connecting = false;
                            // Not from inside the engine's own delivery: a failed one goes.
                            QTimer::singleShot(0, this, [this, port, answered] {
                                answered ? TakeReceiver(port) : ConnectFailed(port);
                            });
                        });
}

void MainWindow::ConnectFailed(const std::string& port) {
    const std::string problem = Receiver->OpenProblem();
    Disconnect();
    AboutSheet->ShowConnection(port, problem);
    StatusBar->showMessage(QString::fromStdString(problem));
}

void MainWindow::TakeReceiver(const std::string& port) {
    if (ShuttingDown || !Receiver->IsOpen()) return;
    Receiver->Deliver();
    SilenceLinkErrors();
    const ReceiverState state = Receiver->State();
    const ReceiverLimits& limits = Receiver->Limits();
    TuneSheet->Start(state, limits.MaxLevel);
    // Without a receiver at start-up the search holds placeholders: it takes this one's.
    if (!EverConnected) SearchSheet->Start(state, limits, IniFile(IniPath));
    EverConnected = true;
    ShowWhatTheReceiverCan(limits);
    SetSpeed(AboutSheet->ScanSearchSpeed->value());
    Receiver->SetSettleTime(std::chrono::milliseconds(AboutSheet->SettleTime->value()));
    CurrentPage = TuneSheet;
    ShowPage(PageId::Tune);
    ShowReceiverState(Origin::Tune, state);
    SearchTimer->start();
    AboutSheet->SetConnected(true);
    AboutSheet->ShowConnection(port, "");
    StatusBar->showMessage(QStringLiteral("Connected on %1").arg(QString::fromStdString(port)));
}

// The link there is goes (the Tune settings given back, then "EX"); a new engine waits for
// the next Connect.
void MainWindow::Disconnect() {
    ReceiverEngine::Work last = TuneSettingsBack();
    Activity = 0;
    SearchTimer->stop();
    Receiver->Shutdown(std::move(last));
    Receiver = std::make_unique<ReceiverEngine>();
    WireEngine();
    CurrentPage = AboutSheet;
    ShowPage(PageId::About);
    FreqDisplay->setText(QStringLiteral("NO CONNECTION"));
    AboutSheet->SetConnected(false);
}

// What a link gives the receiver before it closes: the Tune settings, when it was connected.
ReceiverEngine::Work MainWindow::TuneSettingsBack() const {
    if (!IsConnected()) return {};
    const int32_t f = TuneSheet->TuneFreq, s = TuneSheet->TuneStep, g = TuneSheet->TuneFlags;
    return [f, s, g](AR8000& r) { ApplySettings(r, f, s, g); };
}

void MainWindow::FormShow() {
    PageControl->setFocus();
    {
        QSignalBlocker quiet(PageControl);
        PageControl->setCurrentWidget(CurrentPage);
    }
    if (IsConnected()) ShowReceiverState(CurrentOrigin(), Receiver->State());
    // The keyboard reaches the frequency entry at once, not the tab bar.
    if (CurrentPage == TuneSheet) TuneSheet->FreqInput->setFocus();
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

QString MainWindow::WriteSettings() {
    if (!ReadOnlyReason.isEmpty()) return {};
    IniFile ini(IniPath);
    AboutSheet->WriteSettings(ini);
    ActivitySheet->WriteSettings(ini);
    if (IsConnected()) {
        SearchSheet->WriteSettings(ini);
        ScanSheet->WriteSettings(ini);
    }
    return QString::fromStdString(ini.Problem());
}

// The settings are written first: a dead line may hold the engine's last exchanges for a
// while, and nothing the user set must wait for them.
void MainWindow::FormDestroy() {
    if (Destroyed || ShuttingDown || !Created) return;
    ShuttingDown = true;
    SearchTimer->stop();
    EndActivityRows(false, false); // the rows still open are finished and written
    SettingsProblem = WriteSettings();
    ReceiverEngine::Work last = TuneSettingsBack();
    Receiver->Shutdown(std::move(last)); // then "EX", and the port is closed
    FreqSheet->DestroyEntries();
    delete Entries.ScanRoot;
    Entries.ScanRoot = nullptr;
    Destroyed = true;
}
