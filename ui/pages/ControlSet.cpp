/*
 * Shows a step and a set of flags in a group of controls and passes on what the user changes.
 * Changes go to the receiver as engine requests or, while values are held, straight into the two
 * variables given to HoldFor. ShowSet fills the controls with Updating set, which makes the
 * handlers ignore the signals this causes. StepSent remembers the step text last dealt with,
 * because one entry can reach the step handlers twice.
 */
#include "ControlSet.h"

#include "FreqBox.h"
#include "FreqText.h"
#include "Look.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

// The position is the modulation's number in the flags, and the combo box uses the same index, so
// the order must not change.
const char* const ModulationName[6] = {"WFM", "NFM", "AM", "USB", "LSB", "CW"};
// A chosen text goes through ReadStepBox like a typed one, so each must be in a form it can read.
const char* const StepItemText[17] = {"50Hz",  "100Hz", "200Hz", "0.5kHz", "1KHz",  "2kHz",
                                      "3kHz",  "5kHz",  "6kHz",  "9kHz",   "10kHz", "12.5kHz",
                                      "20kHz", "25kHz", "30kHz", "50kHz",  "100kHz"};

const char* ModulationOf(int32_t flags) {
    const int m = flags & ModulationMask;
    // The masked value is checked against the table's end; one without a name gives an empty
    // string.
    return m < 6 ? ModulationName[m] : "";
}

// The frequency goes last, so that it is set with the new flags and step already in force.
void ApplySettings(AR8000& receiver, int32_t freqHz, int32_t stepHz, int32_t flags) {
    receiver.SetFlags(flags);
    receiver.SetStep(stepHz);
    receiver.SetFrequency(freqHz);
}

// The same order as ApplySettings; only the last call differs.
void ApplyExactSettings(AR8000& receiver, int32_t freqHz, int32_t stepHz, int32_t flags) {
    receiver.SetFlags(flags);
    receiver.SetStep(stepHz);
    receiver.SetExactFrequency(freqHz);
}

ControlSet::ControlSet(PageHost& host, QWidget* parent, const char* modeHint, const char* stepHint)
    : QObject(parent), Host(host) {
    ModeInput = new QComboBox(parent);
    for (const char* name : ModulationName)
        ModeInput->addItem(QString::fromLatin1(name));
    ModeInput->setToolTip(tr(modeHint));
    ModeInput->setAccessibleName(tr("Modulation"));
    StepInput = new QComboBox(parent);
    StepInput->setEditable(true);
    // A typed step is used but not added to the list of choices.
    StepInput->setInsertPolicy(QComboBox::NoInsert);
    for (const char* item : StepItemText)
        StepInput->addItem(QString::fromLatin1(item));
    StepInput->setToolTip(tr(stepHint));
    StepInput->setAccessibleName(tr("Step"));
    PaintAsInput(ModeInput);
    PaintAsInput(StepInput);
    const struct {
        // Points to the member to be filled, as the check boxes do not exist until the loop below
        // makes them.
        QCheckBox** Box;
        const char* Caption;
        const char* Hint;
        void (ControlSet::*Handler)();
    } switches[] = {{&CheckAttn, "Attenuator", "Attenuate signal", &ControlSet::CheckAttnClick},
                    {&CheckAuto, "Auto Mode", "Activate auto mode", &ControlSet::CheckAutoClick},
                    {&CheckMute, "Mute", "Mute sound", &ControlSet::CheckMuteClick},
                    {&CheckSquelch, "Squelch", "Activate squelch", &ControlSet::CheckSquelchClick}};
    for (const auto& s : switches) {
        *s.Box = new QCheckBox(tr(s.Caption), parent);
        (*s.Box)->setToolTip(tr(s.Hint));
        (*s.Box)->setAccessibleName(tr(s.Caption));
        // clicked comes from the user alone and not from setChecked, so ShowSet does not set off a
        // toggle.
        connect(*s.Box, &QCheckBox::clicked, this, s.Handler);
    }
    // This signal also comes when code changes the index, which is why ModeInputChange checks
    // Updating.
    connect(ModeInput, &QComboBox::currentIndexChanged, this, &ControlSet::ModeInputChange);
    // Picking an item sends activated; Enter or leaving the box sends editingFinished.
    // StepInputEdited sorts out the entries already dealt with.
    connect(StepInput, &QComboBox::activated, this, &ControlSet::StepInputChange);
    connect(StepInput->lineEdit(), &QLineEdit::editingFinished, this, &ControlSet::StepInputEdited);
}

void ControlSet::ShowSet(int32_t stepHz, int32_t flags) {
    Updating = true;
    // Forgotten, as the box now shows a value from outside; the same text typed later counts as
    // new.
    StepSent.clear();
    MarkBox(StepInput->lineEdit(), {});
    StepInput->setEditText(QString::fromStdString(FreqToText(stepHz)));
    const int modulation = flags & ModulationMask;
    // A modulation the list lacks leaves the box without a selection.
    ModeInput->setCurrentIndex(modulation < ModeInput->count() ? modulation : -1);
    // Step and modulation cannot be changed here while auto mode is on.
    StepInput->setEnabled((flags & FlagAuto) == 0);
    ModeInput->setEnabled(StepInput->isEnabled());
    CheckAttn->setChecked(flags & FlagAttn);
    CheckAuto->setChecked(flags & FlagAuto);
    CheckMute->setChecked(flags & FlagMute);
    CheckSquelch->setChecked(flags & FlagSquelch);
    Updating = false;
}

