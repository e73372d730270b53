/*
 * Lets the user tune a receiver by hand through a text entry with a keypad, single digits, step
 * arrows, keys and the wheel. Typed text is only edited in FreqInput; ENT turns it into hertz,
 * checks it and passes it to TuneExactly. A user's move first claims the receiver through Host and
 * then posts a function to the engine under Origin::Tune. TuneFreq, TuneStep and TuneFlags are
 * refreshed by Start and TakeState rather than by the tuning methods, so Start has to run before
 * they hold real settings. PollLevel separately feeds the gauge and the chart, one reading at a
 * time.
 */
#include "TunePage.h"

#include "FreqBox.h"
#include "FreqText.h"
#include "FrequencyDigits.h"
#include "LevelMeter.h"
#include "Look.h"
#include "UpDownPair.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <string>

namespace {

constexpr int FreqInputChars = 10;
constexpr int FreqInputPixels = 24;
constexpr int KeyWidth = 48;
constexpr int KeyHeight = 30;
constexpr int UpDownWindow = 10;  // the arrows' limits slide this far either side
constexpr int PollsPerStatus = 6; // gauge readings (one a display period) per status read
constexpr int PageSteps = 10;     // Page Up and Page Down move this many steps
constexpr int WheelBurstMs = 60;  // wheel notches this close together make one move
constexpr int WheelNotch = 120;   // angle delta of one notch

// The first of letters that occurs in text, at its first occurrence, or npos.
size_t FirstOf(const std::string& text, const char* letters) {
    // The order of letters decides, not the order in text: with "mMkK", the text "1k2M" gives 3,
    // the place of the M, although the k stands earlier.
    for (const char* l = letters; *l; ++l) {
        size_t at = text.find(*l);
        if (at != std::string::npos) return at;
    }
    return std::string::npos;
}

// Keeps text edited in code to the length FreqInput accepts, dropping what is over from the end.
std::string Cut(std::string text) {
    if (text.size() > FreqInputChars) text.resize(FreqInputChars);
    return text;
}

} // namespace

