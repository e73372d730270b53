// The Search page's controls, settings and commands. The samples, the hunt, the display and
// the range rules: SearchSweep.cpp.
#include "SearchPage.h"

#include "FreqText.h"
#include "IniFile.h"
#include "Lockouts.h"
#include "Look.h"
#include "SearchDisplay.h"
#include "Settings.h"
#include "SpectrumScale.h"
#include "StatusText.h"
#include "Waterfall.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int PanelHeight = 194;
constexpr int DefaultHuntMax = 65; // set again from the receiver at start-up
// Also the part of the splitter that ShowWaterfall keeps for the plot when it sizes the waterfall.
constexpr int DisplayMinHeight = 80;
// The least height remembered as the waterfall's open height, so that ticking the box brings back
// a strip that can be seen.
constexpr int WaterfallMinHeight = 24;

// A free function has no tr(), so the translation context is named here; it matches the class name
// that tr() uses in the members.
QLabel* Caption(const char* text, QWidget* parent) {
    return new QLabel(QCoreApplication::translate("SearchPage", text), parent);
}

// Clamps a 64-bit value into a 32-bit range.
int32_t Clamp64(int64_t v, int32_t lo, int32_t hi) {
    // The value is clamped while still 64 bits wide, so the cast cannot lose anything. lo must not
    // exceed hi.
    return static_cast<int32_t>(std::clamp<int64_t>(v, lo, hi));
}

} // namespace

SearchPage::SearchPage(PageHost& host, FrequencyDatabase& database, QWidget* parent)
    : QWidget(parent), Host(host), Db(database) {
    SearchLevels.assign(Limit::SearchCellsAllocated, 0);
    CellFreqs.assign(Limit::SearchCells, 0);
    HeldLevels.assign(Limit::SearchCells, 0);
    SweepRow.assign(Limit::SearchCells, 0);
    BuildPanel();
}

