// The connection's states: what each event (connect, the receiver's answer or silence, the
// line lost, the device back, disconnect, close) leads to, on the in-process simulator with a
// line that can be unplugged, on a real event loop.
#include "Connection.h"
#include "CaseName.h"
#include "SimLink.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using State = Connection::State;

// Whether the cable is in; the engine thread reads it, the test sets it.
struct Cable {
    std::atomic<bool> Unplugged{false};
};

class UnpluggableSim : public SimAR8000 {
public:
    UnpluggableSim(std::shared_ptr<Cable> cable, bool silent) : Line(std::move(cable)) {
        Model().SetSilent(silent);
    }
    bool IsLinkLost() const override { return Line->Unplugged; }
    bool Reconnect() override { return !Line->Unplugged; }

private:
    std::shared_ptr<Cable> Line;
};

// Runs the event loop until done holds; false after a generous bound.
bool WaitFor(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

enum class Event { Connect, ConnectSilent, ConnectNoWait, Unplug, PlugIn, Disconnect, Close };

struct StateCase {
    const char* What;
    std::vector<Event> Events;
    std::vector<State> Reached; // every state change, in order
};

class ConnectionTest : public ::testing::TestWithParam<StateCase> {
protected:
    void Do(Event e) {
        switch (e) {
        case Event::Connect:
        case Event::ConnectSilent:
        case Event::ConnectNoWait: {
            const bool silent = e == Event::ConnectSilent;
            Link.Connect([this, silent](ErrorBoxFn) -> std::unique_ptr<AR8000> {
                return std::make_unique<UnpluggableSim>(Line, silent);
            });
            if (e != Event::ConnectNoWait) {
                ASSERT_TRUE(WaitFor([&] { return Link.Now() != State::Connecting; }));
            }
            break;
        }
        case Event::Unplug:
            Line->Unplugged = true;
            Link.Engine().Post(Origin::None, {}); // the engine notices after an exchange
            ASSERT_TRUE(WaitFor([&] { return Link.Now() == State::Reconnecting; }));
            break;
        case Event::PlugIn:
            Line->Unplugged = false;
            ASSERT_TRUE(WaitFor([&] { return Link.Now() == State::Connected; }));
            break;
        case Event::Disconnect:
            Link.Disconnect();
            break;
        case Event::Close:
            Link.Close();
            break;
        }
    }

    std::shared_ptr<Cable> Line = std::make_shared<Cable>();
    Connection Link;
};

TEST_P(ConnectionTest, EachEventLeadsToItsState) {
    const StateCase& c = GetParam();
    std::vector<State> reached;
    QObject::connect(&Link, &Connection::StateChanged,
                     [&](Connection::State s) { reached.push_back(s); });
    EXPECT_EQ(Link.Now(), State::Disconnected);
    for (Event e : c.Events)
        Do(e);
    EXPECT_EQ(reached, c.Reached);
    // Whatever was left running ends on its own, and is joined without waiting.
    EXPECT_TRUE(WaitFor([&] { return Link.Ending() == 0; }));
}

using E = Event;
using S = State;
const StateCase StateCases[] = {
    {"connect", {E::Connect}, {S::Connecting, S::Connected}},
    {"a_silent_receiver", {E::ConnectSilent}, {S::Connecting, S::Disconnected}},
    {"line_lost", {E::Connect, E::Unplug}, {S::Connecting, S::Connected, S::Reconnecting}},
    {"device_back",
     {E::Connect, E::Unplug, E::PlugIn},
     {S::Connecting, S::Connected, S::Reconnecting, S::Connected}},
    {"disconnect", {E::Connect, E::Disconnect}, {S::Connecting, S::Connected, S::Disconnected}},
    {"disconnect_while_connecting",
     {E::ConnectNoWait, E::Disconnect},
     {S::Connecting, S::Disconnected}},
    {"disconnect_while_lost",
     {E::Connect, E::Unplug, E::Disconnect},
     {S::Connecting, S::Connected, S::Reconnecting, S::Disconnected}},
    {"connect_again",
     {E::Connect, E::Disconnect, E::Connect},
     {S::Connecting, S::Connected, S::Disconnected, S::Connecting, S::Connected}},
    {"connect_while_connected",
     {E::Connect, E::Connect},
     {S::Connecting, S::Connected, S::Disconnected, S::Connecting, S::Connected}},
    {"close", {E::Connect, E::Close}, {S::Connecting, S::Connected, S::Closing}},
    {"close_while_lost",
     {E::Connect, E::Unplug, E::Close},
     {S::Connecting, S::Connected, S::Reconnecting, S::Closing}},
    {"nothing_after_close",
     {E::Connect, E::Close, E::ConnectNoWait, E::Disconnect},
     {S::Connecting, S::Connected, S::Closing}},
};
INSTANTIATE_TEST_SUITE_P(Events, ConnectionTest, ::testing::ValuesIn(StateCases),
                         NamedBy<&StateCase::What>{});

// An engine that was never opened answers at once: a request posted without a connection is
// cancelled, not left waiting.
TEST(ConnectionRequests, WithoutAConnectionARequestIsCancelledAtOnce) {
    Connection link;
    bool done = false, cancelled = false;
    link.Engine().Post(
        Origin::Tune, {}, [&] { done = true; }, [&] { cancelled = true; });
    EXPECT_FALSE(done);
    EXPECT_TRUE(cancelled);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
