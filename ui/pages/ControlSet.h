// A modulation box, a step box and the four switches, as the Tune and Search pages each
// have one: shows its page's settings, and sends each change the user makes to the receiver
// while that page drives it; otherwise the change stays in the page's settings.
#pragma once

#include "PageHost.h"

#include <QObject>
#include <QString>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QWidget;

// The modulation names, indexed by the flags' modulation field.
extern const char* const ModulationName[6];
// The items of every step box of the window.
extern const char* const StepItemText[17];
// The modulation name of a flags word ("" for none of the six).
const char* ModulationOf(int32_t flags);

// Puts settings on the receiver: flags, then step, then frequency, so the frequency is
// rounded to its own step.
void ApplySettings(AR8000& receiver, int32_t freqHz, int32_t stepHz, int32_t flags);
// The same for a frequency the user chose (the Tune settings: typed, stored, or where the
// receiver was): it goes in to the receiver's resolution, not onto the step's grid.
void ApplyExactSettings(AR8000& receiver, int32_t freqHz, int32_t stepHz, int32_t flags);

class ControlSet : public QObject {
    Q_OBJECT
public:
    ControlSet(PageHost& host, QWidget* parent, const char* modeHint, const char* stepHint);

    QComboBox* ModeInput = nullptr;
    QComboBox* StepInput = nullptr;
    QCheckBox* CheckAttn = nullptr;
    QCheckBox* CheckAuto = nullptr;
    QCheckBox* CheckMute = nullptr;
    QCheckBox* CheckSquelch = nullptr;

    // Shows the modulation, step and switches of a state; sends nothing.
    void ShowSet(int32_t stepHz, int32_t flags);
    // The switches greyed, with a hint, for a receiver that has none.
    void SetSwitchesAvailable(bool available);
    // The settings of the page that owns the set (owner's origin): what a change made while
    // another page drives the receiver goes into.
    void HoldFor(Origin owner, int32_t& stepHz, int32_t& flags);

    void ModeInputChange();
    // The step box's text (a bare number is hertz) goes to the receiver, and the box shows
    // it as read; a text that cannot be read is marked and said instead.
    void StepInputChange();
    // A typed step applies on Enter or when the box loses the focus, and only when it differs.
    void StepInputEdited();
    void CheckAttnClick() { ToggleFlags(FlagAttn, 0); }
    void CheckAutoClick() { ToggleFlags(FlagAuto, 0); }
    void CheckMuteClick() { ToggleFlags(FlagMute, FlagSquelch); }
    void CheckSquelchClick() { ToggleFlags(FlagSquelch, FlagMute); }

signals:
    // A step the user chose has been applied (the search range follows it).
    void StepApplied();

private:
    void ToggleFlags(int32_t toggle, int32_t clear);
    // Another page drives the receiver: changes go to the owner's settings.
    bool Held() const {
        const Origin now = Host.CurrentOrigin();
        return HeldStep && now != Origin::None && now != Owner;
    }
    // A change to the owner's settings, shown at once.
    void ChangeHeld(int32_t stepHz, int32_t flags);

    PageHost& Host;
    Origin Owner = Origin::None;
    int32_t* HeldStep = nullptr;
    int32_t* HeldFlags = nullptr;
    QString SwitchHints[4]; // the switches' own hints, while they are available
    bool Updating = false;  // ShowSet is writing the controls
    // The step last sent (as the box shows it), or the typed text last refused, until a
    // state is shown: one Enter in the box can finish the editing twice, and the second must
    // not send (and be refused) again.
    QString StepSent;
};