TunePage::TunePage(PageHost& host, QWidget* parent) : QWidget(parent), Host(host) {
    // The digits across the top; below them the keypad, the settings and the recent
    // frequencies side by side; then the meter and its chart, which take the rest.
    auto* page = new QVBoxLayout(this);
    Digits = new FrequencyDigits(this);
    page->addWidget(Digits);
    auto* row = new QHBoxLayout;
    page->addLayout(row);
    auto* grid = new QGridLayout;
    row->addLayout(grid);
    FreqInput = new QLineEdit(this);
    FreqInput->setMaxLength(FreqInputChars);
    FreqInput->setFont(DisplayFont(FreqInputPixels));
    FreqInput->setToolTip(tr("Input frequency here"));
    FreqInput->setAccessibleName(tr("Frequency"));
    PaintAsInput(FreqInput);
    grid->addWidget(FreqInput, 0, 0, 1, 3);

    // Both tables are indexed by the digit itself, so one loop can create nine keys; 0 is placed
    // apart because it sits between the point and the unit key.
    QPushButton** digits[10] = {&Tune0Button, &Tune1Button, &Tune2Button, &Tune3Button,
                                &Tune4Button, &Tune5Button, &Tune6Button, &Tune7Button,
                                &Tune8Button, &Tune9Button};
    void (TunePage::*digitClick[10])() = {&TunePage::Tune0ButtonClick, &TunePage::Tune1ButtonClick,
                                          &TunePage::Tune2ButtonClick, &TunePage::Tune3ButtonClick,
                                          &TunePage::Tune4ButtonClick, &TunePage::Tune5ButtonClick,
                                          &TunePage::Tune6ButtonClick, &TunePage::Tune7ButtonClick,
                                          &TunePage::Tune8ButtonClick, &TunePage::Tune9ButtonClick};
    // Creates one key, stores it in the member that button points to and connects it. A key over
    // several columns also covers the gaps between them: with a spacing of 6, ENT at span 2 is 2 *
    // 48 + 6 = 102 pixels wide.
    auto key = [&](QPushButton** button, const QString& caption, int row, int col,
                   void (TunePage::*handler)(), int span = 1) {
        *button = new QPushButton(caption, this);
        (*button)->setAccessibleName(caption);
        (*button)->setFixedSize(span * KeyWidth + (span - 1) * grid->spacing(), KeyHeight);
        (*button)->setFocusPolicy(Qt::NoFocus); // typing keeps going to FreqInput
        grid->addWidget(*button, row, col, 1, span);
        connect(*button, &QPushButton::clicked, this, handler);
    };
    // 7 8 9 / 4 5 6 / 1 2 3 / . 0 M/k, then CLR and ENT.
    for (int d = 1; d <= 9; ++d)
        key(digits[d], QString::number(d), 1 + (9 - d) / 3, (d - 1) % 3, digitClick[d]);
    key(&TuneDotButton, QStringLiteral("."), 4, 0, &TunePage::TuneDotButtonClick);
    key(digits[0], QStringLiteral("0"), 4, 1, digitClick[0]);
    key(&TuneUnitsButton, QStringLiteral("M/k"), 4, 2, &TunePage::TuneUnitsButtonClick);
    key(&TuneClearButton, tr("CLR"), 5, 0, &TunePage::TuneClearButtonClick);
    key(&TuneEnterButton, tr("ENT"), 5, 1, &TunePage::TuneEnterButtonClick, 2);
    TuneUnitsButton->setToolTip(tr("Switch MHz/kHz"));
    TuneClearButton->setToolTip(tr("Clear frequency input"));
    TuneEnterButton->setToolTip(tr("Set frequency"));

    auto* side = new QVBoxLayout;
    Set = new ControlSet(host, this, "Current modulation type", "Current frequency step");
    Set->HoldFor(Origin::Tune, TuneStep, TuneFlags);
    ModeInput = Set->ModeInput;
    StepInput = Set->StepInput;
    CheckAttn = Set->CheckAttn;
    CheckAuto = Set->CheckAuto;
    CheckMute = Set->CheckMute;
    CheckSquelch = Set->CheckSquelch;
    for (QWidget* w : std::initializer_list<QWidget*>{ModeInput, StepInput, CheckAttn, CheckAuto,
                                                      CheckMute, CheckSquelch})
        side->addWidget(w);
    UpDown1 = new UpDownPair(this);
    UpDown1->Min = -UpDownWindow;
    UpDown1->Max = UpDownWindow;
    UpDown1->Position = 1;
    UpDown1->setToolTip(tr("Manual tuning controls"));
    UpDown1->setAccessibleName(tr("Manual tuning"));
    UpDown1->LeftArrow->setText(tr("\u2212 step"));
    UpDown1->RightArrow->setText(tr("+ step"));
    for (QToolButton* b : {UpDown1->LeftArrow, UpDown1->RightArrow})
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    side->addWidget(UpDown1, 0, Qt::AlignLeft);
    BuildPanel(side);
    side->addStretch(1);
    row->addLayout(side);
    // BuildRecent creates the list here, ahead of the loop that installs the event filter, because
    // that loop reaches only widgets that already exist. Typing with the list focused therefore
    // goes to the frequency too.
    row->addLayout(BuildRecent(), 1);

    LevelGauge = new LevelMeter(this);
    LevelGauge->setValue(0);
    LevelGauge->setToolTip(tr("Signal strength"));
    LevelGauge->setAccessibleName(LevelGauge->toolTip());
    page->addWidget(LevelGauge);
    Chart = new LevelChart(this);
    page->addWidget(Chart, 1);

    // One shot per burst: WheelTurned adds up notches while it runs, and the timeout sends the sum
    // and sets it back to zero for the next burst.
    WheelTimer = new QTimer(this);
    WheelTimer->setSingleShot(true);
    WheelTimer->setInterval(WheelBurstMs);
    connect(WheelTimer, &QTimer::timeout, this, [this] {
        StepBy(WheelNotches);
        WheelNotches = 0;
    });
    // Typing anywhere on the page goes to the frequency, except in the step box's own edit.
    for (QWidget* w : findChildren<QWidget*>())
        if (w != StepInput && w->parentWidget() != StepInput) w->installEventFilter(this);

    connect(FreqInput, &QLineEdit::returnPressed, this, &TunePage::FreqInputKeyPress);
    connect(UpDown1, &UpDownPair::Changing, this, &TunePage::UpDownChanging);
    connect(UpDown1, &UpDownPair::Click, this, &TunePage::UpDown1Click);
    connect(Set, &ControlSet::StepApplied, this, &TunePage::StepApplied);
    connect(Digits, &FrequencyDigits::FrequencyChosen, this, [this](int32_t hz) {
        if (!Host.Ignoring()) TuneExactly(hz);
    });
}

