// The window's frame, the wiring of the pages to each other and to the engine, the routing
// of the receiver's state and samples, and the receiver's error boxes.
#include "MainWindow.h"

#include "AboutPage.h"
#include "ActivityPage.h"
#include "ConsolePage.h"
#include "ControlSet.h"
#include "FreqText.h"
#include "FreqsPage.h"
#include "Look.h"
#include "MemoryPage.h"
#include "RigctldReceiver.h"
#include "ScanPage.h"
#include "SearchPage.h"
#include "Settings.h"
#include "StatusLine.h"
#include "TunePage.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

constexpr int FreqDisplayPixels = 32;
constexpr int MegaHz = 1000000;
constexpr int SettleRounds = 10000;
constexpr int ResultShowMs = 5000;       // how long the result of an action stays in the status bar
constexpr int32_t DisplayPeriodMs = 500; // fading, repainting and the gauge, this often

} // namespace

void ShowReceiverErrorBox(const char* text) {
    QMessageBox box(QMessageBox::Warning, QCoreApplication::translate("MainWindow", "AR8000 Error"),
                    QString::fromUtf8(text), QMessageBox::Ok);
    box.exec();
}

// A port "rigctl://HOST:PORT" is a radio through rigctld; any other names a serial port.
std::unique_ptr<AR8000> MakeSerialReceiver(const char* portName, int baudRate, const char* lineEnd,
                                           ErrorBoxFn box) {
    if (auto rigctld = ParseRigctldAddress(portName ? portName : ""))
        return std::make_unique<RigctldReceiver>(*rigctld, std::move(box));
    return std::make_unique<Win8000>(portName, baudRate, lineEnd, std::move(box));
}

MainWindow::MainWindow(ReceiverFactory factory, ErrorBoxFn errorBox,
                       std::filesystem::path configDir)
    : ConfigDir(std::move(configDir)), MakeReceiver(std::move(factory)),
      ErrorBox(std::move(errorBox)) {
    setWindowTitle(tr("Tunerix 1.0 for Linux"));
    // The program's own box opens centred on this window rather than on the screen.
    if (auto* plain = ErrorBox.target<void (*)(const char*)>();
        plain && *plain == ShowReceiverErrorBox)
        ErrorBox = [this](const char* text) {
            QMessageBox box(QMessageBox::Warning, tr("AR8000 Error"), QString::fromUtf8(text),
                            QMessageBox::Ok, this);
            box.exec();
        };
    TellBeforeClosing = [this](const QString& text) {
        QMessageBox::warning(this, tr("Tunerix"), text);
    };
    BuildFrame();
    Network = new RigctlServer(NetworkRadio(), this);
    WirePages();
    BuildMenus();
    qApp->installEventFilter(this);
    FormCreate();
    ServeRigctl();
}

MainWindow::~MainWindow() {
    qApp->removeEventFilter(this);
    FormDestroy();
}

