#include "Connection.h"

#include <QTimer>

#include <algorithm>
#include <utility>

Connection::Connection(QObject* parent) : QObject(parent) {
    Current = MakeEngine();
}

void Connection::SetWiring(std::function<void(ReceiverEngine&)> wire) {
    Wire = std::move(wire);
    if (Wire) Wire(*Current);
}

// The window has gone by now: what is left is the old engines' last exchanges. An engine
// whose line holds it beyond EndWithin is left to end with the process.
Connection::~Connection() {
    Current->StopLater();
    Old.push_back(std::move(Current));
    const auto until = std::chrono::steady_clock::now() + EndWithin;
    for (auto& engine : Old) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (engine->WaitEnded(std::max(left, std::chrono::milliseconds(0)))) continue;
        engine->Abandon();
        engine.release();
    }
}

std::unique_ptr<ReceiverEngine> Connection::MakeEngine() {
    auto engine = std::make_unique<ReceiverEngine>();
    if (Wire) Wire(*engine);
    engine->LinkLost = [this](const std::string& device) {
        Enter(State::Reconnecting);
        emit LinkLost(QString::fromStdString(device));
    };
    engine->LinkBack = [this] {
        Enter(State::Connected);
        emit LinkBack();
    };
    return engine;
}

void Connection::Enter(State state) {
    if (state == StateNow) return;
    StateNow = state;
    emit StateChanged(state);
}

void Connection::Connect(ReceiverEngine::Factory factory) {
    if (StateNow == State::Closing) return;
    if (StateNow != State::Disconnected) Disconnect();
    // Current is one never opened now, which may already hold settings (speed, settle time).
    const uint64_t opening = ++Opening;
    Enter(State::Connecting);
    Current->OpenLater(std::move(factory), [this, opening](bool answered) {
        // Not from inside the engine's own delivery: a failed one is retired.
        QTimer::singleShot(0, this, [this, opening, answered] {
            if (opening != Opening || StateNow != State::Connecting) return;
            OpenedLimits = Current->Limits();
            FirstState = Current->State();
            if (answered) {
                LastProblem.clear();
                Enter(State::Connected);
            } else {
                LastProblem = Current->OpenProblem();
                Retire({});
                Enter(State::Disconnected);
            }
            emit Opened(answered);
        });
    });
}

void Connection::Disconnect(ReceiverEngine::Work last) {
    if (StateNow == State::Closing) return;
    ++Opening;
    // The state first: what a cancelled request's page does next sees no connection.
    Enter(State::Disconnected);
    Retire(std::move(last));
}

void Connection::Close(ReceiverEngine::Work last) {
    if (StateNow == State::Closing) return;
    ++Opening;
    Enter(State::Closing);
    Retire(std::move(last));
}

void Connection::Retire(ReceiverEngine::Work last) {
    std::unique_ptr<ReceiverEngine> old = std::exchange(Current, MakeEngine());
    if (old->HasEnded()) { // never started: nothing to wait for
        old->StopLater(std::move(last));
        return;
    }
    ReceiverEngine* engine = old.get();
    // Its end is told from inside its own delivery: it is joined and destroyed after that.
    engine->Ended = [this, engine] {
        QTimer::singleShot(0, this, [this, engine] {
            auto at = std::find_if(Old.begin(), Old.end(),
                                   [engine](const auto& e) { return e.get() == engine; });
            if (at == Old.end()) return;
            (*at)->WaitEnded(EndWithin);
            Old.erase(at);
            emit EngineEnded();
        });
    };
    Old.push_back(std::move(old));
    engine->StopLater(std::move(last));
}

int Connection::Ending() const {
    return int(std::count_if(Old.begin(), Old.end(), [](const auto& e) { return !e->HasEnded(); }));
}
