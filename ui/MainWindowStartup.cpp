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
#include "SerialPorts.h"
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

#include <chrono>

namespace {

constexpr const char* LineEndCRLF = "\r\n";
constexpr const char* LineEndCR = "\r";
// Receive and send errors (codes 2 and 3) stop showing a box once start-up is over.
constexpr int LinkErrorsSilenced = ~((1 << ErrReceive) | (1 << ErrSend));

// The pages as the settings file names them: the tabs' English captions, whatever language
// the tabs are shown in.
constexpr struct {
    PageId Page;
    const char* Name;
} PageNames[] = {{PageId::Tune, "Tune"},       {PageId::Freqs, "Freqs"},
                 {PageId::Scan, "Scan"},       {PageId::Search, "Search"},
                 {PageId::Console, "Console"}, {PageId::Activity, "Activity"},
                 {PageId::About, "About"},     {PageId::Memory, "AR8000"}};

// An unknown name (an older file's, or none) is the Tune page.
PageId PageNamed(const std::string& name) {
    for (const auto& p : PageNames)
        if (QString::fromStdString(name).compare(QLatin1String(p.Name), Qt::CaseInsensitive) == 0)
            return p.Page;
    return PageId::Tune;
}

const char* NameOf(PageId page) {
    for (const auto& p : PageNames)
        if (p.Page == page) return p.Name;
    return "Tune";
}

} // namespace

// The receiver is opened and read on the engine thread: the window shows at once, saying
// that it connects, and what depends on the receiver follows once it was read.
void MainWindow::FormCreate() {
    std::error_code ec;
    StartDir = std::filesystem::current_path(ec);
    FindFolders();
    if (!TakeFolders()) return; // the user chose to quit
    IniPath = Folders.Config / IniFileName;

    const IniFile ini(IniPath);
    RestoreWindow(ini);
    // The file last loaded or saved; when it has gone, the default one, which overwrites
    // nothing: the remembered name stays until a file is loaded or saved.
    const std::filesystem::path defaultFrq = Folders.Data / FrqFileName;
    FrqPath = ini.ReadString(Key::FrqFile, "", Limit::FrqFileChars);
    if (FrqPath.empty()) {
        FrqPath = defaultFrq;
    } else if (!std::filesystem::exists(FrqPath, ec)) {
        FrqGone = tr("%1 is not there: read %2 instead")
                      .arg(QString::fromStdString(FrqPath.string()),
                           QString::fromStdString(defaultFrq.string()));
        FrqPath = defaultFrq;
    }
    // A database kept in a folder of its own leaves its killed saves' files there.
    if (ReadOnlyReason.isEmpty()) RemoveStaleTempFiles(FrqPath.parent_path());
    const int32_t speed = ini.ReadInt(Key::Speed, Default::Speed);
    const bool lineFeed = ini.ReadBool(Key::LineFeed, Default::LineFeed);
    ConnectPort = ini.ReadString(Key::Port, Default::Port, Limit::PortChars);
    // No port chosen yet: the first one that keeps its name, never a guess at a built-in one.
    if (ConnectPort.empty()) ConnectPort = FirstStablePort(DeviceFolder());
    LastPage = PageNamed(ini.ReadString(Key::WindowPage, NameOf(PageId::Tune)));

    Current = nullptr;
    AboutSheet->Start(windowTitle(), ConnectPort, speed, lineFeed, ini);
    AboutSheet->SetConnected(false);
    AboutSheet->ShowConnecting(ConnectPort);
    const QStringList keptProblems = StartKeptFiles(ini);
    const QString frqProblem = FreqSheet->Start(FrqPath, IniPath);
    if (!ReadOnlyReason.isEmpty()) FreqSheet->SetReadOnly(ReadOnlyReason, Folders.Data);
    StatusBar->showMessage(
        !FrqGone.isEmpty()
            ? FrqGone
            : tr("Frequencies from %1").arg(QString::fromStdString(FrqPath.filename().string())));
    // What the user must know of the files, all in one line: a later one would hide it.
    QStringList problems;
    for (const std::string& p : {Folders.Problem, ini.Problem(), LockedOut.Problem()})
        if (!p.empty()) problems << QString::fromStdString(p);
    problems << keptProblems;
    if (!frqProblem.isEmpty()) problems << frqProblem;
    if (!ReadOnlyReason.isEmpty()) problems << ReadOnlyReason + QStringLiteral(".");
    if (!problems.isEmpty()) ShowProblem(problems.join(QLatin1Char(' ')));
    Created = true;
    if (ConnectPort.empty()) {
        // Nothing to open: the window asks for the port and tries nothing meanwhile.
        StartupDone = true;
        FinishStartup(false);
        return;
    }
    // What went wrong while the receiver is first read is told on the About page once it is
    // over (and nothing when a second reading worked), never in a box before the window.
    ErrorBoxMask = 0;
    Link.Connect(ReceiverOn(ConnectPort, speed, lineFeed));
}