// The order of the steps matters. The displays come first, because the Peak hold connection and
// the name table use their pointers; the buttons come before OrderTabs, which chains them.
void SearchPage::BuildPanel() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    BuildDisplays(column);

    auto* panel = new QWidget(this);
    // With the panel's height fixed, extra window height goes to the splitter above it, the one
    // item in the column with a stretch factor.
    panel->setFixedHeight(PanelHeight);
    column->addWidget(panel);
    auto* grid = new QGridLayout(panel);

    MinFreqInput = new QLineEdit(panel);
    MinFreqInput->setToolTip(tr("Left range edge"));
    MaxFreqInput = new QLineEdit(panel);
    MaxFreqInput->setToolTip(tr("Right range edge"));
    PaintAsInput(MinFreqInput);
    PaintAsInput(MaxFreqInput);
    grid->addWidget(Caption("From", panel), 0, 0);
    grid->addWidget(MinFreqInput, 0, 1);
    grid->addWidget(Caption("To", panel), 1, 0);
    grid->addWidget(MaxFreqInput, 1, 1);

    DecayRateDisplay = Caption("Decay Rate", panel);
    SearchDecayRate = new QScrollBar(Qt::Horizontal, panel);
    // Range and value are set before valueChanged is connected further down, so the handlers do
    // not run while the page is still being built.
    SearchDecayRate->setRange(Limit::MinDecay, Limit::MaxDecay);
    SearchDecayRate->setValue(Default::Decay);
    SearchDecayRate->setToolTip(tr("Decay rate for search results"));
    HuntThresholdDisplay = Caption("Hunt Threshold", panel);
    HuntThreshold = new QScrollBar(Qt::Horizontal, panel);
    HuntThreshold->setRange(Limit::MinHunt, DefaultHuntMax);
    HuntThreshold->setValue(Default::Hunt);
    HuntThreshold->setToolTip(tr("Signal level at which search detects a station"));
    grid->addWidget(DecayRateDisplay, 3, 0, 1, 2);
    grid->addWidget(SearchDecayRate, 4, 0, 1, 2);
    grid->addWidget(HuntThresholdDisplay, 5, 0, 1, 2);
    grid->addWidget(HuntThreshold, 6, 0, 1, 2);

    Set = new ControlSet(Host, panel, "Modulation type", "Frequency step");
    Set->HoldFor(Origin::Search, SearchStep, SearchFlags);
    connect(Set, &ControlSet::StepApplied, this, &SearchPage::StepApplied);
    // The ControlSet makes these controls; the page keeps its own pointers to them so that it can
    // lay them out here and put them in the tab order.
    ModeInput2 = Set->ModeInput;
    StepInput2 = Set->StepInput;
    CheckAttn2 = Set->CheckAttn;
    CheckAuto2 = Set->CheckAuto;
    CheckMute2 = Set->CheckMute;
    CheckSquelch2 = Set->CheckSquelch;
    grid->addWidget(Caption("Modulation", panel), 0, 2);
    grid->addWidget(ModeInput2, 0, 3);
    grid->addWidget(Caption("Step", panel), 1, 2);
    grid->addWidget(StepInput2, 1, 3);
    grid->addWidget(CheckAttn2, 2, 3);
    grid->addWidget(CheckAuto2, 3, 3);
    grid->addWidget(CheckMute2, 4, 3);
    grid->addWidget(CheckSquelch2, 5, 3);

    PeakHoldBox = new QCheckBox(tr("Peak hold"), panel);
    PeakHoldBox->setToolTip(tr("Trace the strongest level seen at each frequency"));
    WaterfallBox = new QCheckBox(tr("Waterfall"), panel);
    WaterfallBox->setToolTip(tr("One row per sweep under the display"));
    grid->addWidget(PeakHoldBox, 2, 2);
    grid->addWidget(WaterfallBox, 3, 2);
    HoldOnHitBox = new QCheckBox(tr("Hold on hit"), panel);
    HoldOnHitBox->setToolTip(
        tr("Stay on a frequency at the hunt threshold until it has gone quiet"));
    ResumeInput2 = new QSpinBox(panel);
    ResumeInput2->setRange(0, Limit::MaxResumeDelayS);
    ResumeInput2->setSuffix(QStringLiteral(" s"));
    ResumeInput2->setValue(Default::ResumeDelayS);
    ResumeInput2->setToolTip(tr("Go on this long after the signal is gone"));
    auto* hold = new QHBoxLayout;
    hold->addWidget(HoldOnHitBox);
    hold->addWidget(ResumeInput2);
    grid->addLayout(hold, 4, 2);
    LockoutsButton = new QPushButton(tr("L&ockouts…"), panel);
    LockoutsButton->setToolTip(
        tr("Frequencies the search steps over; Shift+click or Shift+drag on the "
           "display locks out more"));
    LockoutsButton->setAutoDefault(false);
    grid->addWidget(LockoutsButton, 5, 2);
    connect(LockoutsButton, &QPushButton::clicked, this, &SearchPage::LockoutsWanted);
    // The hold and its delay are part of what Plan() fills in, so a change of either is announced
    // to the host.
    connect(HoldOnHitBox, &QCheckBox::toggled, this, [this] { Host.ActivityChanged(); });
    connect(ResumeInput2, &QSpinBox::valueChanged, this, [this] { Host.ActivityChanged(); });
    // update() is overloaded; qOverload<>() picks the form without arguments, and the box's bool
    // is dropped. No state is copied: the box itself holds the setting.
    connect(PeakHoldBox, &QCheckBox::toggled, SearchDisplay, qOverload<>(&QWidget::update));
    // Ticking the box reopens the waterfall at the height it last had when open, not at a fixed
    // one. Height 0 closes it and leaves OpenWaterfall as it was.
    connect(WaterfallBox, &QCheckBox::toggled, this,
            [this](bool on) { ShowWaterfall(on ? OpenWaterfall : 0); });

    BuildButtons(grid, panel);
    const struct {
        QWidget* Control;
        const char* Name;
    } names[] = {{MinFreqInput, "From"},
                 {MaxFreqInput, "To"},
                 {SearchDecayRate, "Decay rate"},
                 {DecayRateDisplay, "Decay rate value"},
                 {HuntThreshold, "Hunt threshold"},
                 {HuntThresholdDisplay, "Hunt threshold value"},
                 {PeakHoldBox, "Peak hold"},
                 {WaterfallBox, "Waterfall"},
                 {HoldOnHitBox, "Hold on hit"},
                 {ResumeInput2, "Resume after"},
                 {LockoutsButton, "Lockouts"},
                 {SearchDisplay, "Signal strength"},
                 {Axis, "Frequency axis"},
                 {AxisUnit, "Frequency unit"},
                 {Fall, "Waterfall display"}};
    // The table holds the plain literals and the translation happens here. The buttons are not in
    // it, because BuildButtons names them as it makes them.
    for (const auto& n : names)
        n.Control->setAccessibleName(tr(n.Name));
    connect(SearchDecayRate, &QScrollBar::valueChanged, this, &SearchPage::SearchDecayRateChange);
    connect(HuntThreshold, &QScrollBar::valueChanged, this, &SearchPage::HuntThresholdChange);
    OrderTabs();
}

