// The Tune page and the frequency display: keypad, arrows, modulation, step and switches.
// The Search page's set of modulation, step and switch controls shares these handlers.
#include "Unit1.h"

#include "FreqText.h"
#include "Look.h"
#include "UpDownPair.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

#include <algorithm>
#include <string>

const char* const StepItemText[17] = {"50Hz",  "100Hz", "200Hz", "0.5kHz", "1KHz",  "2kHz",
                                      "3kHz",  "5kHz",  "6kHz",  "9kHz",   "10kHz", "12.5kHz",
                                      "20kHz", "25kHz", "30kHz", "50kHz",  "100kHz"};

namespace {

constexpr int FreqInputChars = 10;
constexpr int FreqInputPixels = 32;
constexpr int KeyWidth = 52;
constexpr int KeyHeight = 34;
constexpr int UpDownWindow = 10; // the arrows' limits slide this far either side
constexpr int MegaHz = 1000000;

// The first of letters that occurs in text, at its first occurrence, or npos.
size_t FirstOf(const std::string& text, const char* letters) {
    for (const char* l = letters; *l; ++l) {
        size_t at = text.find(*l);
        if (at != std::string::npos) return at;
    }
    return std::string::npos;
}

std::string Cut(std::string text) {
    if (text.size() > FreqInputChars) text.resize(FreqInputChars);
    return text;
}

} // namespace

void TMain::MakeSet(QWidget* parent, const char* modeHint, const char* stepHint, QComboBox** mode,
                    QComboBox** step, QCheckBox** attn, QCheckBox** autoMode, QCheckBox** mute,
                    QCheckBox** squelch) {
    *mode = new QComboBox(parent);
    for (const char* name : ModulationName)
        (*mode)->addItem(QString::fromLatin1(name));
    (*mode)->setToolTip(QString::fromLatin1(modeHint));
    *step = new QComboBox(parent);
    (*step)->setEditable(true);
    (*step)->setInsertPolicy(QComboBox::NoInsert);
    for (const char* item : StepItemText)
        (*step)->addItem(QString::fromLatin1(item));
    (*step)->setToolTip(QString::fromLatin1(stepHint));
    PaintAsInput(*mode);
    PaintAsInput(*step);
    const struct {
        QCheckBox** Box;
        const char* Caption;
        const char* Hint;
        void (TMain::*Handler)();
    } switches[] = {{attn, "Attenuator", "Attenuate signal", &TMain::CheckAttnClick},
                    {autoMode, "Auto Mode", "Activate auto mode", &TMain::CheckAutoClick},
                    {mute, "Mute", "Mute sound", &TMain::CheckMuteClick},
                    {squelch, "Squelch", "Activate squelch", &TMain::CheckSquelchClick}};
    for (const auto& s : switches) {
        *s.Box = new QCheckBox(QString::fromLatin1(s.Caption), parent);
        (*s.Box)->setToolTip(QString::fromLatin1(s.Hint));
        connect(*s.Box, &QCheckBox::clicked, this, s.Handler);
    }
    QComboBox* m = *mode;
    QComboBox* st = *step;
    connect(m, &QComboBox::currentIndexChanged, this, [this, m] { ModeInputChange(m); });
    connect(st, &QComboBox::activated, this, [this, st] { StepInputChange(st); });
    connect(st->lineEdit(), &QLineEdit::editingFinished, this, [this, st] { StepInputEdited(st); });
}

