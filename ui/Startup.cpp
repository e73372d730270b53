// Start-up, showing, page changes and shut-down of the main window, with the settings file.
#include "Unit1.h"

#include "FreqFile.h"
#include "FreqText.h"
#include "IniFile.h"
#include "QtTreeView.h"
#include "Settings.h"
#include "WinEntry.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

namespace {

constexpr const char* RootEntryName = "All Frequencies";
constexpr const char* LineEndCRLF = "\r\n";
constexpr const char* LineEndCR = "\r";
// Receive and send errors (codes 2 and 3) stop showing a box once start-up is over.
constexpr int LinkErrorsSilenced = ~((1 << ErrReceive) | (1 << ErrSend));

// Clamps a 64-bit value into a 32-bit range.
int32_t Clamp64(int64_t v, int32_t lo, int32_t hi) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, lo, hi));
}

} // namespace

void TMain::FormCreate() {
    std::error_code ec;
    StartDir = std::filesystem::current_path(ec);
    IniPath = StartDir / IniFileName;
    FrqPath = StartDir / FrqFileName;
    SearchFolder = nullptr;
    RootEntry = nullptr;
    CutEntry = nullptr;
    ScanClip = nullptr;
    ScanRoot = nullptr;
    SelectedEntry = nullptr;

    const IniFile ini(IniPath);
    ConfiguredSpeed = ini.ReadInt(Key::Speed, Default::Speed);
    const bool lineFeed = ini.ReadBool(Key::LineFeed, Default::LineFeed);
    ConfiguredPort = ini.ReadString(Key::Port, Default::Port, Limit::PortChars);
    const char* lineEnd = lineFeed ? LineEndCRLF : LineEndCR;

    auto box = [this](const char* text) { ReceiverErrorBox(text); };
    if (MakeReceiver)
        Receiver = MakeReceiver(ConfiguredPort.c_str(), ConfiguredSpeed, lineEnd, box);
    if (!Receiver) Receiver = std::make_unique<AR8000>(lineEnd); // no link: never answers
    CurrentPage = Receiver->Refresh() ? TuneSheet : AboutSheet;

    CheckCRLF->setChecked(lineFeed);
    SelectOrAdd(PortSelect, QString::fromStdString(ConfiguredPort));
    SelectOrAdd(SpeedSelect, QString::number(ConfiguredSpeed));
    ErrorBoxMask = LinkErrorsSilenced;
    if (auto* serial = dynamic_cast<Win8000*>(Receiver.get()))
        serial->SetErrorBoxes(LinkErrorsSilenced);
    SearchLevels.assign(Limit::SearchCellsAllocated, 0);

    TuneFreq = SearchFreq = Receiver->GetFrequency();
    TuneStep = SearchStep = Receiver->GetStep();
    TuneFlags = SearchFlags = Receiver->GetFlags();
    LevelGauge->setRange(0, Receiver->MaxLevel() + 1);
    FreqInput->setText(QStringLiteral("M"));
    TitleLabel->setText(windowTitle());
    CompiledOn->setText(QStringLiteral("compiled on ") + QString::fromLatin1(BuildDate(__DATE__)));

    ReadGeneralSettings(ini);
    RootEntry = new WinEntry(RootEntryName, *FreqTree);
    ReadFreqFile(*RootEntry, FrqPath); // a missing file leaves the bare root
    FreqPageStart();
    ReadSearchSettings(ini);

    MinFreqInput->setText(QString::fromStdString(FreqToText(SearchMin)));
    MaxFreqInput->setText(QString::fromStdString(FreqToText(SearchMax)));
    ClearSearch();
    UpdateSliderLabels(nullptr);
    Created = true;
    // Last: no tick may arrive before everything above is in place.
    if (IsConnected()) SearchTimer->start();
}

void TMain::ReadGeneralSettings(const IniFile& ini) {
    CheckHints->setChecked(ini.ReadBool(Key::Hints, Default::Hints));
    ScanSearchSpeed->setValue(ini.ReadInt(Key::Scans, Default::Scans)); // the bar clamps it
    SearchTimer->setInterval(Limit::MsPerSecond / ScanSearchSpeed->value());
    ScanPasteMenu->setEnabled(false);
    ScanMuteMenu->setChecked(ini.ReadBool(Key::ScanMute, Default::ScanMute));
    FreqPasteMenu->setEnabled(false);
}