// Tab reads the panel as it is laid out: the range and the sweep's buttons (Start three Tabs
// from From), the bars, then the right-hand columns. The bars take the keys' arrows too.
void SearchPage::OrderTabs() {
    // A scroll bar does not accept keyboard focus by default, so Tab would pass over both bars
    // without this.
    for (QScrollBar* bar : {SearchDecayRate, HuntThreshold})
        bar->setFocusPolicy(Qt::StrongFocus);
    QWidget* const order[] = {
        MinFreqInput,    MaxFreqInput,  SearchDown,     SearchStart, SearchTune,  SearchUp,
        SearchDecayRate, HuntThreshold, ModeInput2,     StepInput2,  PeakHoldBox, WaterfallBox,
        HoldOnHitBox,    ResumeInput2,  LockoutsButton, CheckAttn2,  CheckAuto2,  CheckMute2,
        CheckSquelch2,   Button2,       Button3,        Button1};
    // Each call puts one widget directly after its predecessor, so the pairs must be linked from
    // front to back. A control added to the panel needs its place in the array as well.
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// The plot with its level scale and frequency axis; under it, in a splitter the user drags,
// the waterfall, its columns under the plot's.
void SearchPage::BuildDisplays(QVBoxLayout* column) {
    DisplaySplit = new QSplitter(Qt::Vertical, this);
    // No pane may be dragged shut by default; setCollapsible below makes an exception for the
    // waterfall, so the plot keeps at least its minimum height.
    DisplaySplit->setChildrenCollapsible(false);
    column->addWidget(DisplaySplit, 1);

    auto* plot = new QWidget(DisplaySplit);
    auto* grid = new QGridLayout(plot);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    SearchDisplay = new PaintBox(plot);
    SearchDisplay->setMinimumHeight(DisplayMinHeight);
    SearchDisplay->setToolTip(
        tr("Signal strength: click to tune there, Ctrl+click to zoom in, right-click to centre "
           "there, Shift+click or Shift+drag to lock out; the red line is the hunt threshold"));
    // Without tracking, moves arrive only while a button is down, and MouseX would not follow a
    // pointer that merely hovers.
    SearchDisplay->setMouseTracking(true);
    SearchDisplay->Overlay = [this](QPainter& p) { DrawOverlay(p); };
    Scale = new LevelScale(plot);
    Axis = new FrequencyAxis(plot);
    AxisUnit = new QLabel(plot);
    AxisUnit->setAlignment(Qt::AlignCenter);
    // A label does not fill its background by itself; the black set in the palette below shows
    // only with this on.
    AxisUnit->setAutoFillBackground(true);
    QPalette dark = AxisUnit->palette();
    dark.setColor(QPalette::Window, Qt::black);
    dark.setColor(QPalette::WindowText, QColor(200, 200, 200));
    AxisUnit->setPalette(dark);
    grid->addWidget(Scale, 0, 0);
    grid->addWidget(SearchDisplay, 0, 1);
    grid->addWidget(AxisUnit, 1, 0);
    grid->addWidget(Axis, 1, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(0, 1);
    connect(Axis, &FrequencyAxis::UnitChanged, AxisUnit, &QLabel::setText);
    connect(SearchDisplay, &PaintBox::Paint, this, &SearchPage::SearchDisplayPaint);
    connect(SearchDisplay, &PaintBox::MouseDown, this, &SearchPage::SearchDisplayMouseDown);
    connect(SearchDisplay, &PaintBox::MarkDown, this, &SearchPage::SearchDisplayMarkDown);
    connect(SearchDisplay, &PaintBox::MouseUp, this, &SearchPage::SearchDisplayMouseUp);
    // MouseX is the pointer's column in the display, and -1 once it has left. DrawLockouts uses it
    // as the moving end of the stretch being marked, hence the repaint on each move.
    connect(SearchDisplay, &PaintBox::MouseMoved, this, [this](int x, int) {
        MouseX = x;
        SearchDisplay->update();
    });
    connect(SearchDisplay, &PaintBox::MouseLeft, this, [this] {
        MouseX = -1;
        SearchDisplay->update();
    });

    auto* under = new QWidget(DisplaySplit);
    under->setMinimumHeight(0);
    auto* row = new QHBoxLayout(under);
    // The plot starts to the right of the level scale, so the waterfall is indented by the width
    // of that column.
    row->setContentsMargins(Scale->ColumnWidth(), 0, 0, 0);
    Fall = new Waterfall(under);
    Fall->setMinimumHeight(0);
    row->addWidget(Fall);
    // The plot must be pane 0 and the waterfall pane 1: the collapsible and stretch settings
    // below, ShowWaterfall and WaterfallHeight go by these indexes.
    DisplaySplit->addWidget(plot);
    DisplaySplit->addWidget(under);
    DisplaySplit->setCollapsible(1, true);
    // When the window grows, the plot takes the extra height and the waterfall keeps its own.
    DisplaySplit->setStretchFactor(0, 1);
    DisplaySplit->setStretchFactor(1, 0);
    // Follows the user's drag. A height under WaterfallMinHeight is not remembered: dragged from
    // 120 down to 0, the waterfall closes, OpenWaterfall stays at the last height of 24 or more,
    // and the box can bring it back.
    connect(DisplaySplit, &QSplitter::splitterMoved, this, [this] {
        const int h = WaterfallHeight();
        if (h >= WaterfallMinHeight) OpenWaterfall = h;
        // The box only mirrors the drag here. Its toggled signal would call ShowWaterfall, which
        // would set the sizes again under the user's hand.
        QSignalBlocker quiet(WaterfallBox);
        WaterfallBox->setChecked(h > 0);
    });
}

// Opens the waterfall at about height pixels, or closes it at 0. The box is brought into line with
// its signal blocked, as the signal would call this method again. Before the page is visible and
// has a size, the height is only stored in PendingWaterfall, and showEvent calls again with it.
void SearchPage::ShowWaterfall(int height) {
    if (height > 0) OpenWaterfall = std::max(height, WaterfallMinHeight);
    {
        QSignalBlocker quiet(WaterfallBox);
        WaterfallBox->setChecked(height > 0);
    }
    const int total = DisplaySplit->height();
    if (!isVisible() || total <= 0) {
        PendingWaterfall = height; // given once the page has its size
        return;
    }
    // -1 means that nothing is pending; from here on WaterfallHeight reads the splitter itself.
    PendingWaterfall = -1;
    // The plot keeps DisplayMinHeight. In a splitter 200 high with OpenWaterfall at 150, the
    // waterfall gets 200 - 80 = 120 and the plot 80; OpenWaterfall stays 150 for a taller window.
    // The inner max keeps the upper bound from going below 0, which std::clamp requires.
    const int h =
        height > 0 ? std::clamp(OpenWaterfall, 0, std::max(0, total - DisplayMinHeight)) : 0;
    DisplaySplit->setSizes({total - h, h});
}

// While a height is pending the splitter's sizes do not reflect it yet, so the pending one is the
// answer. WriteSettings thus saves the wanted height even if the page was not shown in the
// session.
int SearchPage::WaterfallHeight() const {
    if (PendingWaterfall >= 0) return PendingWaterfall;
    const QList<int> sizes = DisplaySplit->sizes();
    return sizes.size() > 1 ? sizes[1] : 0;
}

void SearchPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // If the splitter still has no height, ShowWaterfall stores the value again and the next show
    // tries once more.
    if (PendingWaterfall >= 0) ShowWaterfall(PendingWaterfall);
}

// The row of "<<", "Start", "Tune", ">>", and the zoom and clear row.
void SearchPage::BuildButtons(QGridLayout* grid, QWidget* panel) {
    // Each named by its caption, the arrows and the switching Start/Stop by what they do.
    auto button = [&](QPushButton** b, const char* caption, const char* hint,
                      void (SearchPage::*handler)(), const char* name = nullptr) {
        *b = new QPushButton(tr(caption), panel);
        (*b)->setToolTip(tr(hint));
        (*b)->setAccessibleName(name ? tr(name) : QString((*b)->text()).remove(QLatin1Char('&')));
        (*b)->setAutoDefault(false);
        connect(*b, &QPushButton::clicked, this, handler);
        return *b;
    };
    // The helper stores each button in its member and returns it, so that it can be made and laid
    // out in one expression; OrderTabs relies on those members being set.
    auto* sweep = new QHBoxLayout;
    sweep->addWidget(
        button(&SearchDown, "<<", "Search down", &SearchPage::SearchDownClick, "Search down"));
    sweep->addWidget(button(&SearchStart, "Start", "Start/Stop searching",
                            &SearchPage::SearchStartClick, "Start/Stop"));
    sweep->addWidget(
        button(&SearchTune, "&Tune", "Tune to current frequency", &SearchPage::SearchTuneClick));
    sweep->addWidget(button(&SearchUp, ">>", "Search up", &SearchPage::SearchUpClick, "Search up"));
    grid->addLayout(sweep, 2, 0, 1, 2);
    auto* zoom = new QHBoxLayout;
    zoom->addWidget(button(&Button2, "&Zoom +", "Zoom on the center", &SearchPage::Button2Click));
    zoom->addWidget(
        button(&Button3, "Zoo&m -", "Zoom out of the center", &SearchPage::Button3Click));
    zoom->addWidget(button(&Button1, "&Clear", "Clear results", &SearchPage::Button1Click));
    grid->addLayout(zoom, 6, 2, 1, 2);
    // Enter, and leaving the box (Tab, a click elsewhere, Start), apply what is typed.
    for (QLineEdit* box : {MinFreqInput, MaxFreqInput})
        connect(box, &QLineEdit::editingFinished, this, [this, box] { RangeInputDone(box); });
}

// Sets the page up from the receiver's state, then the settings file. The limits must be stored
// first, since ReadSettings checks against them, and the state's frequency, step and flags serve
// as defaults for keys the file lacks. The range boxes are filled only afterwards, from the range
// that resulted.
void SearchPage::Start(const ReceiverState& state, const ReceiverLimits& limits,
                       const IniFile& ini) {
    Limits = limits;
    SearchFreq = state.FreqHz;
    SearchStep = state.StepHz;
    SearchFlags = state.Flags;
    ReadSettings(ini);
    MinFreqInput->setText(QString::fromStdString(FreqToText(SearchMin)));
    MaxFreqInput->setText(QString::fromStdString(FreqToText(SearchMax)));
    ClearSearch();
    // Called outright, because a bar whose value did not change while the settings were read sent
    // no signal and its label would still be the bare caption.
    UpdateSliderLabels();
    Set->ShowSet(SearchStep, SearchFlags);
}

void SearchPage::ReadSettings(const IniFile& ini) {
    const int32_t step = ini.ReadInt(Key::SearchStep, SearchStep);
    // A step outside the receiver's limits is ignored and the receiver's own step stays.
    if (step >= Limits.MinStepHz && step <= Limits.MaxStepHz) SearchStep = step;

    // 500 steps either side can pass 32 bits: computed in 64 and clamped.
    const int64_t half = int64_t{Limit::SearchHalfWidthSteps} * SearchStep;
    // The default range lies around the receiver's frequency: at 100 MHz with a 10 kHz step it is
    // 95 to 105 MHz. Each edge is held to the receiver's limit on its own side. Both must be set
    // before the reads below, which fall back on them.
    SearchMin = Clamp64(SearchFreq - half, Limits.MinFreqHz, INT32_MAX);
    SearchMax = Clamp64(SearchFreq + half, INT32_MIN, Limits.MaxFreqHz);
    const int32_t maxHz = ini.ReadInt(Key::SearchMaxFreq, SearchMax);
    const int32_t minHz = ini.ReadInt(Key::SearchMinFreq, SearchMin);
    SetSearchRange(minHz, maxHz);
    const int32_t freq = ini.ReadInt(Key::SearchFreq, SearchFreq);
    // Rounded down to a multiple of the step: 100,012,345 Hz with a step of 10,000 gives
    // 100,010,000. The test keeps a step of 0 from being divided by.
    SearchFreq = SearchStep > 0 ? freq / SearchStep * SearchStep : freq;

    int32_t flags = SearchFlags;
    // Reads one switch into flags. A missing key leaves the switch as flags has it at that moment,
    // and turning one on clears the flags in clearWhenOn. With Mute on in the file and no Squelch
    // key, Mute clears squelch first, so the Squelch read then defaults to off.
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
    // Only the modes 0 to 5 are accepted; with any other number the receiver's modulation stays.
    if (modulation >= 0 && modulation <= 5) flags = (flags & ~ModulationMask) | modulation;
    SearchFlags = flags;

    DecayRate = std::clamp(ini.ReadInt(Key::SearchDecay, Default::Decay),
                           SearchDecayRate->minimum(), SearchDecayRate->maximum());
    SearchDecayRate->setValue(DecayRate);
    // A settings file without a threshold starts without hunting: at the lowest position
    // every step of noise would be logged. One that names a threshold keeps it.
    HuntThreshold->setRange(Limit::MinHunt, Limits.MaxLevel + 2);
    // Read after setRange, which can move the bar and so let HuntThresholdChange write HuntLevel.
    // The default is the top position, MaxLevel + 2, which is "Don't Hunt": with levels 0 to 63
    // that is 65, one above the 64 that stands for 100%.
    HuntLevel = ini.ReadInt(Key::SearchHunt, HuntThreshold->maximum());
    HuntLevel = std::clamp(HuntLevel, HuntThreshold->minimum(), HuntThreshold->maximum());
    HuntThreshold->setValue(HuntLevel);

    const bool up = ini.ReadBool(Key::SearchDirection, Default::DirectionUp);
    SearchDirection = up ? AR8000::StepUpCommand : AR8000::StepDownCommand;
    // The search is only marked as switched on, without SetRunning, so the host hears nothing yet.
    // Shown() takes the receiver for it if another page has it.
    SearchEnabled = ini.ReadBool(Key::SearchEnabled, Default::SearchEnabled) ? 1 : 0;
    SearchStart->setText(SearchEnabled ? tr("Stop") : tr("Start"));
    PeakHoldBox->setChecked(ini.ReadBool(Key::SearchPeakHold, Default::PeakHold));
    {
        // Loading the settings is not a change of activity: without the blockers each setter could
        // call Host.ActivityChanged. The spin box holds an out-of-range delay to its own limits.
        QSignalBlocker quiet(HoldOnHitBox), still(ResumeInput2);
        HoldOnHitBox->setChecked(ini.ReadBool(Key::SearchHold, Default::SearchHold));
        ResumeInput2->setValue(ini.ReadInt(Key::SearchResume, Default::ResumeDelayS));
    }
    // Set first, so that a file which says the waterfall is closed (0) still leaves a height for
    // the box to open it at.
    OpenWaterfall = Default::WaterfallHeight;
    // The window's key is written in every session, the page's only in connected ones.
    const int32_t fall = ini.ReadInt(Key::SearchWaterfall, Default::WaterfallHeight);
    // A negative height is raised to 0, because in PendingWaterfall a negative value means that
    // nothing is pending.
    ShowWaterfall(std::max(0, ini.ReadInt(Key::WindowSearchSplit, fall)));
}

void SearchPage::WriteSettings(IniFile& ini) const {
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
    ini.WriteBool(Key::SearchPeakHold, PeakHoldBox->isChecked());
    ini.WriteBool(Key::SearchHold, HoldOnHitBox->isChecked());
    ini.WriteInt(Key::SearchResume, ResumeInput2->value());
    // Only the page's own key is written here. ReadSettings prefers WindowSearchSplit where the
    // file has it.
    ini.WriteInt(Key::SearchWaterfall, WaterfallHeight());
}

void SearchPage::Enter() {
    // The settings are copied into the task, so it applies the values of this moment whenever the
    // engine runs it and does not touch the page.
    const int32_t f = SearchFreq, s = SearchStep, g = SearchFlags;
    Host.Engine().Post(Origin::Search, [f, s, g](AR8000& r) { ApplySettings(r, f, s, g); });
}

// Only the flag and the caption change. Unlike SetRunning this does not call Host.ActivityChanged,
// as the receiver has gone to another activity.
void SearchPage::Replaced() {
    SearchEnabled = 0;
    SearchStart->setText(tr("Start"));
}

// Switched on, yet another page holds the receiver: the settings file said the search ran, or
// it ran when the receiver was disconnected.
void SearchPage::Shown() {
    // The keyboard starts at the range, unless it is on the page already.
    if (!isAncestorOf(QApplication::focusWidget())) MinFreqInput->setFocus();
    if (SearchEnabled && Host.CurrentOrigin() != Origin::Search) Host.TakeFor(PageId::Search);
}

// Empty while the search is off.
QString SearchPage::Doing() const {
    return SearchEnabled ? tr("Searching %1").arg(RangeSpaced(SearchMin, SearchMax)) : QString();
}

void SearchPage::SetSwitchesAvailable(bool available) {
    Set->SetSwitchesAvailable(available);
}

// A repaint is enough: DrawLockouts reads the ranges from the database each time, and the page
// keeps no copy of them.
void SearchPage::ShowLockouts() {
    SearchDisplay->update();
}

ActivityPlan SearchPage::PlanNow() const {
    SweepPlan plan;
    if (Plan(plan)) return plan;
    return {};
}

void SearchPage::Tick() {
    FadeSearchCells();
    PaintSearchDisplay();
}

// Fills plan and returns true while the search is on; otherwise plan is left as it was. The
// lockouts are appended, so the caller passes a fresh plan, as PlanNow does. HuntLevel is a level
// + 1, so the hold gets one less: a threshold of 40 holds from level 39. Without Hold on hit, or
// at "Don't Hunt", plan.Hold is not set.
bool SearchPage::Plan(SweepPlan& plan) const {
    if (!SearchEnabled) return false;
    plan.MinHz = SearchMin;
    plan.MaxHz = SearchMax;
    plan.Up = SweepsUp();
    plan.FromHz = SearchFreq;
    // Both edges count: a lockout that ends exactly on SearchMin is passed on. One that reaches
    // beyond the range goes in whole, not cut to it.
    for (const LockedRange& r : Db.LockedOut().Ranges())
        if (r.HighHz >= SearchMin && r.LowHz <= SearchMax)
            plan.Skipped.push_back({r.LowHz, r.HighHz});
    // A hit is a level + 1 at the hunt threshold; "Don't Hunt" has none to hold on.
    if (HoldOnHitBox->isChecked() && HuntLevel <= Limits.MaxLevel + 1)
        plan.Hold = {HuntLevel - 1, std::chrono::seconds(ResumeInput2->value())};
    return true;
}

// The direction is kept as the receiver's step command, and its first character tells up from
// down. With none set yet the search goes up.
bool SearchPage::SweepsUp() const {
    return !SearchDirection || SearchDirection[0] == AR8000::StepUpCommand[0];
}

// Takes over the receiver's frequency, step and flags and shows them in the controls. The range
// and the running state stay as they are.
void SearchPage::TakeState(const ReceiverState& state) {
    SearchFreq = state.FreqHz;
    SearchStep = state.StepHz;
    SearchFlags = state.Flags;
    Set->ShowSet(SearchStep, SearchFlags);
}

void SearchPage::SearchRange(int32_t fromHz, int32_t toHz, int32_t stepHz, int32_t flags,
                             bool fromAligned) {
    // A refused range ends the call before the search is stopped or the receiver is touched.
    if (!SetSearchRange(fromHz, toHz)) return;
    // The first SetSearchRange may have moved the edges. With fromAligned those edges are the ones
    // used again after the step change; otherwise the edges asked for are fitted afresh, so that
    // rounding to the old step does not add up with rounding to the new one.
    if (fromAligned) fromHz = SearchMin, toHz = SearchMax;
    // The old search stops first, so that it does not sweep the new range while flags and step are
    // still to be set. run switches it on again.
    SetRunning(false);
    Host.MakeCurrent(PageId::Search);
    // Again on the grid of the step just applied, which the sweep can reach. Cancelled (the
    // receiver went before it was applied): the search still runs once a receiver is there.
    auto run = [this, fromHz, toHz] {
        SetSearchRange(fromHz, toHz);
        SetRunning(true);
    };
    Host.Engine().Post(
        Origin::Search,
        [flags, stepHz](AR8000& r) {
            r.SetFlags(flags);
            r.SetStep(stepHz);
        },
        run, run);
}

// The flag and the caption change before the host is told, so that a plan it then asks for already
// reflects the new state.
void SearchPage::SetRunning(bool on) {
    SearchEnabled = on ? 1 : 0;
    SearchStart->setText(on ? tr("Stop") : tr("Start"));
    Host.ActivityChanged();
}

void SearchPage::SearchDecayRateChange() {
    DecayRate = SearchDecayRate->value();
    UpdateSliderLabels();
}

void SearchPage::HuntThresholdChange() {
    HuntLevel = HuntThreshold->value();
    UpdateSliderLabels();
    SearchDisplay->update(); // the threshold's line
}

// With a MaxLevel of 63 there are 64 levels: a threshold of 32 reads 32 * 100 / 64 = 50%, 64 reads
// 100%, and 65 is above them all and reads "Don't Hunt". The percentage is cut to a whole number.
void SearchPage::UpdateSliderLabels() {
    if (Limits.MaxLevel <= 0) return; // the labels are first written at start-up
    const int levels = Limits.MaxLevel + 1;
    const int decay = SearchDecayRate->value();
    DecayRateDisplay->setText(decay == 0 ? tr("Don't Decay") : tr("Decay Rate %1").arg(decay));
    const int hunt = HuntThreshold->value();
    HuntThresholdDisplay->setText(
        hunt > levels ? tr("Don't Hunt") : tr("Hunt Threshold %1%").arg(hunt * 100 / levels));
}

// The typed range is applied first; if it is refused, neither the direction nor a running search
// changes. On a running search the button sets the direction and starts it again.
void SearchPage::SearchDownClick() {
    if (!SetSearchRangeFromInputs()) return;
    SearchDirection = AR8000::StepDownCommand;
    StartSearch();
}

void SearchPage::SearchUpClick() {
    if (!SetSearchRangeFromInputs()) return;
    SearchDirection = AR8000::StepUpCommand;
    StartSearch();
}

// Stopping does not look at the range boxes, so text that is no valid range cannot prevent it.
// Starting applies them first and keeps the direction last used.
void SearchPage::SearchStartClick() {
    if (SearchEnabled)
        SetRunning(false);
    else if (SetSearchRangeFromInputs())
        StartSearch();
}

// The search takes the receiver from whatever ran, with the Search settings, then sweeps.
void SearchPage::StartSearch() {
    // The receiver is taken before SetRunning, so that the change of activity is announced by the
    // page that holds it.
    Host.TakeFor(PageId::Search);
    SetRunning(true);
}

// Hands the search's present frequency, with its step and flags, to whoever listens to TuneHere.
// The search itself is not stopped here.
void SearchPage::SearchTuneClick() {
    if (Host.Ignoring()) return;
    emit TuneHere(SearchFreq, SearchStep, SearchFlags);
}

// Goes through the button, so it behaves as a press does and has no effect while the button is
// disabled.
void SearchPage::ClickStart() {
    SearchStart->click();
}

// Clicking the box sends its toggled signal, which tells the host about the changed hold.
void SearchPage::ClickHold() {
    HoldOnHitBox->click();
}