void MainWindow::BuildFrame() {
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    FreqDisplay = new QLabel(tr("NO CONNECTION"), central);
    FreqDisplay->setAlignment(Qt::AlignCenter);
    FreqDisplay->setAutoFillBackground(true);
    QPalette p = FreqDisplay->palette();
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::WindowText, Qt::yellow);
    FreqDisplay->setPalette(p);
    FreqDisplay->setFont(DisplayFont(FreqDisplayPixels));
    FreqDisplay->setToolTip(tr("Current scanner frequency and modulation"));
    column->addWidget(FreqDisplay);
    // On the display's black band: what the receiver does, whichever page is shown.
    DoingDisplay = new QLabel(central);
    DoingDisplay->setAlignment(Qt::AlignCenter);
    DoingDisplay->setAutoFillBackground(true);
    DoingDisplay->setPalette(p);
    DoingDisplay->setToolTip(tr("What the receiver is doing"));
    DoingDisplay->setAccessibleName(tr("Receiver activity"));
    column->addWidget(DoingDisplay);

    PageControl = new QTabWidget(central);
    PageControl->setUsesScrollButtons(false);
    TuneSheet = new TunePage(*this, PageControl);
    FreqSheet = new FreqsPage(*this, Db, PageControl);
    ScanSheet = new ScanPage(*this, Db, PageControl);
    SearchSheet = new SearchPage(*this, Db, PageControl);
    TermSheet = new ConsolePage(*this, PageControl);
    ActivitySheet = new ActivityPage(*this, Db, PageControl);
    AboutSheet = new AboutPage(PageControl);
    ScannerSheet = new MemoryPage(*this, Db, PageControl);
    const struct {
        QWidget* Sheet;
        const char* Caption;
        const char* Hint;
    } pages[] = {{TuneSheet, "Tune", "Manual tuning panel"},
                 {FreqSheet, "Freqs", "Frequency database"},
                 {ScanSheet, "Scan", "Scan panel"},
                 {SearchSheet, "Search", "Range search panel"},
                 {TermSheet, "Console", "Direct console to the scanner"},
                 {ActivitySheet, "Activity", "Signals the search and the scan heard"},
                 {AboutSheet, "About", "Tunerix!"},
                 {ScannerSheet, "AR8000", nullptr}};
    for (const auto& page : pages) {
        int index = PageControl->addTab(page.Sheet, tr(page.Caption));
        if (page.Hint) PageControl->setTabToolTip(index, tr(page.Hint));
    }
    column->addWidget(PageControl, 1);
    setCentralWidget(central);

    StatusBar = new StatusLine(this); // long messages wrap
    setStatusBar(StatusBar);
    StatusBar->showMessage(tr("Welcome to Tunerix!"));
    // A problem's red goes with its text, whatever replaces it.
    connect(StatusBar, &QStatusBar::messageChanged, this, [this](const QString& text) {
        if (text != ProblemShown) StatusBar->setStyleSheet(QString());
    });
    ProgressDisplay = new QLabel(StatusBar);
    StatusBar->addPermanentWidget(ProgressDisplay);
    SearchTimer = new QTimer(this);
}

// Each engine the connection makes reports to the window.
void MainWindow::WireEngine() {
    Link.SetWiring([this](ReceiverEngine& e) {
        e.StateChanged = [this](Origin o, const ReceiverState& s) { ShowReceiverState(o, s); };
        e.SweepSample = [this](const Sample& s) { TakeSweepSample(s); };
        e.ScanSample = [this](const Sample& s) { TakeScanSample(s); };
        e.ErrorReported = [this](const std::string& text) { ReceiverErrorBox(text); };
    });
    connect(&Link, &Connection::Opened, this, &MainWindow::ReceiverOpened);
    connect(&Link, &Connection::LinkLost, this, &MainWindow::ReceiverLost);
    connect(&Link, &Connection::LinkBack, this, &MainWindow::ReceiverBack);
}

// The window and the database stay usable; the engine reopens the device by itself.
void MainWindow::ReceiverLost(const QString& device) {
    LostDevice = device;
    const QString text = tr("Receiver lost: %1 \u2014 reconnecting").arg(LostDevice);
    FreqDisplay->setText(text);
    StatusBar->showMessage(text);
}

// The current page's settings go back to the receiver, and the search or scan goes on from
// where it was.
void MainWindow::ReceiverBack() {
    if (!IsConnected() || ShuttingDown) return;
    StatusBar->showMessage(tr("Receiver back on %1").arg(LostDevice));
    if (Current) Current->Enter();
    ShowReceiverState(Origin::None, Engine().State());
    ActivityChanged();
}