void TunePage::FocusEntry() {
    FreqInput->setFocus();
}

void TunePage::SetSwitchesAvailable(bool available) {
    Set->SetSwitchesAvailable(available);
}

// Only shows and stores what was read; nothing is posted to the receiver.
void TunePage::Start(const ReceiverState& state, int32_t maxLevel) {
    TuneFreq = state.FreqHz;
    TuneStep = state.StepHz;
    TuneFlags = state.Flags;
    // The gauge is shifted up by one so that 0 can mean no reading: level 0 shows as 1 and
    // maxLevel as maxLevel + 1, hence the longer range.
    LevelGauge->setRange(0, maxLevel + 1);
    Chart->SetMaxLevel(maxLevel);
    Digits->SetLimits(Host.Engine().Limits().MinFreqHz, Host.Engine().Limits().MaxFreqHz);
    Digits->SetFrequency(TuneFreq);
    // The entry starts with just the unit, and EnterKeyText inserts in front of it: keys 1, 4, 5
    // give "1M", "14M", "145M".
    FreqInput->setText(QStringLiteral("M"));
    Set->ShowSet(TuneStep, TuneFlags);
}

// The lambda captures copies of the three values, so a later change to the Tune settings doesn't
// alter a request already posted.
void TunePage::Apply(Origin origin, int32_t freqHz, int32_t stepHz, int32_t flags) {
    Host.Engine().Post(origin, [freqHz, stepHz, flags](AR8000& r) {
        ApplyExactSettings(r, freqHz, stepHz, flags);
    });
}

void TunePage::Enter() {
    ApplyTuneSettings();
}

void TunePage::Shown() {
    FreqInput->setFocus();
}

void TunePage::ApplyTuneSettings() {
    Apply(Origin::Tune, TuneFreq, TuneStep, TuneFlags);
}

// FreqInput is left alone, so a frequency half typed when the state arrives is not lost.
void TunePage::TakeState(const ReceiverState& state) {
    TuneFreq = state.FreqHz;
    TuneStep = state.StepHz;
    TuneFlags = state.Flags;
    Digits->SetFrequency(TuneFreq);
    Set->ShowSet(TuneStep, TuneFlags);
}

// TuneFreq, TuneStep and TuneFlags are not written here; they follow when TakeState brings the
// receiver's state. The page is made current before the settings are posted.
void TunePage::TuneTo(int32_t freqHz, int32_t stepHz, int32_t flags, bool show) {
    Remember(freqHz);
    Host.MakeCurrent(PageId::Tune);
    if (show) Host.ShowPage(PageId::Tune);
    Apply(Origin::Tune, freqHz, stepHz, flags);
}

void TunePage::TuneExactly(int32_t freqHz) {
    // From another page's activity: the Tune page's step and switches with this frequency.
    if (Host.CurrentOrigin() != Origin::Tune) {
        TuneTo(freqHz, TuneStep, TuneFlags, false);
        return;
    }
    // The Tune page already has the receiver, so only the frequency is sent; step and switches
    // stay as they are.
    Host.TakeFor(PageId::Tune);
    Host.Engine().Post(Origin::Tune, [freqHz](AR8000& r) { r.SetExactFrequency(freqHz); });
}

// Nothing is posted: the values are kept and shown here, and reach the receiver only with a later
// request that applies the Tune settings.
void TunePage::TakeSearchSettings(int32_t freqHz, int32_t stepHz, int32_t flags) {
    TuneFreq = freqHz;
    TuneStep = stepHz;
    TuneFlags = flags;
    Host.ShowPage(PageId::Tune);
    Digits->SetFrequency(TuneFreq);
    Set->ShowSet(TuneStep, TuneFlags);
}

void TunePage::PollLevel() {
    // A search or scan reads levels of its own: the gauge asks only while the receiver is tuned
    // from here.
    if (LevelAsked || Host.ShownPage() != PageId::Tune || Host.CurrentOrigin() != Origin::Tune ||
        Host.Engine().Busy())
        return;
    // Allows one reading at a time. Both callbacks clear it; if either left it set, the check
    // above would stop the gauge for good.
    LevelAsked = true;
    // Counts readings asked for, not skipped polls: five go out under Origin::None, then the sixth
    // asks for the status as Origin::Tune and the count starts again.
    const bool status = ++PollsSinceStatus >= PollsPerStatus;
    if (status) PollsSinceStatus = 0;
    Host.Engine().ReadLevel(
        status ? Origin::Tune : Origin::None, status,
        [this](int level) {
            LevelAsked = false;
            // A negative level has no place on the chart and is left out there, while -1 puts the
            // gauge at 0.
            LevelGauge->setValue(level + 1);
            if (level >= 0) Chart->AddLevel(LevelChart::Clock::now(), level);
        },
        [this] { LevelAsked = false; }); // dropped at a disconnect: the next poll asks again
}

