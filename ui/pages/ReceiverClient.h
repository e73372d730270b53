// What drives the receiver: the Tune, Search and Scan pages each hold settings of their own
// and give them to the receiver when the user starts something on them (showing a page is
// not starting). The window holds one of them as the client the receiver works for now, and
// routes the engine's states, samples and display ticks through this interface only.
#pragma once

#include "ReceiverEngine.h"

#include <QString>

#include <variant>

class IniFile;

// What runs between requests while a client holds the receiver: nothing, a sweep or a scan.
using ActivityPlan = std::variant<std::monostate, SweepPlan, ScanPlan>;

class ReceiverClient {
public:
    virtual ~ReceiverClient() = default;

    // Every function: GUI thread.
    // The origin its requests carry, so that only it takes the state they leave.
    virtual Origin Tag() const = 0;
    // It takes the receiver: its settings go to the receiver.
    virtual void Enter() = 0;
    // The user started something on another page: what ran, or was to run, for this one
    // stops; its settings stay for the next time it starts.
    virtual void Replaced() {}
    // Its page is shown (it may be current or not). Showing sends nothing, except that an
    // activity still switched on that the receiver does not run (the search the settings
    // file says ran at the last exit; what ran when the receiver was disconnected) starts.
    virtual void Shown() {}
    // What the receiver does for it while it is current, as the window tells the user
    // ("Searching 144–146 MHz"); empty: it sits where it was tuned.
    virtual QString Doing() const { return {}; }
    // What the engine should run for it now.
    virtual ActivityPlan PlanNow() const { return {}; }
    // The receiver's state after one of its requests.
    virtual void TakeState(const ReceiverState&) {}
    // One turn of its activity; the sample names where it was read.
    virtual void TakeSample(const Sample&) {}
    // The display period (whether it holds the receiver or not).
    virtual void Tick() {}
    // Its settings, once the receiver's limits are known; and at the exit.
    virtual void ReadSettings(const IniFile&, const ReceiverState&, const ReceiverLimits&) {}
    virtual void WriteSettings(IniFile&) const {}
};
