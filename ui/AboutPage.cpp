// The About page: title, build date, the communication settings and the general settings.
#include "Unit1.h"

#include "Look.h"
#include "Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

namespace {

constexpr int TitlePixels = 24;
constexpr const char* FixedPorts[] = {"COM1", "COM2", "COM3", "COM4"};
constexpr const char* Speeds[] = {"1200", "2400", "4800", "9600"};
// Serial devices of a USB adapter or a modem-class device, offered after the fixed ports.
constexpr const char* DevicePrefixes[] = {"ttyUSB", "ttyACM"};
constexpr const char* MonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A /dev that cannot be opened leaves ec set and the loop with nothing to visit, so the list comes
// back empty and the page offers just the fixed ports.
QStringList SerialDevices() {
    QStringList found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev", ec)) {
        const std::string name = entry.path().filename().string();
        for (const char* prefix : DevicePrefixes)
            if (name.rfind(prefix, 0) == 0) found << QString::fromStdString(entry.path().string());
    }
    // Directory order is unspecified, so the sort gives a stable list. It compares text: ttyACM0
    // comes before ttyUSB0, and ttyUSB10 before ttyUSB2.
    found.sort();
    return found;
}

QLabel* PanelTitle(const char* text, QWidget* parent) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

} // namespace

// The compiler's __DATE__ pads a one-digit day with a second space. One of the two is erased, so
// "Mar  7" becomes "Mar 7"; a date without a double space passes through as it is.
std::string BuildDate(const char* compilerDate) {
    std::string date(compilerDate);
    size_t doubled = date.find("  ");
    if (doubled != std::string::npos) date.erase(doubled, 1);
    return date;
}

// tm counts months from 0 and years from 1900: month 2, day 7, year 100, 9:05 gives " on Mar 7
// 2000 at 09:05". The leading space lets the result follow other text directly, and the remainder
// keeps a month past 11 inside the table.
std::string FormatTimestamp(const struct tm& t) {
    char text[48];
    std::snprintf(text, sizeof text, " on %s %d %04d at %02d:%02d", MonthNames[t.tm_mon % 12],
                  t.tm_mday, t.tm_year + 1900, t.tm_hour, t.tm_min);
    return text;
}

// Adds the current local time to the caller's own string and returns that same string, so the call
// can stand inside a larger expression. localtime_r fills the struct given to it instead of the
// buffer localtime shares.
std::string& TMain::AppendTimestamp(std::string& text) {
    std::time_t now = std::time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    return text += FormatTimestamp(local);
}