void TMain::BuildTunePage() {
    auto* grid = new QGridLayout(TuneSheet);
    FreqInput = new QLineEdit(TuneSheet);
    FreqInput->setMaxLength(FreqInputChars);
    FreqInput->setFont(DisplayFont(FreqInputPixels));
    FreqInput->setToolTip(QStringLiteral("Input frequency here"));
    PaintAsInput(FreqInput);
    grid->addWidget(FreqInput, 0, 0, 1, 3);

    QPushButton** digits[10] = {&Tune0Button, &Tune1Button, &Tune2Button, &Tune3Button,
                                &Tune4Button, &Tune5Button, &Tune6Button, &Tune7Button,
                                &Tune8Button, &Tune9Button};
    void (TMain::*digitClick[10])() = {&TMain::Tune0ButtonClick, &TMain::Tune1ButtonClick,
                                       &TMain::Tune2ButtonClick, &TMain::Tune3ButtonClick,
                                       &TMain::Tune4ButtonClick, &TMain::Tune5ButtonClick,
                                       &TMain::Tune6ButtonClick, &TMain::Tune7ButtonClick,
                                       &TMain::Tune8ButtonClick, &TMain::Tune9ButtonClick};
    auto key = [&](QPushButton** button, const QString& caption, int row, int col,
                   void (TMain::*handler)(), int span = 1) {
        *button = new QPushButton(caption, TuneSheet);
        (*button)->setMinimumSize(KeyWidth, KeyHeight);
        (*button)->setFocusPolicy(Qt::NoFocus); // typing keeps going to FreqInput
        grid->addWidget(*button, row, col, 1, span);
        connect(*button, &QPushButton::clicked, this, handler);
    };
    // 7 8 9 / 4 5 6 / 1 2 3 / . 0 M/k, then CLR and ENT.
    for (int d = 1; d <= 9; ++d)
        key(digits[d], QString::number(d), 1 + (9 - d) / 3, (d - 1) % 3, digitClick[d]);
    key(&TuneDotButton, QStringLiteral("."), 4, 0, &TMain::TuneDotButtonClick);
    key(digits[0], QStringLiteral("0"), 4, 1, digitClick[0]);
    key(&TuneUnitsButton, QStringLiteral("M/k"), 4, 2, &TMain::TuneUnitsButtonClick);
    key(&TuneClearButton, QStringLiteral("CLR"), 5, 0, &TMain::TuneClearButtonClick);
    key(&TuneEnterButton, QStringLiteral("ENT"), 5, 1, &TMain::TuneEnterButtonClick, 2);
    TuneUnitsButton->setToolTip(QStringLiteral("Switch MHz/kHz"));
    TuneClearButton->setToolTip(QStringLiteral("Clear frequency input"));
    TuneEnterButton->setToolTip(QStringLiteral("Set frequency"));

    auto* side = new QVBoxLayout;
    MakeSet(TuneSheet, "Current modulation type", "Current frequency step", &ModeInput, &StepInput,
            &CheckAttn, &CheckAuto, &CheckMute, &CheckSquelch);
    for (QWidget* w : std::initializer_list<QWidget*>{ModeInput, StepInput, CheckAttn, CheckAuto,
                                                      CheckMute, CheckSquelch})
        side->addWidget(w);
    UpDown1 = new UpDownPair(TuneSheet);
    UpDown1->Min = -UpDownWindow;
    UpDown1->Max = UpDownWindow;
    UpDown1->Position = 1;
    UpDown1->setToolTip(QStringLiteral("Manual tuning controls"));
    side->addWidget(UpDown1, 0, Qt::AlignHCenter);
    side->addStretch(1);
    grid->addLayout(side, 0, 3, 6, 1);

    LevelGauge = new QProgressBar(TuneSheet);
    LevelGauge->setTextVisible(false);
    LevelGauge->setValue(0);
    LevelGauge->setToolTip(QStringLiteral("Signal strength"));
    grid->addWidget(LevelGauge, 6, 0, 1, 4);
    grid->setRowStretch(7, 1);

    connect(FreqInput, &QLineEdit::returnPressed, this, &TMain::FreqInputKeyPress);
    connect(UpDown1, &UpDownPair::Changing, this, &TMain::UpDownChanging);
    connect(UpDown1, &UpDownPair::Click, this, &TMain::UpDown1Click);
}

void TMain::ShowSet(QComboBox* mode, QComboBox* step, QCheckBox* attn, QCheckBox* autoMode,
                    QCheckBox* mute, QCheckBox* squelch, int32_t stepHz, int32_t flags) {
    step->setEditText(QString::fromStdString(FreqToText(stepHz)));
    const int modulation = flags & ModulationMask;
    mode->setCurrentIndex(modulation < mode->count() ? modulation : -1);
    step->setEnabled((flags & FlagAuto) == 0);
    mode->setEnabled(step->isEnabled());
    attn->setChecked(flags & FlagAttn);
    autoMode->setChecked(flags & FlagAuto);
    mute->setChecked(flags & FlagMute);
    squelch->setChecked(flags & FlagSquelch);
}