QString MainWindow::NoPortText() {
    return tr("No port is chosen for the receiver. Plug in its cable, choose its port in the "
              "Port box (open the box to see the ports there are, or type a device such as "
              "/dev/ttyUSB0), then press Connect.");
}

void MainWindow::ReceiverOpened(bool answered) {
    if (ShuttingDown) return;
    if (!StartupDone) {
        StartupDone = true;
        FinishStartup(answered);
        return;
    }
    answered ? TakeReceiver(ConnectPort) : ConnectFailed(ConnectPort);
}

void MainWindow::FinishStartup(bool answered) {
    const IniFile ini(IniPath);
    const ReceiverState& state = Link.OpenedState();
    const ReceiverLimits& limits = Link.Limits();
    // A receiver that is not there is told once, in the window, with the cause and the fix,
    // not as a chain of boxes.
    SilenceLinkErrors();
    for (ReceiverClient* client : Clients())
        client->ReadSettings(ini, state, limits);
    const std::string problem = ConnectPort.empty() ? NoPortText().toStdString() : Link.Problem();
    AboutSheet->SetConnected(answered);
    AboutSheet->ShowConnection(ConnectPort, problem);
    ActivitySheet->SetMaxLevel(limits.MaxLevel);
    EverConnected = answered;
    ShowWhatTheReceiverCan(limits);
    if (!answered) {
        const QString told = QString::fromStdString(problem);
        StatusBar->showMessage(FrqGone.isEmpty() ? told : told + QStringLiteral(" ") + FrqGone);
    }
    if (answered) {
        // The receiver holds the Tune settings: it was just read.
        Current = TuneSheet;
        ShowReceiverState(Origin::Tune, state);
        StartDisplayTimer();
    }
    ActivityChanged();
    if (answered) ShowLastPage();
}

// A page the receiver cannot use (the memory of a radio through rigctld) gives way to Tune.
void MainWindow::ShowLastPage() {
    if (!PageControl->isTabEnabled(PageControl->indexOf(Sheet(LastPage)))) LastPage = PageId::Tune;
    ShowPage(LastPage);
    PageShown(LastPage);
}

// What a receiver lacks (a radio through rigctld has no AR8000 memory and no switches) is
// greyed with a hint rather than left to fail.
void MainWindow::ShowWhatTheReceiverCan(const ReceiverLimits& limits) {
    const int memory = PageControl->indexOf(ScannerSheet);
    PageControl->setTabEnabled(memory, limits.HasMemory);
    PageControl->setTabToolTip(memory, limits.HasMemory ? QString()
                                                        : tr("This receiver has no AR8000 memory"));
    TuneSheet->SetSwitchesAvailable(limits.HasSwitches);
    SearchSheet->SetSwitchesAvailable(limits.HasSwitches);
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
    Engine().Post(Origin::None, [](AR8000& r) { r.SetErrorBoxes(LinkErrorsSilenced); });
}

void MainWindow::ConnectClick() {
    if (Link.Now() == Connection::State::Connecting || ShuttingDown || !Created) return;
    const bool wasConnected = IsConnected();
    Disconnect();
    if (wasConnected) {
        AboutSheet->ShowConnection("", "Disconnected.");
        return;
    }
    const AboutPage::ConnectRequest asked = AboutSheet->Request();
    if (asked.Port.empty()) {
        AboutSheet->ShowConnection("", NoPortText().toStdString());
        StatusBar->showMessage(NoPortText());
        return;
    }
    ConnectPort = asked.Port;
    AboutSheet->ShowConnecting(ConnectPort);
    ErrorBoxMask = 0; // told on the About page, as at start-up
    Link.Connect(ReceiverOn(ConnectPort, asked.Baud, asked.LineFeed));
}

