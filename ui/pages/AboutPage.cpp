/*
 * Builds a scrolling page of communication, speed and network server controls, and carries their
 * values between the settings file and the rest of the program. Start fills the controls from the
 * settings, signals report what the user changes, and WriteSettings stores the values again. The
 * server's settings are held three ways: as read from the file, as last applied, and as the
 * controls show them. Comparing these tells a real edit from a box merely left, and keeps a port
 * given for one run out of the file. The port box shows names but stands for paths; PortValue and
 * SelectOrAdd translate between the two.
 */
#include "AboutPage.h"

#include "AppFolders.h"
#include "IniFile.h"
#include "Look.h"
#include "SerialPorts.h"
#include "Settings.h"
#include "Timestamp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

namespace {

constexpr int TitlePixels = 24;
constexpr const char* Speeds[] = {"1200", "2400", "4800", "9600", "19200"};

// A port box that lists the ports there are each time it opens: a cable plugged in after
// start-up shows up without a restart.
class PortBox : public QComboBox {
public:
    PortBox(AboutPage* page, QWidget* parent) : QComboBox(parent), Page(page) {}
    void showPopup() override {
        // The list is refilled before the base class opens the popup, so the popup already shows
        // the new entries.
        Page->ListPorts();
        QComboBox::showPopup();
    }

private:
    AboutPage* Page;
};

// A free function has no tr of its own, so it names the page's translation context itself.
QLabel* PanelTitle(const char* text, QWidget* parent) {
    auto* label = new QLabel(QCoreApplication::translate("AboutPage", text), parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

} // namespace

// The page scrolls rather than squeeze its texts: in a small window every line of the
// connection's problem stays readable.
AboutPage::AboutPage(QWidget* parent) : QWidget(parent) {
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The contents follow the width of the viewport, so the wrapping labels break their lines to
    // fit and the page needs to scroll only downwards.
    scroll->setWidgetResizable(true);
    auto* contents = new QWidget(scroll);
    scroll->setWidget(contents);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(scroll);
    auto* column = new QVBoxLayout(contents);
    // The labels and panels are created with the page as parent, but column is the layout of
    // contents, so adding them there moves them into the scrolled widget.
    TitleLabel = new QLabel(this);
    TitleLabel->setAlignment(Qt::AlignCenter);
    QFont title = DisplayFont(TitlePixels);
    title.setItalic(true);
    TitleLabel->setFont(title);
    QPalette red = TitleLabel->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    TitleLabel->setPalette(red);
    CompiledOn = new QLabel(this);
    CompiledOn->setAlignment(Qt::AlignCenter);
    QFont bold = CompiledOn->font();
    bold.setBold(true);
    CompiledOn->setFont(bold);
    column->addWidget(TitleLabel);
    column->addWidget(CompiledOn);
    FilesLabel = new QLabel(this);
    FilesLabel->setAlignment(Qt::AlignCenter);
    FilesLabel->setWordWrap(true);
    FilesLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(FilesLabel);

    Panel8 = new QGroupBox(this);
    Panel8->setToolTip(tr("Restart Tunerix to activate new comms settings"));
    auto* comms = new QVBoxLayout(Panel8);
    Label7 = PanelTitle("Comms", Panel8);
    PortSelect = new PortBox(this, Panel8);
    PortSelect->setEditable(true); // any device path, or COM1..COMn of old settings
    // Typed text stays in the edit line and does not become an item; PortValue reads it from
    // there.
    PortSelect->setInsertPolicy(QComboBox::NoInsert);
    PortSelect->lineEdit()->setPlaceholderText(tr("Choose the receiver's port"));
    PortSelect->setToolTip(tr("Communication port: pick one or type a device"));
    SpeedSelect = new QComboBox(Panel8);
    for (const char* speed : Speeds)
        SpeedSelect->addItem(QString::fromLatin1(speed));
    SpeedSelect->setToolTip(tr("Communication speed"));
    CheckCRLF = new QCheckBox(tr("Use CR+LF"), Panel8);
    CheckCRLF->setToolTip(tr("Check if scanner uses CR+LF"));
    Label9 =
        new QLabel(tr("You have to restart Tunerix to activate the new comms settings."), Panel8);
    Label9->setWordWrap(true);
    ConnectionState = new QLabel(Panel8);
    ConnectionState->setWordWrap(true);
    ConnectionState->setTextInteractionFlags(Qt::TextSelectableByMouse); // commands to copy
    ConnectButton = new QPushButton(tr("Connect"), Panel8);
    ConnectButton->setToolTip(tr("Connect to the receiver on this port and speed"));
    // The order of this list is the order on the panel. Label9 is left out and so has no place in
    // the layout.
    for (QWidget* w : std::initializer_list<QWidget*>{Label7, PortSelect, SpeedSelect, CheckCRLF,
                                                      ConnectButton, ConnectionState})
        comms->addWidget(w);
    Label9->hide(); // a port now takes effect with Connect, not at the next start
    column->addWidget(Panel8);

    Panel15 = new QGroupBox(this);
    auto* general = new QVBoxLayout(Panel15);
    Label12 = PanelTitle("General", Panel15);
    ScanSearchSpeedDisplay = new QLabel(Panel15);
    ScanSearchSpeedDisplay->setToolTip(tr("Number of steps per second"));
    ScanSearchSpeed = new QScrollBar(Qt::Horizontal, Panel15);
    // The upper end is FastestScans, not MaxScans: that last position stands for running without a
    // set rate, and ScanSearchSpeedChange gives it its own text.
    ScanSearchSpeed->setRange(Limit::MinScans, Limit::FastestScans);
    ScanSearchSpeed->setValue(Default::Scans);
    ScanSearchSpeed->setToolTip(tr("Number of steps per second"));
    SettleLabel = new QLabel(tr("Settle time after a retune"), Panel15);
    SettleTime = new QSpinBox(Panel15);
    SettleTime->setRange(0, Limit::MaxSettleMs);
    SettleTime->setSuffix(QStringLiteral(" ms"));
    SettleTime->setValue(Default::SettleMs);
    SettleTime->setToolTip(
        tr("How long the receiver is left after a retune before its level is read"));
    SettleLabel->setToolTip(SettleTime->toolTip());
    auto* settle = new QHBoxLayout;
    settle->addWidget(SettleLabel);
    settle->addWidget(SettleTime);
    CheckHints = new QCheckBox(tr("Show hints"), Panel15);
    CheckHints->setToolTip(tr("Check to see hints"));
    for (QWidget* w :
         std::initializer_list<QWidget*>{Label12, ScanSearchSpeedDisplay, ScanSearchSpeed})
        general->addWidget(w);
    general->addLayout(settle);
    general->addWidget(CheckHints);
    column->addWidget(Panel15);
    // Must come before the table of names below, which uses the server's controls; until this call
    // their pointers are null.
    BuildNetworkPanel();
    column->addWidget(NetworkPanel);
    column->addStretch(1);
    const struct {
        QWidget* Control;
        const char* Name;
    } names[] = {{TitleLabel, "Title"},
                 {CompiledOn, "Compiled on"},
                 {FilesLabel, "Files"},
                 {PortSelect, "Port"},
                 {SpeedSelect, "Speed"},
                 {CheckCRLF, "Use CR+LF"},
                 {ConnectionState, "Connection"},
                 {ConnectButton, "Connect"},
                 {ScanSearchSpeedDisplay, "Steps per second"},
                 {ScanSearchSpeed, "Scan and search speed"},
                 {SettleTime, "Settle time after a retune"},
                 {CheckHints, "Show hints"},
                 {CheckRigctl, "Let other programs tune the receiver"},
                 {RigctlAddress, "Server address"},
                 {RigctlPort, "Server port"},
                 {RigctlWarning, "Server warning"},
                 {RigctlState, "Server state"}};
    for (const auto& n : names)
        n.Control->setAccessibleName(tr(n.Name));

    // The signals are connected after the initial values are set, so building the page runs none
    // of these slots. The check boxes use clicked, which setChecked does not emit, so Start can
    // set them quietly; valueChanged, in contrast, also fires when code changes a value.
    connect(CheckCRLF, &QCheckBox::clicked, this, &AboutPage::CheckHintsClick);
    connect(CheckHints, &QCheckBox::clicked, this, &AboutPage::CheckHintsClick);
    connect(ScanSearchSpeed, &QScrollBar::valueChanged, this, &AboutPage::ScanSearchSpeedChange);
    connect(SettleTime, &QSpinBox::valueChanged, this, &AboutPage::SettleChanged);
    connect(ConnectButton, &QPushButton::clicked, this, &AboutPage::ConnectClicked);
}

// Only creates the panel and its controls; the constructor puts it on the page. The warning starts
// hidden, and ShowRigctlWarning decides from then on whether it is seen.
void AboutPage::BuildNetworkPanel() {
    NetworkPanel = new QGroupBox(this);
    auto* network = new QVBoxLayout(NetworkPanel);
    CheckRigctl = new QCheckBox(tr("Let other programs tune the receiver (rigctld)"), NetworkPanel);
    CheckRigctl->setToolTip(
        tr("Programs that speak Hamlib's rigctld protocol (Hamlib NET rigctl) read and tune the "
           "receiver through Tunerix"));
    RigctlPort = new QSpinBox(NetworkPanel);
    RigctlPort->setRange(Limit::MinPort, Limit::MaxPort);
    RigctlPort->setValue(Default::RigctlPort);
    RigctlPort->setToolTip(tr("TCP port the programs connect to"));
    RigctlAddress = new QLineEdit(QString::fromLatin1(Default::RigctlAddress), NetworkPanel);
    RigctlAddress->setMaxLength(int(Limit::AddressChars));
    RigctlAddress->setToolTip(
        tr("127.0.0.1: programs on this computer only; 0.0.0.0: from any network"));
    auto* where = new QHBoxLayout;
    where->addWidget(new QLabel(tr("Address"), NetworkPanel));
    where->addWidget(RigctlAddress, 1);
    where->addWidget(new QLabel(tr("Port"), NetworkPanel));
    where->addWidget(RigctlPort);
    RigctlWarning = new QLabel(NetworkPanel);
    RigctlWarning->setWordWrap(true);
    QPalette red = RigctlWarning->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    RigctlWarning->setPalette(red);
    RigctlWarning->hide();
    RigctlState = new QLabel(NetworkPanel);
    RigctlState->setWordWrap(true);
    RigctlState->setTextInteractionFlags(Qt::TextSelectableByMouse);
    network->addWidget(PanelTitle("Network", NetworkPanel));
    network->addWidget(CheckRigctl);
    network->addLayout(where);
    network->addWidget(RigctlWarning);
    network->addWidget(RigctlState);
    // editingFinished comes when Enter is pressed or the box loses the focus, so typing a port
    // such as 4532 does not apply 4, 45 and 453 on the way. It also comes when nothing was
    // changed, which RigctlEdited filters out.
    connect(CheckRigctl, &QCheckBox::clicked, this, &AboutPage::RigctlEdited);
    connect(RigctlPort, &QSpinBox::editingFinished, this, &AboutPage::RigctlEdited);
    connect(RigctlAddress, &QLineEdit::editingFinished, this, &AboutPage::RigctlEdited);
}

// The speed box cannot be edited and its items are numbers written as text, so toInt finds a
// number once an item is selected.
AboutPage::ConnectRequest AboutPage::Request() const {
    return {PortValue(), SpeedSelect->currentText().toInt(), CheckCRLF->isChecked()};
}

int AboutPage::ScansPerSecond() const {
    return ScanSearchSpeed->value();
}

int AboutPage::SettleMs() const {
    return SettleTime->value();
}

bool AboutPage::HintsShown() const {
    return CheckHints->isChecked();
}

void AboutPage::Start(const QString& title, const std::string& port, int32_t speed, bool lineFeed,
                      const IniFile& ini) {
    CheckCRLF->setChecked(lineFeed);
    SelectOrAdd(PortSelect, QString::fromStdString(port));
    SelectOrAdd(SpeedSelect, QString::number(speed));
    TitleLabel->setText(title);
    CompiledOn->setText(tr("compiled on ") + QString::fromLatin1(BuildDate(__DATE__)));
    CheckHints->setChecked(ini.ReadBool(Key::Hints, Default::Hints));
    // The top position only as itself: other values clamp to 1..20 as they always did.
    const int32_t scans = ini.ReadInt(Key::Scans, Default::Scans);
    // A stored value above MaxScans that is not exactly FastestScans becomes MaxScans, so a stray
    // large number does not select the unlimited speed. Values below MinScans become MinScans.
    ScanSearchSpeed->setValue(
        scans == Limit::FastestScans ? scans : std::clamp(scans, Limit::MinScans, Limit::MaxScans));
    // setValue emits nothing when the value stays the same, as when the file holds the default.
    // This call makes sure that the text is set and SpeedChanged is sent in that case too; after a
    // real change it merely repeats them.
    ScanSearchSpeedChange();
    SettleTime->setValue(ini.ReadInt(Key::SettleMs, Default::SettleMs)); // the box clamps it
    // Sent by hand for the same reason: a stored settle time equal to the one in the box would
    // otherwise not be announced.
    emit SettleChanged(SettleTime->value());
    // Holds the values as the file gave them, before the controls limit them, so that
    // WriteSettings can put back what the user did not touch.
    RigctlRead = {ini.ReadBool(Key::RigctlEnabled, Default::RigctlEnabled),
                  ini.ReadInt(Key::RigctlPort, Default::RigctlPort),
                  ini.ReadString(Key::RigctlAddress, Default::RigctlAddress, Limit::AddressChars)};
    // The idle time has no control on the page. It is limited here, and WriteSettings writes the
    // limited value back.
    RigctlIdleS = std::clamp(ini.ReadInt(Key::RigctlIdleTimeout, Default::RigctlIdleTimeoutS), 0,
                             Limit::MaxRigctlIdleTimeoutS);
    CheckRigctl->setChecked(RigctlRead.On);
    RigctlPort->setValue(RigctlRead.Port); // the box clamps it
    RigctlAddress->setText(QString::fromStdString(RigctlRead.Address));
    // Taken from the controls and not from RigctlRead, as the port box may have limited the
    // number. With a stored port above MaxPort the box shows MaxPort; were the stored number kept
    // here, merely leaving the box would count as an edit.
    RigctlApplied = RigctlShown();
    ShowRigctlWarning();
}

void AboutPage::ShowFolders(const QString& text, const QString& problem) {
    FilesLabel->setText(problem.isEmpty() ? text : text + QStringLiteral("\n") + problem);
    QPalette p = FilesLabel->palette();
    // The normal colour is taken from the page, not from the label, so a label turned red by an
    // earlier problem goes back to normal.
    p.setColor(QPalette::WindowText,
               problem.isEmpty() ? palette().color(QPalette::WindowText) : QColor(0xc0, 0, 0));
    FilesLabel->setPalette(p);
}

// Must run after Start, which would set the controls back to the file's values. RigctlTouched
// stays false, so with a server stored as off on port 4532 and an override of 5000 the page shows
// it on at 5000 while WriteSettings still writes off and 4532. No RigctlChanged is emitted, so the
// caller has to start the server itself.
void AboutPage::OverrideRigctlPort(int port) {
    CheckRigctl->setChecked(true);
    RigctlPort->setValue(port);
    RigctlApplied = RigctlShown();
    ShowRigctlWarning();
}

// The address is trimmed, so spaces typed around it do not count as a change.
AboutPage::ServerSettings AboutPage::RigctlShown() const {
    return {CheckRigctl->isChecked(), RigctlPort->value(),
            RigctlAddress->text().trimmed().toStdString()};
}

// Leaving a box unchanged changes nothing: the clients stay connected.
void AboutPage::RigctlEdited() {
    ShowRigctlWarning();
    if (RigctlShown() == RigctlApplied) return;
    // From here on WriteSettings stores what the controls show instead of what the file had.
    RigctlTouched = true;
    // Updated before the signal, so if a slot moves the focus and editingFinished comes again, the
    // comparison above finds nothing new.
    RigctlApplied = RigctlShown();
    emit RigctlChanged();
}

// Beyond the loopback address the receiver is anyone's on that network: the page says so.
void AboutPage::ShowRigctlWarning() {
    // Text that is not a numeric address, such as a host name or an empty box, gives a null
    // address. That is not loopback, so the warning shows for it as well while the server is
    // checked on.
    const QHostAddress address(RigctlAddress->text().trimmed());
    const bool wide = CheckRigctl->isChecked() && !address.isLoopback();
    RigctlWarning->setText(tr("Listening on %1: anyone on that network can tune the receiver.")
                               .arg(RigctlAddress->text().trimmed()));
    RigctlWarning->setVisible(wide);
}

void AboutPage::ShowRigctl(const QString& text, bool problem) {
    QPalette p = RigctlState->palette();
    // Both colours are set on each call, so the red of an earlier problem does not stay on a later
    // message.
    p.setColor(QPalette::WindowText, problem ? Qt::red : palette().color(QPalette::WindowText));
    RigctlState->setPalette(p);
    RigctlState->setText(text);
}

void AboutPage::ShowConnection(const std::string& port, const std::string& problem) {
    QPalette p = ConnectionState->palette();
    p.setColor(QPalette::WindowText, problem.empty() ? Qt::darkGreen : Qt::red);
    ConnectionState->setPalette(p);
    ConnectionState->setText(problem.empty()
                                 ? tr("Connected on %1.").arg(QString::fromStdString(port))
                                 : QString::fromStdString(problem));
}

// Refills the list without losing the user's text. The text is saved first because clear empties
// the edit line and the first item added to an empty box becomes the current one. The blocker
// keeps these passing changes from being signalled by the box.
void AboutPage::ListPorts() {
    const QString shown = PortSelect->currentText();
    QSignalBlocker quiet(PortSelect);
    PortSelect->clear();
    for (const PortChoice& p : ListSerialPorts(DeviceFolder()))
        PortSelect->addItem(QString::fromStdString(p.Name), QString::fromStdString(p.Path));
    // A radio through Hamlib's rigctld on this machine, at its usual port; another host or
    // port is typed as rigctl://HOST:PORT.
    PortSelect->addItem(QString::fromLatin1(LocalRigctldName), QString::fromLatin1(LocalRigctld));
    // No item is left selected, even if the text matches one; this also empties the edit line, so
    // the saved text has to be put back after it. PortValue looks up the text and does not depend
    // on the index.
    PortSelect->setCurrentIndex(-1);
    PortSelect->setEditText(shown);
}

std::string AboutPage::PortValue() const {
    const QString text = PortSelect->currentText().trimmed();
    const int listed = PortSelect->findText(text);
    const QString path = listed >= 0 ? PortSelect->itemData(listed).toString() : QString();
    return (path.isEmpty() ? text : path).toStdString();
}

void AboutPage::ShowConnecting(const std::string& port) {
    // The button stays disabled until SetConnected is called, so that call has to follow a failed
    // attempt too, with false.
    ConnectButton->setEnabled(false);
    // Drops the green or red that ShowConnection left on the label.
    ConnectionState->setPalette(palette());
    ConnectionState->setText(tr("Connecting on %1...").arg(QString::fromStdString(port)));
}

void AboutPage::SetConnected(bool connected) {
    ConnectButton->setEnabled(true);
    ConnectButton->setText(connected ? tr("Disconnect") : tr("Connect"));
}

void AboutPage::WriteSettings(IniFile& ini) const {
    ini.WriteBool(Key::Hints, CheckHints->isChecked());
    ini.WriteBool(Key::LineFeed, CheckCRLF->isChecked());
    // Writes the path and not the listed name, which is the form Start expects to be given again.
    ini.WriteString(Key::Port, PortValue());
    ini.WriteString(Key::Speed, SpeedSelect->currentText().toStdString());
    ini.WriteInt(Key::Scans, ScanSearchSpeed->value());
    ini.WriteInt(Key::SettleMs, SettleTime->value());
    // The three server values are kept or replaced together. Once the user changes one of them,
    // the shown values of all three are stored, including a port that came from
    // OverrideRigctlPort.
    const ServerSettings kept = RigctlTouched ? RigctlShown() : RigctlRead;
    ini.WriteBool(Key::RigctlEnabled, kept.On);
    ini.WriteInt(Key::RigctlPort, kept.Port);
    ini.WriteString(Key::RigctlAddress, kept.Address);
    ini.WriteInt(Key::RigctlIdleTimeout, RigctlIdleS);
}

// Hints are filtered by the window while CheckHints is unchecked; one already showing goes.
void AboutPage::CheckHintsClick() {
    if (!CheckHints->isChecked()) QToolTip::hideText();
}

// Runs on each move of the bar and once from Start, so the text and the speed announced to the
// listeners stay in step.
void AboutPage::ScanSearchSpeedChange() {
    const int speed = ScanSearchSpeed->value();
    ScanSearchSpeedDisplay->setText(speed == Limit::FastestScans
                                        ? tr("As fast as the line allows")
                                        : tr("Speed %1 scans/s").arg(speed));
    emit SpeedChanged(speed);
}

// A configured speed that the list lacks is added, so the exit writes it back; a port is
// shown as it is stored, or by its listed name.
void AboutPage::SelectOrAdd(QComboBox* box, const QString& text) {
    // Being editable is what sets the port box apart from the speed box here. A stored path found
    // in the items' data is shown by its name, the reverse of PortValue; another one is put in the
    // edit line without adding an item.
    if (box->isEditable()) {
        const int listed = box->findData(text);
        box->setEditText(listed >= 0 ? box->itemText(listed) : text);
        return;
    }
    int index = box->findText(text);
    // A stored speed of 38400 is not among the five in Speeds, so it becomes the sixth item and
    // index is 5.
    if (index < 0) {
        box->addItem(text);
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
}
