// The connection to the receiver: the one owner of the receiver engine and its life cycle.
// Connect makes an engine that opens the port and reads the receiver on its own thread;
// Disconnect and Close tell it to stop and return at once, and the old engine ends on its
// own (the Tune settings given back, "EX", its thread joined) while the window goes on. Only
// the destructor waits for the engines still ending, and only for a bounded time.
#pragma once

#include "ReceiverEngine.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Connection : public QObject {
    Q_OBJECT
public:
    enum class State {
        Disconnected, // no engine runs for the window
        Connecting,   // the engine opens the port and reads the receiver
        Connected,
        Reconnecting, // the line went away; the engine reopens it about once a second
        Closing,      // the program ends: nothing connects any more
    };
    // How long the destructor waits for the engines still ending: their last exchanges on a
    // dead line time out well within it.
    static constexpr std::chrono::milliseconds EndWithin{5000};

    explicit Connection(QObject* parent = nullptr);
    ~Connection() override;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Every function below: GUI thread only.
    // The engine requests go to. Without a connection it is one that was never opened, and
    // answers every request cancelled.
    ReceiverEngine& Engine() { return *Current; }
    const ReceiverEngine& Engine() const { return *Current; }
    State Now() const { return StateNow; }
    // Connected, or reconnecting a line that went away.
    bool HasReceiver() const {
        return StateNow == State::Connected || StateNow == State::Reconnecting;
    }
    // Why the last Connect's receiver did not answer.
    const std::string& Problem() const { return LastProblem; }
    // What the last receiver opened can do, and its state when it was read (answered or not).
    const ReceiverLimits& Limits() const { return OpenedLimits; }
    const ReceiverState& OpenedState() const { return FirstState; }
    // Runs on the engine there is and on each new one before it starts: the window's
    // callbacks (its state, samples, errors). LinkLost and LinkBack are the connection's own.
    void SetWiring(std::function<void(ReceiverEngine&)> wire);

    // Starts a new engine on factory and returns at once, Connecting; Opened follows. A
    // connection there is goes first, as by Disconnect. Nothing happens once Closing.
    void Connect(ReceiverEngine::Factory factory);
    // The engine is told to stop (last runs on its thread before "EX"); what it has not
    // answered is cancelled. Disconnected.
    void Disconnect(ReceiverEngine::Work last = {});
    // As Disconnect, for good: Closing.
    void Close(ReceiverEngine::Work last = {});
    // Engines told to stop that have not ended yet (tests).
    int Ending() const;

signals:
    void StateChanged(Connection::State now);
    // The receiver was read: answered, Connected; or not (see Problem), Disconnected.
    void Opened(bool answered);
    void LinkLost(const QString& device);
    void LinkBack();
    // An engine told to stop has ended and was joined.
    void EngineEnded();

private:
    void Enter(State state);
    // The current engine is told to stop and waits among the ending ones; a fresh, unopened
    // one takes its place.
    void Retire(ReceiverEngine::Work last);
    std::unique_ptr<ReceiverEngine> MakeEngine();

    std::unique_ptr<ReceiverEngine> Current;
    std::vector<std::unique_ptr<ReceiverEngine>> Old; // told to stop, not yet joined
    std::function<void(ReceiverEngine&)> Wire;
    State StateNow = State::Disconnected;
    std::string LastProblem;
    ReceiverLimits OpenedLimits;
    ReceiverState FirstState;
    uint64_t Opening = 0; // which Connect the outcome of an opening belongs to
};