void MainWindow::WirePages() {
    WireEngine();
    connect(AboutSheet, &AboutPage::ConnectClicked, this, &MainWindow::ConnectClick);
    connect(AboutSheet, &AboutPage::RigctlChanged, this, &MainWindow::ServeRigctl);
    TuneSheet->WatchKeys(FreqDisplay);

    connect(PageControl, &QTabWidget::currentChanged, this, &MainWindow::PageControlChange);
    connect(PageControl, &QTabWidget::currentChanged, TermSheet, [this] {
        if (PageControl->currentWidget() == TermSheet) TermSheet->TermSheetEnter();
    });
    connect(SearchTimer, &QTimer::timeout, this, &MainWindow::SearchTimerTimer);
    connect(AboutSheet, &AboutPage::SpeedChanged, this, &MainWindow::SetSpeed);
    connect(AboutSheet, &AboutPage::SettleChanged, this,
            [this](int ms) { Engine().SetSettleTime(std::chrono::milliseconds(ms)); });
    connect(TuneSheet, &TunePage::AddToDatabase, FreqSheet, &FreqsPage::AddFrequency);
    connect(FreqSheet, &FreqsPage::TuneRequested, TuneSheet,
            [this](int32_t f, int32_t s, int32_t g) { TuneSheet->TuneTo(f, s, g, false); });
    connect(ScanSheet, &ScanPage::TuneRequested, TuneSheet,
            [this](int32_t f, int32_t s, int32_t g) { TuneSheet->TuneTo(f, s, g, true); });
    connect(ActivitySheet, &ActivityPage::TuneRequested, TuneSheet,
            [this](int32_t f, int32_t s, int32_t g) { TuneSheet->TuneTo(f, s, g, true); });
    connect(SearchSheet, &SearchPage::LockoutsWanted, this, &MainWindow::ShowLockouts);
    connect(ScanSheet, &ScanPage::LockoutsWanted, this, &MainWindow::ShowLockouts);
    connect(SearchSheet, &SearchPage::TuneHere, TuneSheet, &TunePage::TakeSearchSettings);
    connect(SearchSheet, &SearchPage::TuneRequested, TuneSheet,
            [this](int32_t f, int32_t s, int32_t g) { TuneSheet->TuneTo(f, s, g, true); });
    connect(FreqSheet, &FreqsPage::SearchRequested, SearchSheet,
            [this](int32_t from, int32_t to, int32_t step, int32_t flags) {
                SearchSheet->SearchRange(from, to, step, flags, false);
            });
    connect(ScannerSheet, &MemoryPage::SearchRequested, SearchSheet,
            [this](int32_t from, int32_t to, int32_t step, int32_t flags) {
                SearchSheet->SearchRange(from, to, step, flags, true);
            });
    connect(TuneSheet, &TunePage::StepApplied, SearchSheet, &SearchPage::RealignRange);
    connect(SearchSheet, &SearchPage::StepApplied, SearchSheet, &SearchPage::RealignRange);
    connect(ScannerSheet, &MemoryPage::ScanClearRequested, ScanSheet, &ScanPage::ClearList);
    // A list given to the scan is scanned at once, behind the page shown.
    auto scan = [this](const FreqEntry* entry) {
        ScanSheet->AddToScanList(entry);
        ScanSheet->StartScan();
    };
    connect(FreqSheet, &FreqsPage::ScanRequested, ScanSheet, scan);
    connect(ScannerSheet, &MemoryPage::ScanRequested, ScanSheet, scan);
    connect(ScannerSheet, &MemoryPage::SearchSettingsWanted, SearchSheet, [this](FreqEntry& into) {
        const SearchPage::SearchSettings s = SearchSheet->Settings();
        into.Store("", s.MinHz, s.MaxHz, s.StepHz, s.Flags);
    });
}

QWidget* MainWindow::Sheet(PageId page) const {
    switch (page) {
    case PageId::Tune:
        return TuneSheet;
    case PageId::Freqs:
        return FreqSheet;
    case PageId::Scan:
        return ScanSheet;
    case PageId::Search:
        return SearchSheet;
    case PageId::Console:
        return TermSheet;
    case PageId::Activity:
        return ActivitySheet;
    case PageId::About:
        return AboutSheet;
    case PageId::Memory:
        return ScannerSheet;
    }
    return nullptr;
}

// A receiver that was read and has not been disconnected, even while its line is away; the
// window has taken it once a page is current.
std::array<ReceiverClient*, 3> MainWindow::Clients() const {
    return {SearchSheet, TuneSheet, ScanSheet};
}

ReceiverClient* MainWindow::ClientOf(PageId page) const {
    switch (page) {
    case PageId::Tune:
        return TuneSheet;
    case PageId::Search:
        return SearchSheet;
    case PageId::Scan:
        return ScanSheet;
    default:
        return nullptr;
    }
}

bool MainWindow::IsConnected() const {
    return Link.HasReceiver() && Current != nullptr;
}

Origin MainWindow::CurrentOrigin() const {
    return Current ? Current->Tag() : Origin::None;
}

void MainWindow::SetCurrent(ReceiverClient* client) {
    if (client != Current) ProgressDisplay->clear(); // the last one's progress is not this one's
    Current = client;
    for (ReceiverClient* other : Clients())
        if (other != client) other->Replaced();
}

void MainWindow::MakeCurrent(PageId page) {
    SetCurrent(ClientOf(page));
    ActivityChanged();
}