void ControlSet::SetSwitchesAvailable(bool available) {
    QCheckBox* const boxes[] = {CheckAttn, CheckAuto, CheckMute, CheckSquelch};
    for (int i = 0; i < 4; ++i) {
        // The hint is saved before it is first replaced. Without the check, a second call would
        // save the text about the missing switch as the original.
        if (SwitchHints[i].isEmpty()) SwitchHints[i] = boxes[i]->toolTip();
        boxes[i]->setEnabled(available);
        boxes[i]->setToolTip(available ? SwitchHints[i] : tr("This receiver has no such switch"));
    }
}

// Only the addresses are kept, so both variables must live as long as they are held.
void ControlSet::HoldFor(Origin owner, int32_t& stepHz, int32_t& flags) {
    Owner = owner;
    HeldStep = &stepHz;
    HeldFlags = &flags;
}

// Needs HoldFor to have been called. The arguments are copies, so callers can pass a held value
// back unchanged.
void ControlSet::ChangeHeld(int32_t stepHz, int32_t flags) {
    *HeldStep = stepHz;
    *HeldFlags = flags;
    ShowSet(stepHz, flags);
}

void ControlSet::ModeInputChange() {
    if (Updating || Host.Ignoring()) return;
    // No selection is taken as the first modulation. Signals are blocked, or setting the index
    // would call this handler again from within itself.
    if (ModeInput->currentIndex() < 0) {
        QSignalBlocker quiet(ModeInput);
        ModeInput->setCurrentIndex(0);
    }
    const int modulation = ModeInput->currentIndex();
    if (Held()) {
        // Replaces the modulation bits and leaves the switches as they are.
        ChangeHeld(*HeldStep, (*HeldFlags & ~ModulationMask) | modulation);
        return;
    }
    Host.Engine().Post(Host.CurrentOrigin(),
                       [modulation](AR8000& r) { r.SetModulation(modulation); });
}

void ControlSet::StepInputChange() {
    if (Updating || Host.Ignoring()) return;
    const FreqReading read = ReadStepBox(StepInput->currentText());
    // Marks a text that cannot be read, and clears an earlier mark when it can.
    MarkBox(StepInput->lineEdit(), read.Problem);
    if (!read.Read()) {
        Host.ShowProblem(tr("Step: %1").arg(read.Problem));
        return;
    }
    // What was read, as the receiver's own step is shown: a bare "12500" is 12.5 kHz.
    const int32_t step = read.Hz;
    // Set before the box is rewritten, so that StepInputEdited finds its own text there and sends
    // nothing more.
    StepSent = QString::fromStdString(FreqToText(step));
    if (StepInput->currentText() != StepSent) StepInput->setEditText(StepSent);
    if (Held()) {
        // Refused as the receiver would refuse it, but said on the status bar, not in a box.
        const ReceiverLimits& limits = Host.Engine().Limits();
        if (step < limits.MinStepHz || step > limits.MaxStepHz) {
            Host.ShowProblem(tr("\"%1\" is not a step this receiver takes: choose one from %2 "
                                "to %3.")
                                 .arg(StepSent,
                                      QString::fromStdString(FreqToText(limits.MinStepHz)),
                                      QString::fromStdString(FreqToText(limits.MaxStepHz))));
            // Puts the held step back in the box; the held values have not been touched.
            ShowSet(*HeldStep, *HeldFlags);
            return;
        }
        ChangeHeld(step, *HeldFlags);
        emit StepApplied();
        return;
    }
    // StepApplied waits for the request to finish here; for held values it is sent at once.
    Host.Engine().Post(
        Host.CurrentOrigin(), [step](AR8000& r) { r.SetStep(step); },
        [this] { emit StepApplied(); });
}

void ControlSet::StepInputEdited() {
    if (Updating || Host.Ignoring()) return;
    const QString typed = StepInput->currentText();
    // The text was dealt with already, whether it was applied or could not be read.
    if (typed == StepSent) return;
    const FreqReading read = ReadStepBox(typed);
    const int32_t now = Held() ? *HeldStep : Host.Engine().State().StepHz;
    // Compared as a value too, so that writing the present step another way sends nothing: "12500"
    // while the step is 12.5 kHz.
    if (read.Read() && read.Hz == now) return;
    StepSent = typed; // a text that cannot be read is said once, not again as the focus leaves
    StepInputChange();
}

// Toggled on the flags the receiver has when the request runs, so quick clicks add up.
void ControlSet::ToggleFlags(int32_t toggle, int32_t clear) {
    // Bits in clear go off first, then those in toggle flip. Flags 0101 with clear 0100 and toggle
    // 0001 give 0000, and a second click gives 0001. A bit in both ends up set.
    if (Updating || Host.Ignoring()) return;
    if (Held()) {
        ChangeHeld(*HeldStep, (*HeldFlags & ~clear) ^ toggle);
        return;
    }
    Host.Engine().Post(Host.CurrentOrigin(), [toggle, clear](AR8000& r) {
        r.SetFlags((r.GetFlags() & ~clear) ^ toggle);
    });
}