// The signals are connected last, so setting the scroll bar's range and value here does not yet
// run ScanSearchSpeedChange, which needs SearchTimer. TitleLabel and CompiledOn get their look
// here but no text.
void TMain::BuildAboutPage() {
    auto* column = new QVBoxLayout(AboutSheet);
    TitleLabel = new QLabel(AboutSheet);
    TitleLabel->setAlignment(Qt::AlignCenter);
    QFont title = DisplayFont(TitlePixels);
    title.setItalic(true);
    TitleLabel->setFont(title);
    QPalette red = TitleLabel->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    TitleLabel->setPalette(red);
    CompiledOn = new QLabel(AboutSheet);
    CompiledOn->setAlignment(Qt::AlignCenter);
    QFont bold = CompiledOn->font();
    bold.setBold(true);
    CompiledOn->setFont(bold);
    column->addWidget(TitleLabel);
    column->addWidget(CompiledOn);

    Panel8 = new QGroupBox(AboutSheet);
    Panel8->setToolTip(QStringLiteral("Restart Tunerix to activate new comms settings"));
    auto* comms = new QVBoxLayout(Panel8);
    Label7 = PanelTitle("Comms", Panel8);
    PortSelect = new QComboBox(Panel8);
    for (const char* port : FixedPorts)
        PortSelect->addItem(QString::fromLatin1(port));
    PortSelect->addItems(SerialDevices());
    PortSelect->setToolTip(QStringLiteral("Communication port"));
    SpeedSelect = new QComboBox(Panel8);
    for (const char* speed : Speeds)
        SpeedSelect->addItem(QString::fromLatin1(speed));
    SpeedSelect->setToolTip(QStringLiteral("Communication speed"));
    CheckCRLF = new QCheckBox(QStringLiteral("Use CR+LF"), Panel8);
    CheckCRLF->setToolTip(QStringLiteral("Check if scanner uses CR+LF"));
    Label9 = new QLabel(
        QStringLiteral("You have to restart Tunerix to activate the new comms settings."), Panel8);
    Label9->setWordWrap(true);
    for (QWidget* w :
         std::initializer_list<QWidget*>{Label7, PortSelect, SpeedSelect, CheckCRLF, Label9})
        comms->addWidget(w);
    column->addWidget(Panel8);

    Panel15 = new QGroupBox(AboutSheet);
    auto* general = new QVBoxLayout(Panel15);
    Label12 = PanelTitle("General", Panel15);
    ScanSearchSpeedDisplay = new QLabel(Panel15);
    ScanSearchSpeedDisplay->setToolTip(QStringLiteral("Number of steps per second"));
    ScanSearchSpeed = new QScrollBar(Qt::Horizontal, Panel15);
    // The range comes before the value, because setValue clips to the range in force, which is 0
    // to 99 on a new scroll bar.
    ScanSearchSpeed->setRange(Limit::MinScans, Limit::MaxScans);
    ScanSearchSpeed->setValue(Default::Scans);
    ScanSearchSpeed->setToolTip(QStringLiteral("Number of steps per second"));
    CheckHints = new QCheckBox(QStringLiteral("Show hints"), Panel15);
    CheckHints->setToolTip(QStringLiteral("Check to see hints"));
    for (QWidget* w : std::initializer_list<QWidget*>{Label12, ScanSearchSpeedDisplay,
                                                      ScanSearchSpeed, CheckHints})
        general->addWidget(w);
    column->addWidget(Panel15);
    column->addStretch(1);

    connect(CheckCRLF, &QCheckBox::clicked, this, &TMain::CheckHintsClick);
    connect(CheckHints, &QCheckBox::clicked, this, &TMain::CheckHintsClick);
    connect(ScanSearchSpeed, &QScrollBar::valueChanged, this, &TMain::ScanSearchSpeedChange);
}

// Hints are filtered by the window while CheckHints is unchecked; one already showing goes.
void TMain::CheckHintsClick() {
    if (!CheckHints->isChecked()) QToolTip::hideText();
}

void TMain::ScanSearchSpeedChange() {
    // Whole-number division: at 30 scans, 1000 ms gives 33 ms between steps. The scroll bar's
    // lower limit, Limit::MinScans, must stay above 0 or this divides by zero.
    SearchTimer->setInterval(Limit::MsPerSecond / ScanSearchSpeed->value());
    UpdateSliderLabels(ScanSearchSpeed);
}

// Rewrites the label of the one bar given, or all three when bar is null.
void TMain::UpdateSliderLabels(QScrollBar* bar) {
    if (!Receiver) return; // the labels are first written at start-up
    const int levels = Receiver->MaxLevel() + 1;
    if (!bar || bar == SearchDecayRate) {
        const int pos = SearchDecayRate->value();
        DecayRateDisplay->setText(pos == 0 ? QStringLiteral("Don't Decay")
                                           : QStringLiteral("Decay Rate %1").arg(pos));
    }
    if (!bar || bar == HuntThreshold) {
        const int pos = HuntThreshold->value();
        // A position equal to levels reads 100%, and anything above it reads Don't Hunt. With a
        // MaxLevel of 7, levels is 8: position 3 shows 37% (300 / 8 rounded down), 8 shows 100%
        // and 9 shows Don't Hunt.
        HuntThresholdDisplay->setText(
            pos > levels ? QStringLiteral("Don't Hunt")
                         : QStringLiteral("Hunt Threshold %1%").arg(pos * 100 / levels));
    }
    if (!bar || bar == ScanSearchSpeed)
        ScanSearchSpeedDisplay->setText(
            QStringLiteral("Speed %1 scans/s").arg(ScanSearchSpeed->value()));
}

// A configured port or speed that the list lacks is added, so the exit writes it back.
void TMain::SelectOrAdd(QComboBox* box, const QString& text) {
    // findText matches the whole text and its case by default, so "com1" would be added beside
    // "COM1".
    int index = box->findText(text);
    if (index < 0) {
        box->addItem(text);
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
}