void TMain::UpdateDisplay() {
    if (!Receiver) return;
    Updating = 1;
    const int32_t f = Receiver->GetFrequency();
    const int32_t s = Receiver->GetStep();
    const int32_t g = Receiver->GetFlags();
    const int modulation = g & ModulationMask;
    const char* name = modulation < 6 ? ModulationName[modulation] : "";
    FreqDisplay->setText(f >= MegaHz ? QString::asprintf("%4.5fMHz   [%s]", f * 0.000001, name)
                                     : QString::asprintf("%3.2fkHz   [%s]", f * 0.001, name));
    if (CurrentPage == SearchSheet) {
        SearchFreq = f, SearchStep = s, SearchFlags = g;
    } else if (CurrentPage == TuneSheet) {
        TuneFreq = f, TuneStep = s, TuneFlags = g;
    }
    QWidget* shown = PageControl->currentWidget();
    if (shown == TuneSheet)
        ShowSet(ModeInput, StepInput, CheckAttn, CheckAuto, CheckMute, CheckSquelch, s, g);
    else if (shown == SearchSheet)
        ShowSet(ModeInput2, StepInput2, CheckAttn2, CheckAuto2, CheckMute2, CheckSquelch2, s, g);
    Updating = 0;
}

void TMain::EnterKeyText(const char* text) {
    std::string input = FreqInput->text().toStdString();
    const size_t unit = FirstOf(input, "kKmM");
    if (unit != std::string::npos)
        input.insert(unit, text);
    else
        input += text;
    FreqInput->setText(QString::fromStdString(Cut(input)));
}

void TMain::TuneDotButtonClick() {
    if (!FreqInput->text().contains(QLatin1Char('.'))) EnterKeyText(".");
}

void TMain::TuneUnitsButtonClick() {
    std::string input = FreqInput->text().toStdString();
    const size_t unit = FirstOf(input, "mMkK");
    if (unit == std::string::npos)
        input += 'M';
    else if (input[unit] == 'm' || input[unit] == 'M')
        input[unit] = 'k';
    else
        input.erase(unit, 1);
    FreqInput->setText(QString::fromStdString(Cut(input)));
}

void TMain::TuneClearButtonClick() {
    FreqInput->setText(QStringLiteral("M"));
}

void TMain::TuneEnterButtonClick() {
    if (Ignoring()) return;
    Receiver->SetFrequencyText(FreqInput->text().toStdString());
    FreqInput->setText(QStringLiteral("M"));
    UpdateDisplay();
}

void TMain::FreqInputKeyPress() {
    TuneEnterButtonClick();
}

// The limits slide with the position, so the arrows never stop at an end.
void TMain::UpDownChanging(bool* allowChange) {
    UpDown1->Min = UpDown1->Position - UpDownWindow;
    UpDown1->Max = UpDown1->Position + UpDownWindow;
    *allowChange = true;
}

void TMain::UpDown1Click(int button) {
    if (Ignoring()) return;
    Receiver->Command(button == UpDownPair::Up ? AR8000::StepUpCommand : AR8000::StepDownCommand,
                      nullptr, 0);
    Receiver->Refresh();
    UpdateDisplay();
}

void TMain::ModeInputChange(QComboBox* box) {
    if (Ignoring()) return;
    if (box->currentIndex() < 0) {
        QSignalBlocker quiet(box);
        box->setCurrentIndex(0);
    }
    Receiver->SetModulation(box->currentIndex());
    UpdateDisplay();
}

void TMain::StepInputChange(QComboBox* box) {
    if (Ignoring()) return;
    Receiver->SetStep(TextToFreq(box->currentText().toStdString()));
    UpdateDisplay();
    SetSearchRange(SearchMin, SearchMax);
}

void TMain::StepInputEdited(QComboBox* box) {
    if (Ignoring()) return;
    if (TextToFreq(box->currentText().toStdString()) == Receiver->GetStep()) return;
    StepInputChange(box);
}

void TMain::ToggleFlags(int32_t toggle, int32_t clear) {
    if (Ignoring()) return;
    Receiver->SetFlags((Receiver->GetFlags() & ~clear) ^ toggle);
    UpdateDisplay();
}

void TMain::CheckAttnClick() {
    ToggleFlags(FlagAttn, 0);
}
void TMain::CheckAutoClick() {
    ToggleFlags(FlagAuto, 0);
}
void TMain::CheckMuteClick() {
    ToggleFlags(FlagMute, FlagSquelch);
}
void TMain::CheckSquelchClick() {
    ToggleFlags(FlagSquelch, FlagMute);
}