// The settings go before the activity starts, so that its first turn already runs on them.
void MainWindow::TakeFor(PageId page) {
    ReceiverClient* client = ClientOf(page);
    if (!client || !IsConnected() || Ignoring()) return;
    const bool taken = client != Current;
    SetCurrent(client);
    if (taken) client->Enter();
    ActivityChanged();
}

void MainWindow::ShowPage(PageId page) {
    QSignalBlocker quiet(PageControl);
    PageControl->setCurrentWidget(Sheet(page));
    if (IsConnected()) LastPage = page; // not the About page a lost receiver leaves the window on
}

PageId MainWindow::ShownPage() const {
    for (PageId p : {PageId::Tune, PageId::Freqs, PageId::Scan, PageId::Search, PageId::Console,
                     PageId::Activity, PageId::About, PageId::Memory})
        if (PageControl->currentWidget() == Sheet(p)) return p;
    return PageId::About;
}

// A result stays for a few seconds, whatever runs meanwhile.
void MainWindow::ShowStatus(const QString& text, bool repaintNow) {
    StatusBar->showMessage(text, ResultShowMs);
    if (repaintNow) StatusBar->repaint();
}

void MainWindow::ShowProblem(const QString& text) {
    ProblemShown = text;
    StatusBar->setStyleSheet(QStringLiteral("QStatusBar { color: #c00000; }"));
    StatusBar->showMessage(text, ResultShowMs);
}

void MainWindow::ShowProgress(const QString& text) {
    ProgressDisplay->setText(text);
}

// One activity at most, and only for the page the receiver works for.
void MainWindow::ActivityChanged() {
    if (!Created || ShuttingDown || !IsConnected()) return;
    ActivityPlan plan = Current->PlanNow();
    const bool sweeping = std::holds_alternative<SweepPlan>(plan);
    const bool scanning = std::holds_alternative<ScanPlan>(plan);
    if (sweeping) {
        Activity = Engine().StartSweep(std::get<SweepPlan>(plan));
    } else if (scanning) {
        Activity = Engine().StartScan(std::move(std::get<ScanPlan>(plan)));
    } else if (Activity != 0) {
        Engine().Stop();
        Activity = 0;
    }
    EndActivityRows(sweeping, scanning);
    ShowDoing();
}

void MainWindow::ShowDoing() {
    const bool connected = IsConnected() && !ShuttingDown;
    const QString doing = !connected                   ? QString()
                          : Current->Doing().isEmpty() ? tr("Tuned")
                                                       : Current->Doing();
    DoingDisplay->setText(doing);
    // Until the first sample tells how it gets on, the corner says what started; nothing
    // running, it says so.
    if (Activity == 0 || ProgressDisplay->text().isEmpty()) ProgressDisplay->setText(doing);
    for (ReceiverClient* client : Clients()) {
        const int tab = PageControl->indexOf(dynamic_cast<QWidget*>(client));
        const bool mark = connected && client == Current;
        if (mark != !PageControl->tabIcon(tab).isNull())
            PageControl->setTabIcon(tab, mark ? DrivingMark() : QIcon());
    }
}

void MainWindow::ShowReceiverState(Origin origin, const ReceiverState& state) {
    if (!IsConnected() || ShuttingDown || LinkDown()) return;
    const int32_t f = state.FreqHz;
    const char* name = ModulationOf(state.Flags);
    FreqDisplay->setText(f >= MegaHz ? QString::asprintf("%4.5fMHz   [%s]", f * 0.000001, name)
                                     : QString::asprintf("%3.2fkHz   [%s]", f * 0.001, name));
    // Only the page whose request it was takes the state, into its settings and its controls.
    for (ReceiverClient* client : Clients())
        if (client->Tag() == origin) client->TakeState(state);
}

// A step of a sweep already stopped or replaced (still on its way when the user acted) is
// not plotted, shown or hunted; where it left the receiver is still the Search settings'
// frequency, so that the next sweep goes on from there.
void MainWindow::TakeSweepSample(const Sample& sample) {
    if (ShuttingDown) return;
    ShowReceiverState(Origin::Search, sample.State);
    if (sample.Activity != Activity || Current != SearchSheet) return;
    Current->TakeSample(sample);
    ActivitySheet->TakeSearchSample(sample, SearchSheet->Settings().StepHz,
                                    SearchSheet->SweepsUp());
}

