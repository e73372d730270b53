// The Search page's control panel: the range boxes, the start button, the decay and hunt
// bars, and its own set of modulation, step and switch controls (which share the Tune page's
// handlers). The display above it and the sweep's buttons: SearchPage.cpp.
#include "Unit1.h"

#include "FreqText.h"
#include "Look.h"
#include "Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int PanelHeight = 194;
constexpr int DefaultHuntMax = 65; // set again from the receiver at start-up

QLabel* Caption(const char* text, QWidget* parent) {
    return new QLabel(QString::fromLatin1(text), parent);
}

} // namespace

// Order matters here: the range boxes and SearchStart must exist before BuildSearchButtons, which
// connects the boxes and places the button in the grid.
void TMain::BuildSearchPanel() {
    auto* column = new QVBoxLayout(SearchSheet);
    column->setContentsMargins(0, 0, 0, 0);
    BuildSearchDisplay(column); // above the panel
    auto* panel = new QWidget(SearchSheet);
    // A fixed height, so that a taller window gives all its extra room to the display.
    panel->setFixedHeight(PanelHeight);
    column->addWidget(panel);
    auto* grid = new QGridLayout(panel);

    MinFreqInput = new QLineEdit(panel);
    MinFreqInput->setToolTip(QStringLiteral("Left range edge"));
    MaxFreqInput = new QLineEdit(panel);
    MaxFreqInput->setToolTip(QStringLiteral("Right range edge"));
    PaintAsInput(MinFreqInput);
    PaintAsInput(MaxFreqInput);
    grid->addWidget(Caption("From", panel), 0, 0);
    grid->addWidget(MinFreqInput, 0, 1);
    grid->addWidget(Caption("To", panel), 1, 0);
    grid->addWidget(MaxFreqInput, 1, 1);
    SearchStart = new QPushButton(QStringLiteral("Start"), panel);
    SearchStart->setToolTip(QStringLiteral("Start/Stop searching"));

    DecayRateDisplay = Caption("Decay Rate", panel);
    SearchDecayRate = new QScrollBar(Qt::Horizontal, panel);
    // The range comes before the value, because setValue clamps to the range in force at that
    // moment.
    SearchDecayRate->setRange(Limit::MinDecay, Limit::MaxDecay);
    SearchDecayRate->setValue(Default::Decay);
    SearchDecayRate->setToolTip(QStringLiteral("Decay rate for search results"));
    HuntThresholdDisplay = Caption("Hunt Threshold", panel);
    HuntThreshold = new QScrollBar(Qt::Horizontal, panel);
    HuntThreshold->setRange(Limit::MinHunt, DefaultHuntMax);
    HuntThreshold->setValue(Default::Hunt);
    HuntThreshold->setToolTip(QStringLiteral("Signal level at which search detects a station"));
    // Row 2 on this side is left free for the sweep buttons, and row 6 on the right for the zoom
    // buttons; BuildSearchButtons fills both.
    grid->addWidget(DecayRateDisplay, 3, 0, 1, 2);
    grid->addWidget(SearchDecayRate, 4, 0, 1, 2);
    grid->addWidget(HuntThresholdDisplay, 5, 0, 1, 2);
    grid->addWidget(HuntThreshold, 6, 0, 1, 2);

    // Creates the controls behind these pointers, so it must run before they are added to the
    // grid.
    MakeSet(panel, "Modulation type", "Frequency step", &ModeInput2, &StepInput2, &CheckAttn2,
            &CheckAuto2, &CheckMute2, &CheckSquelch2);
    grid->addWidget(Caption("Modulation", panel), 0, 2);
    grid->addWidget(ModeInput2, 0, 3);
    grid->addWidget(Caption("Step", panel), 1, 2);
    grid->addWidget(StepInput2, 1, 3);
    grid->addWidget(CheckAttn2, 2, 3);
    grid->addWidget(CheckAuto2, 3, 3);
    grid->addWidget(CheckMute2, 4, 3);
    grid->addWidget(CheckSquelch2, 5, 3);

    BuildSearchButtons(grid, panel);
    // Connected after the defaults are set, so building the panel runs neither handler: DecayRate
    // and HuntLevel do not get their first values here.
    connect(SearchDecayRate, &QScrollBar::valueChanged, this, &TMain::SearchDecayRateChange);
    connect(HuntThreshold, &QScrollBar::valueChanged, this, &TMain::HuntThresholdChange);
}

// Takes effect at the next fade. The top position of 10 darkens a fresh bar in 26 fades, about 13
// s; 0 stops the fading.
void TMain::SearchDecayRateChange() {
    DecayRate = SearchDecayRate->value();
    UpdateSliderLabels(SearchDecayRate);
}

// HuntStation compares this with the level plus one, so position 1 takes even a reading of level 0
// for a station. Entries already found stay.
void TMain::HuntThresholdChange() {
    HuntLevel = HuntThreshold->value();
    UpdateSliderLabels(HuntThreshold);
}