void MainWindow::ConnectFailed(const std::string& port) {
    const std::string problem = Link.Problem();
    Disconnect();
    AboutSheet->ShowConnection(port, problem);
    StatusBar->showMessage(QString::fromStdString(problem));
}

void MainWindow::TakeReceiver(const std::string& port) {
    if (ShuttingDown || !Engine().IsOpen()) return;
    SilenceLinkErrors();
    const ReceiverState state = Engine().State();
    const ReceiverLimits& limits = Engine().Limits();
    TuneSheet->Start(state, limits.MaxLevel);
    // Without a receiver at start-up the search holds placeholders: it takes this one's.
    if (!EverConnected) SearchSheet->Start(state, limits, IniFile(IniPath));
    EverConnected = true;
    ShowWhatTheReceiverCan(limits);
    SetSpeed(AboutSheet->ScansPerSecond());
    Engine().SetSettleTime(std::chrono::milliseconds(AboutSheet->SettleMs()));
    if (StepsByHand) Engine().SetManualSteps(true);
    Current = TuneSheet;
    ShowReceiverState(Origin::Tune, state);
    StartDisplayTimer();
    AboutSheet->SetConnected(true);
    AboutSheet->ShowConnection(port, "");
    StatusBar->showMessage(tr("Connected on %1").arg(QString::fromStdString(port)));
    ActivityChanged();
    ShowLastPage();
}

// The link there is goes: the engine is told to stop and ends on its own thread (the Tune
// settings given back, then "EX"); what it has not answered is answered cancelled.
void MainWindow::Disconnect() {
    ReceiverEngine::Work last = TuneSettingsBack();
    Activity = 0;
    SearchTimer->stop();
    Current = nullptr;
    Link.Disconnect(std::move(last));
    ShowPage(PageId::About);
    FreqDisplay->setText(tr("NO CONNECTION"));
    ShowDoing();
    AboutSheet->SetConnected(false);
}

// What a link gives the receiver before it closes: the Tune settings, when it was connected.
ReceiverEngine::Work MainWindow::TuneSettingsBack() const {
    if (!IsConnected()) return {};
    const TunePage::TuneSettings t = TuneSheet->Settings();
    return [t](AR8000& r) { ApplyExactSettings(r, t.FreqHz, t.StepHz, t.Flags); };
}

void MainWindow::FormShow() {
    PageControl->setFocus();
    ShowPage(IsConnected() ? LastPage : PageId::About);
    if (IsConnected()) {
        ShowReceiverState(CurrentOrigin(), Engine().State());
        // The keyboard reaches the page at once (the frequency entry), not the tab bar.
        PageShown(ShownPage());
    }
    PageControl->repaint();
}

// Showing a page is only showing: the receiver goes on with what it does until the user
// starts something on the page.
void MainWindow::PageControlChange() {
    if (!Created || ShuttingDown) return;
    if (!IsConnected()) {
        ShowPage(PageId::About); // without a receiver the window stays on About
        return;
    }
    if (Ignoring()) return;
    PageShown(ShownPage());
}

void MainWindow::PageShown(PageId page) {
    LastPage = page;
    if (page == PageId::Freqs) FreqSheet->FocusList();
    if (ReceiverClient* client = ClientOf(page)) client->Shown();
}

// Written once, with every key: the window is still on the screen meanwhile.
QString MainWindow::WriteSettings() {
    if (!ReadOnlyReason.isEmpty()) return {};
    IniFile ini(IniPath);
    ini.HoldWrites();
    AboutSheet->WriteSettings(ini);
    ActivitySheet->WriteSettings(ini);
    WriteWindowSettings(ini);
    ini.WriteString(Key::WindowPage, NameOf(LastPage));
    if (IsConnected())
        for (ReceiverClient* client : Clients())
            client->WriteSettings(ini);
    ini.Flush();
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
    // The engine ends on its own ("EX", the port closed); the window waits for that only once
    // it has gone, in the connection's destructor.
    Link.Close(TuneSettingsBack());
    FreqSheet->DestroyEntries();
    Destroyed = true;
}