void TMain::ReadSearchSettings(const IniFile& ini) {
    const int32_t step = ini.ReadInt(Key::SearchStep, SearchStep);
    if (step >= Receiver->MinStep() && step <= Receiver->MaxStep()) SearchStep = step;

    // 500 steps either side can pass 32 bits: computed in 64 and clamped.
    const int64_t half = int64_t{Limit::SearchHalfWidthSteps} * SearchStep;
    SearchMin = Clamp64(SearchFreq - half, Receiver->MinFrequency(), INT32_MAX);
    SearchMax = Clamp64(SearchFreq + half, INT32_MIN, Receiver->MaxFrequency());
    const int32_t maxHz = ini.ReadInt(Key::SearchMaxFreq, SearchMax);
    const int32_t minHz = ini.ReadInt(Key::SearchMinFreq, SearchMin);
    SetSearchRange(minHz, maxHz);
    const int32_t freq = ini.ReadInt(Key::SearchFreq, SearchFreq);
    SearchFreq = SearchStep > 0 ? freq / SearchStep * SearchStep : freq;

    int32_t flags = SearchFlags;
    auto bit = [&](IniKey key, int32_t set, int32_t clearWhenOn) {
        if (ini.ReadBool(key, (flags & set) != 0))
            flags = (flags | set) & ~clearWhenOn;
        else
            flags &= ~set;
    };
    bit(Key::SearchAttn, FlagAttn, 0);
    bit(Key::SearchAuto, FlagAuto, 0);
    bit(Key::SearchMute, FlagMute, FlagSquelch);
    bit(Key::SearchSquelch, FlagSquelch, FlagMute); // after Mute: both on gives squelch
    const int32_t modulation = ini.ReadInt(Key::SearchModulation, flags & ModulationMask);
    if (modulation >= 0 && modulation <= 5) flags = (flags & ~ModulationMask) | modulation;
    SearchFlags = flags;

    DecayRate = std::clamp(ini.ReadInt(Key::SearchDecay, Default::Decay),
                           SearchDecayRate->minimum(), SearchDecayRate->maximum());
    SearchDecayRate->setValue(DecayRate);
    HuntLevel = ini.ReadInt(Key::SearchHunt, Default::Hunt);
    HuntThreshold->setRange(Limit::MinHunt, Receiver->MaxLevel() + 2);
    HuntLevel = std::clamp(HuntLevel, HuntThreshold->minimum(), HuntThreshold->maximum());
    HuntThreshold->setValue(HuntLevel);

    const bool up = ini.ReadBool(Key::SearchDirection, Default::DirectionUp);
    SearchDirection = up ? AR8000::StepUpCommand : AR8000::StepDownCommand;
    SearchEnabled = ini.ReadBool(Key::SearchEnabled, Default::SearchEnabled) ? 1 : 0;
    SearchStart->setText(SearchEnabled ? QStringLiteral("Stop") : QStringLiteral("Start"));
}

void TMain::FormShow() {
    PageControl->setFocus();
    ShowPage(CurrentPage);
    if (IsConnected()) UpdateDisplay();
    PageControl->repaint();
}

void TMain::ApplySettings(int32_t freqHz, int32_t stepHz, int32_t flags) {
    Receiver->SetFlags(flags);
    Receiver->SetStep(stepHz);
    Receiver->SetFrequency(freqHz);
}

void TMain::PageControlChange() {
    if (!Created || Ignoring()) return;
    if (!IsConnected()) {
        ShowPage(AboutSheet); // without a receiver the window stays on About
        return;
    }
    QWidget* page = PageControl->currentWidget();
    if (page == TuneSheet) {
        CurrentPage = TuneSheet;
        ApplySettings(TuneFreq, TuneStep, TuneFlags);
        FreqInput->setFocus();
        UpdateDisplay();
    } else if (page == SearchSheet) {
        CurrentPage = SearchSheet;
        ApplySettings(SearchFreq, SearchStep, SearchFlags);
        UpdateDisplay();
    } else if (page == ScanSheet) {
        CurrentPage = ScanSheet;
        ScanList->setFocus();
    } else if (page == FreqSheet) {
        FreqList->setFocus();
    }
}

void TMain::WriteSettings() {
    IniFile ini(IniPath);
    ini.WriteBool(Key::Hints, CheckHints->isChecked());
    ini.WriteBool(Key::LineFeed, CheckCRLF->isChecked());
    ini.WriteString(Key::Port, PortSelect->currentText().toStdString());
    ini.WriteString(Key::Speed, SpeedSelect->currentText().toStdString());
    ini.WriteInt(Key::Scans, ScanSearchSpeed->value());
    if (!IsConnected()) return;
    ini.WriteInt(Key::SearchMinFreq, SearchMin);
    ini.WriteInt(Key::SearchMaxFreq, SearchMax);
    ini.WriteInt(Key::SearchFreq, SearchFreq);
    ini.WriteInt(Key::SearchStep, SearchStep);
    ini.WriteBool(Key::SearchAttn, (SearchFlags & FlagAttn) != 0);
    ini.WriteBool(Key::SearchAuto, (SearchFlags & FlagAuto) != 0);
    ini.WriteBool(Key::SearchMute, (SearchFlags & FlagMute) != 0);
    ini.WriteBool(Key::SearchSquelch, (SearchFlags & FlagSquelch) != 0);
    ini.WriteInt(Key::SearchModulation, SearchFlags & ModulationMask);
    ini.WriteInt(Key::SearchDecay, DecayRate);
    ini.WriteInt(Key::SearchHunt, HuntLevel);
    ini.WriteBool(Key::SearchEnabled, SearchEnabled != 0);
    ini.WriteBool(Key::SearchDirection,
                  SearchDirection && SearchDirection[0] == AR8000::StepUpCommand[0]);
    ini.WriteBool(Key::ScanMute, ScanMuteMenu->isChecked());
}

void TMain::FormDestroy() {
    if (Destroyed || ShuttingDown || !Created) return;
    ShuttingDown = true;
    SearchTimer->stop();
    if (IsConnected()) ApplySettings(TuneFreq, TuneStep, TuneFlags);
    WriteSettings();
    Receiver.reset(); // sends "EX" and closes the port
    // The tree's handlers must not run on entries that are being destroyed.
    FreqList->disconnect(this);
    FreqList->selectionModel()->disconnect(this);
    SelectedEntry = nullptr;
    DestroyEntries();
    SearchLevels.clear();
    Destroyed = true;
}
