// What drives the receiver: the Tune, Search and Scan pages each hold settings of their own
// and give them to the receiver when they take it. The window holds one of them as the
// client the receiver works for now, and routes the engine's states, samples and display
// ticks through this interface only.
#pragma once

#include "ReceiverEngine.h"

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