// Puts text in front of the unit letter, or at the end when there is none: "145M" and "." give
// "145.M", and a 5 after that gives "145.5M".
void TunePage::EnterKeyText(const char* text) {
    std::string input = FreqInput->text().toStdString();
    const size_t unit = FirstOf(input, "kKmM");
    if (unit != std::string::npos)
        input.insert(unit, text);
    else
        input += text;
    FreqInput->setText(QString::fromStdString(Cut(input)));
}

void TunePage::TuneDotButtonClick() {
    if (!FreqInput->text().contains(QLatin1Char('.'))) EnterKeyText(".");
}

// Goes round three states: "145.5M" becomes "145.5k", then "145.5" without a unit, then "145.5M"
// again.
void TunePage::TuneUnitsButtonClick() {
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

void TunePage::TuneClearButtonClick() {
    FreqInput->setText(QStringLiteral("M"));
}

// A typed frequency the receiver cannot tune is told on the status bar, quoting what was
// typed, rather than with a box from the receiver: the user simply types again.
void TunePage::TuneEnterButtonClick() {
    // Leaves before the entry is reset, so what was typed stays there for another try.
    if (Host.Ignoring()) return;
    // Taken before the reset because the problem message quotes it. The entry goes back to "M"
    // whether the frequency is accepted or not.
    const std::string text = FreqInput->text().toStdString();
    FreqInput->setText(QStringLiteral("M"));
    const int32_t hz = ReadFreqBox(QString::fromStdString(text)).Hz; // bare: MHz
    const ReceiverLimits& limits = Host.Engine().Limits();
    // While the limits are not known, a maximum of 0 would refuse every frequency, so only a zero
    // result counts as bad and the message gives no range.
    const bool known = limits.MaxFreqHz > 0;
    if (hz == 0 || (known && (hz < limits.MinFreqHz || hz > limits.MaxFreqHz))) {
        QString problem = tr("Bad frequency supplied: \"%1\".").arg(QString::fromStdString(text));
        if (known)
            problem += tr(" Type one from %1 to %2, such as 145.5M.")
                           .arg(QString::fromStdString(FreqToText(limits.MinFreqHz)),
                                QString::fromStdString(FreqToText(limits.MaxFreqHz)));
        Host.ShowProblem(problem);
        return;
    }
    // TuneExactly adds to the recent list only when it goes through TuneTo. Adding here covers the
    // other path, and a second Remember of the same frequency still leaves one entry.
    Remember(hz);
    TuneExactly(hz);
}

// The limits slide with the position, so the arrows never stop at an end.
void TunePage::UpDownChanging(bool* allowChange) {
    // Position 1, for example, gives limits of -9 and 11. The position is no frequency: the
    // direction is taken from the button that Click passes on.
    UpDown1->Min = UpDown1->Position - UpDownWindow;
    UpDown1->Max = UpDown1->Position + UpDownWindow;
    *allowChange = true;
}

void TunePage::WatchKeys(QWidget* widget) {
    widget->setFocusPolicy(Qt::StrongFocus);
    widget->installEventFilter(this);
    Watched.push_back(widget);
}

// Keys without text, such as the arrows, and longer texts are refused at once. A second point
// counts as handled though TuneDotButtonClick ignores it.
bool TunePage::TypeKey(const QString& text) {
    if (text.size() != 1) return false;
    const QChar c = text[0];
    if (c.isDigit()) {
        const char digit[2] = {char(c.toLatin1()), 0};
        EnterKeyText(digit);
    } else if (c == QLatin1Char('.')) {
        TuneDotButtonClick();
    } else if (c == QLatin1Char('m') || c == QLatin1Char('M')) {
        SetUnit('M');
    } else if (c == QLatin1Char('k') || c == QLatin1Char('K')) {
        SetUnit('k');
    } else {
        return false;
    }
    return true;
}

// Sets the unit outright, where the M/k key switches to the next one: typing k on "145.5M" gives
// "145.5k", and typing k again changes nothing.
void TunePage::SetUnit(char unit) {
    std::string input = FreqInput->text().toStdString();
    const size_t at = FirstOf(input, "mMkK");
    if (at == std::string::npos)
        input += unit;
    else
        input[at] = unit;
    FreqInput->setText(QString::fromStdString(Cut(input)));
}

void TunePage::StepBy(int steps) {
    if (steps == 0 || Host.Ignoring()) return;
    Host.TakeFor(PageId::Tune); // from the Tune settings, when another page had the receiver
    // The target is worked out when the lambda runs, from the frequency the receiver object holds
    // then, not from TuneFreq, so moves posted one after another add up.
    Host.Engine().Post(Origin::Tune, [steps](AR8000& r) {
        // A single step goes out as the receiver's own step command. A larger move is computed and
        // set once: 10 steps of 12500 Hz add 125000 Hz, in 64 bits so the product can't overflow,
        // and clamped to the receiver's range.
        if (steps == 1 || steps == -1) {
            r.Command(steps > 0 ? AR8000::StepUpCommand : AR8000::StepDownCommand, nullptr, 0);
            r.Refresh();
        } else {
            r.SetFrequency(
                int(std::clamp<int64_t>(int64_t{r.GetFrequency()} + int64_t{steps} * r.GetStep(),
                                        r.MinFrequency(), r.MaxFrequency())));
        }
    });
}

void TunePage::WheelTurned(int notches) {
    WheelNotches += notches;
    // A running timer is not restarted, so a long spin moves the receiver at intervals instead of
    // waiting for the wheel to stop. Notches up and down within one burst cancel, and StepBy
    // ignores a sum of 0.
    if (!WheelTimer->isActive()) WheelTimer->start();
}

bool TunePage::eventFilter(QObject* watched, QEvent* event) {
    if (!isVisible()) return false; // only while the Tune page is shown
    auto* widget = qobject_cast<QWidget*>(watched);
    const bool stepKeys =
        widget == FreqInput || std::find(Watched.begin(), Watched.end(), widget) != Watched.end();
    if (event->type() == QEvent::Wheel && stepKeys && widget != FreqInput) {
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        // A delta of 240 is two notches. Less than a notch, such as 40 from a fine wheel, would
        // divide to 0 and so counts as one step in its direction.
        if (delta != 0)
            WheelTurned(delta / WheelNotch != 0 ? delta / WheelNotch : (delta > 0 ? 1 : -1));
        // Consumed even with no vertical movement, so the watched widget never handles the wheel
        // itself.
        return true;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (stepKeys) {
        switch (key->key()) {
        case Qt::Key_Up:
            StepBy(1);
            return true;
        case Qt::Key_Down:
            StepBy(-1);
            return true;
        case Qt::Key_PageUp:
            StepBy(PageSteps);
            return true;
        case Qt::Key_PageDown:
            StepBy(-PageSteps);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // In FreqInput the key is passed on, because the line edit's returnPressed already
            // leads to TuneEnterButtonClick; calling it here as well would enter the frequency
            // twice.
            if (widget != FreqInput) TuneEnterButtonClick();
            return widget != FreqInput;
        default:
            break;
        }
    }
    // Combinations such as Ctrl+D or Ctrl+V are left to shortcuts and to the focused widget.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    if (!TypeKey(key->text())) {
        // Nothing but a frequency is typed into the entry; editing keys still work there.
        const QString text = key->text();
        // An "x" is swallowed in the entry, while Backspace, whose text is not printable, still
        // reaches the line edit.
        return widget == FreqInput && text.size() == 1 && text[0].isPrint();
    }
    // The first character is already in the entry; moving the focus sends the following keys there
    // directly. Returning true keeps the widget from handling the same key again.
    if (widget != FreqInput) FreqInput->setFocus();
    return true;
}

void TunePage::UpDown1Click(int button) {
    if (Host.Ignoring()) return;
    const char* command =
        button == UpDownPair::Up ? AR8000::StepUpCommand : AR8000::StepDownCommand;
    // Comes before the step is posted, so the step starts from the Tune settings if another page
    // had the receiver.
    Host.TakeFor(PageId::Tune);
    Host.Engine().Post(Origin::Tune, [command](AR8000& r) {
        r.Command(command, nullptr, 0);
        r.Refresh();
    });
}