void MainWindow::TakeScanSample(const Sample& sample) {
    if (sample.Activity != Activity || Current != ScanSheet || ShuttingDown) return;
    ShowReceiverState(Origin::Scan, sample.State);
    Current->TakeSample(sample);
    ActivitySheet->TakeScanSample(sample);
}

// The top speed runs the turns back to back; the window's timer then ticks as at 20 a second.
void MainWindow::SetSpeed(int stepsPerSecond) {
    const bool fastest = stepsPerSecond >= Limit::FastestScans;
    const int ms =
        Limit::MsPerSecond / std::clamp(stepsPerSecond, Limit::MinScans, Limit::MaxScans);
    SearchTimer->setInterval(ms);
    Engine().SetStepInterval(std::chrono::milliseconds(fastest ? 0 : ms));
}

void MainWindow::StepByHand() {
    StepsByHand = true;
    Engine().SetManualSteps(true);
}

void MainWindow::TickByHand() {
    TicksByHand = true;
    SearchTimer->stop();
}

void MainWindow::StartDisplayTimer() {
    if (!TicksByHand) SearchTimer->start();
}

// Each tick is also a turn of the scan: while scanning is not current the turn is a gap in
// the channels' histories, so they stay in step with time.
void MainWindow::SearchTimerTimer() {
    if (Ignoring()) return;
    if (Current != ScanSheet || Activity == 0) ScanSheet->MarkGap();
    TickTime += SearchTimer->interval();
    if (TickTime < DisplayPeriodMs) return;
    TickTime = 0;
    for (ReceiverClient* client : Clients())
        client->Tick();
}

// A connection being made counts as work under way. Without one, the engine is one never
// started: what it holds waits for a Connect, and there is nothing to wait for.
void MainWindow::Settle() {
    for (int i = 0; i < SettleRounds; ++i) {
        if (Link.Now() == Connection::State::Disconnected) {
            QCoreApplication::processEvents();
            return;
        }
        ReceiverEngine& e = Engine();
        e.WaitIdle();
        e.Deliver();
        QCoreApplication::processEvents();
        if (&e == &Engine() && !e.Busy() && !e.HasResults() &&
            Link.Now() != Connection::State::Connecting)
            return;
    }
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!Shown) {
        Shown = true;
        FormShow();
    }
}

// A close that arrives while a receiver error box is open (its delivery still on the stack)
// waits until the box is gone; the engine is then no longer in use when it is shut down.
void MainWindow::closeEvent(QCloseEvent* event) {
    if (BoxDepth > 0 || !Created || ShuttingDown) {
        ClosePending = !Destroyed;
        event->ignore();
        return;
    }
    if (!FreqSheet->FreqsSavedOrDiscarded()) {
        event->ignore();
        return;
    }
    FormDestroy();
    if (!SettingsProblem.isEmpty() && TellBeforeClosing)
        TellBeforeClosing(SettingsProblem +
                          tr(" What was set in this session is lost when Tunerix "
                             "closes; make the folder writable to keep it next time."));
    event->accept();
}

void MainWindow::ReceiverErrorBox(const std::string& text) {
    for (int code = 0; code < 8; ++code)
        if (text == ScannerErrorText[code] && !(ErrorBoxMask & (1 << code))) return;
    if (BoxDepth > 0) {
        // A channel the receiver refuses on every pass must not pile up boxes behind this one.
        if (text != OpenBox && std::find(BoxQueue.begin(), BoxQueue.end(), text) == BoxQueue.end())
            BoxQueue.push_back(text);
        return;
    }
    std::string next = text;
    for (;;) {
        ++BoxDepth;
        OpenBox = next;
        if (ErrorBox) ErrorBox(next.c_str());
        OpenBox.clear();
        --BoxDepth;
        if (BoxQueue.empty() || ShuttingDown) break;
        next = BoxQueue.front();
        BoxQueue.pop_front();
    }
    BoxQueue.clear();
    if (ClosePending && Created) {
        ClosePending = false;
        QTimer::singleShot(0, this, [this] { close(); });
    }
}

