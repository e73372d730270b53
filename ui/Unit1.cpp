// The window's frame: construction, the frequency display, the page control, the status bar,
// the timer, and the glue that keeps start-up and shut-down safe from re-entry.
#include "Unit1.h"

#include "Look.h"
#include "QtTreeView.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cstring>

const char* const ModulationName[6] = {"WFM", "NFM", "AM", "USB", "LSB", "CW"};

namespace {

constexpr int WindowWidth = 400;
constexpr int WindowHeight = 440;
constexpr int FreqDisplayPixels = 32;
constexpr int InitialTimerMs = 100;

} // namespace

void ShowReceiverErrorBox(const char* text) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("AR8000 Error"), QString::fromUtf8(text),
                    QMessageBox::Ok);
    box.exec();
}

std::unique_ptr<AR8000> MakeSerialReceiver(const char* portName, int baudRate, const char* lineEnd,
                                           ErrorBoxFn box) {
    return std::make_unique<Win8000>(portName, baudRate, lineEnd, std::move(box));
}

// BuildFrame goes first because it creates the sheet widgets and the tab control. FormCreate goes
// last, once every Build function has returned.
TMain::TMain(ReceiverFactory factory, ErrorBoxFn errorBox)
    : MakeReceiver(std::move(factory)), ErrorBox(std::move(errorBox)) {
    setWindowTitle(QStringLiteral("Tunerix 1.0 for Linux"));
    resize(WindowWidth, WindowHeight);
    BuildFrame();
    BuildTunePage();
    BuildFreqPage();
    BuildScanPage();
    BuildSearchPanel();
    BuildTermPage();
    BuildAboutPage();
    BuildScannerPage();
    // The filter sits on the application because a tool tip event goes to the widget under the
    // mouse, so a filter on the window alone would miss those of its children.
    qApp->installEventFilter(this);
    FormCreate();
}

TMain::~TMain() {
    // Unhooked first, so no event reaches eventFilter while the window is torn down. After an
    // accepted close FormDestroy has already run, so the call below is its second.
    qApp->removeEventFilter(this);
    FormDestroy();
}

void TMain::BuildFrame() {
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    FreqDisplay = new QLabel(QStringLiteral("NO CONNECTION"), central);
    FreqDisplay->setAlignment(Qt::AlignCenter);
    // Without this the label would not paint the black Window colour set below.
    FreqDisplay->setAutoFillBackground(true);
    QPalette p = FreqDisplay->palette();
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::WindowText, Qt::yellow);
    FreqDisplay->setPalette(p);
    FreqDisplay->setFont(DisplayFont(FreqDisplayPixels));
    FreqDisplay->setToolTip(QStringLiteral("Current scanner frequency and modulation"));
    column->addWidget(FreqDisplay);

    PageControl = new QTabWidget(central);
    PageControl->setUsesScrollButtons(false);
    // Each row holds the address of a member pointer, which the loop fills with a new sheet. Row
    // order is tab order: TuneSheet gets index 0, AboutSheet 5.
    const struct {
        QWidget** Sheet;
        const char* Caption;
        const char* Hint;
    } pages[] = {{&TuneSheet, "Tune", "Manual tuning panel"},
                 {&FreqSheet, "Freqs", "Frequency database"},
                 {&ScanSheet, "Scan", "Scan panel"},
                 {&SearchSheet, "Search", "Range search panel"},
                 {&TermSheet, "Console", "Direct console to the scanner"},
                 {&AboutSheet, "About", "Tunerix!"},
                 {&ScannerSheet, "AR8000", nullptr}};
    for (const auto& page : pages) {
        *page.Sheet = new QWidget(PageControl);
        int index = PageControl->addTab(*page.Sheet, QString::fromLatin1(page.Caption));
        if (page.Hint) PageControl->setTabToolTip(index, QString::fromLatin1(page.Hint));
    }
    column->addWidget(PageControl, 1);
    setCentralWidget(central);

    StatusBar = statusBar();
    StatusBar->showMessage(QStringLiteral("Welcome to Tunerix!"));

    SearchTimer = new QTimer(this);
    SearchTimer->setInterval(InitialTimerMs);

    // Connected after the tabs are added: the first addTab changes the current index and would
    // otherwise call PageControlChange during construction.
    connect(PageControl, &QTabWidget::currentChanged, this, &TMain::PageControlChange);
}

void TMain::ShowPage(QWidget* sheet) {
    QSignalBlocker quiet(PageControl);
    PageControl->setCurrentWidget(sheet);
}

void TMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Show events can recur, for example after a hide. The flag is set before the call, so one
    // arriving inside FormShow does not start it again.
    if (!Shown) {
        Shown = true;
        FormShow();
    }
}

// A close that arrives while a receiver error box is open (its handler still on the stack)
// waits until the box is gone; the handler then returns before the receiver is deleted.
void TMain::closeEvent(QCloseEvent* event) {
    if (BoxDepth > 0 || !Created || ShuttingDown) {
        // The close is remembered unless FormDestroy has already finished, when nothing is left to
        // wait for.
        ClosePending = !Destroyed;
        event->ignore();
        return;
    }
    FormDestroy();
    event->accept();
}

void TMain::ReceiverErrorBox(const char* text) {
    // Bit n of the mask enables the box for error code n: with mask 5 (binary 101) codes 0 and 2
    // show and the other six are dropped. Text matching none of the eight is passed on regardless
    // of the mask.
    for (int code = 0; code < 8 && text; ++code)
        if (std::strcmp(text, ScannerErrorText[code]) == 0 && !(ErrorBoxMask & (1 << code))) return;
    // A count, not a flag: a box runs its own event loop, where another handler can fail and open
    // a second one. Only the outermost replays the close.
    ++BoxDepth;
    if (ErrorBox) ErrorBox(text);
    --BoxDepth;
    if (BoxDepth == 0 && ClosePending && Created) {
        ClosePending = false;
        QTimer::singleShot(0, this, [this] { close(); });
    }
}

// Hints show exactly while "Show hints" is checked: tool tips of this window are dropped
// otherwise, so every page can simply set its tool tips.
bool TMain::eventFilter(QObject* watched, QEvent* event) {
    // CheckHints is null until its page is built, and tips pass through until then.
    if (event->type() == QEvent::ToolTip && CheckHints && !CheckHints->isChecked()) {
        auto* w = qobject_cast<QWidget*>(watched);
        // Returning true swallows the event. Widgets outside this window keep their tips.
        if (w && (w == this || isAncestorOf(w))) return true;
    }
    return QMainWindow::eventFilter(watched, event);
}