// Hints show exactly while "Show hints" is checked: tool tips of this window are dropped
// otherwise, so every page can simply set its tool tips.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip && AboutSheet && !AboutSheet->HintsShown()) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && (w == this || isAncestorOf(w))) return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::ServeRigctl() {
    const AboutPage::ServerSettings server = AboutSheet->Server();
    if (!server.On) {
        Network->Close();
        AboutSheet->ShowRigctl(tr("Other programs cannot tune the receiver."), false);
        return;
    }
    const QString address = QString::fromStdString(server.Address);
    Network->SetIdleTimeout(AboutSheet->RigctlIdleTimeoutS() * 1000);
    if (!Network->Listen(address, server.Port)) {
        AboutSheet->ShowRigctl(Network->Problem(), true);
        ShowProblem(Network->Problem());
        return;
    }
    AboutSheet->ShowRigctl(
        tr("Listening on %1 port %2: point Hamlib's \"NET rigctl\" (rigctl -m 2 -r "
           "%1:%2) at it.")
            .arg(address)
            .arg(Network->Port()),
        false);
}

void MainWindow::ServeRigctlOn(int port) {
    AboutSheet->OverrideRigctlPort(port);
    ServeRigctl();
}

RigctlRadio MainWindow::NetworkRadio() {
    RigctlRadio radio;
    radio.Describe = [this] { return DescribeReceiver(); };
    radio.Read = [this] { return ReadReceiver(); };
    radio.Log = [this](const QString& text) { ShowStatus(text); };
    radio.Tune = [this](const QString& client, int64_t freqHz, RigctlRadio::Done done) {
        NetworkTune(client, int32_t(freqHz), TuneSheet->Settings().Flags, std::move(done));
    };
    radio.SetModulation = [this](const QString& client, int modulation, RigctlRadio::Done done) {
        const TunePage::TuneSettings tune = TuneSheet->Settings();
        NetworkTune(client, tune.FreqHz, (tune.Flags & ~ModulationMask) | modulation,
                    std::move(done));
    };
    return radio;
}

Rigctl::Description MainWindow::DescribeReceiver() const {
    Rigctl::Description d;
    const ReceiverLimits& limits = Link.Engine().Limits();
    if (limits.MaxFreqHz > 0) {
        d.MinFreqHz = limits.MinFreqHz;
        d.MaxFreqHz = limits.MaxFreqHz;
        d.MaxLevel = limits.MaxLevel;
    }
    d.Model = limits.HasMemory ? Rigctl::AR8000Model : Rigctl::NetRigctlModel;
    for (const char* item : StepItemText) {
        const int32_t stepHz = TextToFreq(item);
        if (limits.MaxStepHz == 0 || (stepHz >= limits.MinStepHz && stepHz <= limits.MaxStepHz))
            d.StepsHz.push_back(stepHz);
    }
    d.Info = windowTitle().toStdString();
    return d;
}

Rigctl::Reading MainWindow::ReadReceiver() const {
    Rigctl::Reading r;
    r.Connected = IsConnected() && !LinkDown() && !ShuttingDown;
    // One reading: the level is the one read where the frequency and mode are.
    const ReceiverReading& now = Link.Engine().Reading();
    const ReceiverState& state = now.State;
    r.FreqHz = state.FreqHz;
    const int modulation = state.Flags & ModulationMask;
    r.Modulation = modulation < int(std::size(ModulationName)) ? modulation : -1;
    r.Level = now.Level;
    r.Squelch = (state.Flags & FlagSquelch) != 0;
    return r;
}

// As a tune from the Freqs page: the Tune page becomes current (a search or scan stops) and
// gets the setting; the client's reply waits for the exchange, so its next read sees it.
void MainWindow::NetworkTune(const QString& client, int32_t freqHz, int32_t flags,
                             RigctlRadio::Done done) {
    if (!ReadReceiver().Connected) {
        done(Rigctl::RigEIO);
        return;
    }
    TuneSheet->TuneTo(freqHz, TuneSheet->Settings().StepHz, flags, false);
    // The reply is shared: a disconnect in between answers it "cancelled" instead.
    auto reply = std::make_shared<RigctlRadio::Done>(std::move(done));
    Engine().Post(
        Origin::None, [](AR8000&) {},
        [this, client, reply] {
            const ReceiverState& now = Engine().State();
            ShowStatus(tr("Tuned to %1 [%2] by %3")
                           .arg(QString::fromStdString(FreqToText(now.FreqHz)),
                                QString::fromLatin1(ModulationOf(now.Flags)), client));
            (*reply)(Rigctl::RigOk);
        },
        [reply] { (*reply)(Rigctl::RigEIO); });
}
