// Disconnect while a request waits for the receiver: the window returns at once, the old
// engine ends on its own, and what was waiting gets an answer. Shown by order, not by a
// clock: the engine is held inside the exchange until the test lets it go, and an event posted
// before the Disconnect is handled while the old engine still ends.
#include "RigctlClient.h"
#include "RigctldProcess.h" // FreePort
#include "WindowFixture.h"

#include "SearchPageProbe.h"

#include "AboutPage.h"
#include "IniFile.h"
#include "MemoryPage.h"
#include "SearchPage.h"

#include <gmock/gmock.h>

#include <QProgressBar>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

namespace {

using namespace std::chrono_literals;

// Holds the engine inside one exchange until the test lets it go.
class Gate {
public:
    enum class At { Nothing, Level, Step, Frequency };
    void Arm(At at) {
        std::lock_guard<std::mutex> hold(Lock);
        Armed = at;
        Reached = Open = false;
    }
    // Engine thread. Bounded: a window that waited for the engine here would see it end
    // before the test looks, and the test fails instead of hanging.
    void Pass(At here) {
        std::unique_lock<std::mutex> hold(Lock);
        if (Armed != here) return;
        Armed = At::Nothing;
        Reached = true;
        Wake.wait_for(hold, 20s, [&] { return Open; });
    }
    bool HasReached() {
        std::lock_guard<std::mutex> hold(Lock);
        return Reached;
    }
    void Release() {
        std::lock_guard<std::mutex> hold(Lock);
        Open = true;
        Wake.notify_all();
    }

private:
    std::mutex Lock;
    std::condition_variable Wake;
    At Armed = At::Nothing;
    bool Reached = false, Open = false;
};

class GatedSim : public BoxedSim {
public:
    GatedSim(const char* lineEnd, ErrorBoxFn box, Gate& gate)
        : BoxedSim(lineEnd, std::move(box)), Held(gate) {}
    int GetLevel() override {
        Held.Pass(Gate::At::Level);
        return BoxedSim::GetLevel();
    }
    bool SetStep(int hz) override {
        Held.Pass(Gate::At::Step);
        return BoxedSim::SetStep(hz);
    }
    bool SetFrequency(int hz) override {
        Held.Pass(Gate::At::Frequency);
        return BoxedSim::SetFrequency(hz);
    }
    bool SetExactFrequency(int hz) override {
        Held.Pass(Gate::At::Frequency);
        return BoxedSim::SetExactFrequency(hz);
    }

private:
    Gate& Held;
};

class DisconnectTest : public WindowTest {
public: // for the table's steps
    using WindowTest::ClickTab;
    using WindowTest::Log;
    using WindowTest::Settle;
    using WindowTest::Sim;

    MainWindow& OpenGated() {
        NetPort = FreePort();
        WriteFile("Tunerix.ini", "[Network]\nRigctl=1\nRigctlPort=" + std::to_string(NetPort) +
                                     "\n[Search]\nMinFreq=144000000\nMaxFreq=146000000\n");
        MakeSim = [this](const char* lineEnd, ErrorBoxFn box) {
            return std::make_unique<GatedSim>(lineEnd, std::move(box), Held);
        };
        MainWindow& w = Open();
        w.TickByHand();
        w.StepByHand();
        Settle();
        return w;
    }
    // The About page's button, while connected.
    void ClickDisconnect() {
        ASSERT_EQ(Control<QPushButton>(Window->AboutSheet, "Connect")->text(), "Disconnect");
        Control<QPushButton>(Window->AboutSheet, "Connect")->click();
    }
    // Display periods of the window's timer, each delivered.
    void Ticks(int periods) {
        for (int i = 0; i < periods * 5; ++i) {
            Window->SearchTimerTimer();
            Settle();
        }
    }

    Gate Held;
    int NetPort = 0;
    std::unique_ptr<RigctlRun> Client;
};

// What was asking the receiver when the user disconnected, and what shows that it was
// answered: after the next Connect the page (or the network client) goes on.
struct InFlight {
    const char* What;
    Gate::At Held;
    std::function<void(DisconnectTest&, MainWindow&)> Ask;
    std::function<void(DisconnectTest&, MainWindow&)> AfterConnect;
};

TEST_F(DisconnectTest, WhatWasInFlightIsAnsweredAndGoesOnAfterConnect) {
    const InFlight cases[] = {
        {"a level reading of the gauge", Gate::At::Level,
         [](DisconnectTest& t, MainWindow& w) {
             for (int i = 0; i < 10 && !t.Held.HasReached(); ++i)
                 w.SearchTimerTimer();
         },
         [](DisconnectTest& t, MainWindow& w) {
             t.Log.clear();
             t.Ticks(2);
             EXPECT_NE(std::find(t.Log.begin(), t.Log.end(), "LM"), t.Log.end())
                 << "the gauge reads no more";
             EXPECT_GT(Control<QProgressBar>(w.TuneSheet, "Signal strength")->value(), 0);
         }},
        {"a search's start", Gate::At::Step,
         [](DisconnectTest&, MainWindow& w) {
             w.SearchSheet->SearchRange(144000000, 146000000, 12500, 1, false);
         },
         [](DisconnectTest& t, MainWindow& w) {
             t.ClickTab(w.SearchSheet);
             EXPECT_EQ(Probe(w.SearchSheet).SearchStart()->text(), "Stop");
             const int32_t before = t.Sim->GetFrequency();
             w.Engine().StepNow();
             t.Settle();
             EXPECT_NE(t.Sim->GetFrequency(), before) << "the search does not run";
         }},
        {"a network client's tune", Gate::At::Frequency,
         [](DisconnectTest& t, MainWindow&) {
             t.Client = std::make_unique<RigctlRun>(
                 t.NetPort, std::vector<std::string>{"-vvvv", "F", "145000000"});
         },
         [](DisconnectTest& t, MainWindow&) {
             ASSERT_TRUE(WaitFor([&] { return t.Client->Finished(); }));
             // Told at once that the receiver is not there (its debug output names the
             // answer), not left to time out.
             EXPECT_THAT(t.Client->Result.out + t.Client->Result.err,
                         ::testing::HasSubstr("IO error"));
             EXPECT_THAT(t.Client->Result.out + t.Client->Result.err,
                         ::testing::Not(::testing::HasSubstr("timed out")));
         }},
    };
    for (const InFlight& c : cases) {
        SCOPED_TRACE(c.What);
        MainWindow& w = OpenGated();
        Held.Arm(c.Held);
        c.Ask(*this, w);
        ASSERT_TRUE(WaitFor([&] { return Held.HasReached(); })) << "never asked";

        int endingWhenHandled = -1;
        QTimer::singleShot(0, &w, [&] { endingWhenHandled = w.Link.Ending(); });
        ClickDisconnect();
        QCoreApplication::processEvents();
        EXPECT_EQ(endingWhenHandled, 1); // the old engine is still held, and did not hold us
        Held.Release();
        ASSERT_TRUE(WaitFor([&] { return w.Link.Ending() == 0; }));

        Control<QPushButton>(w.AboutSheet, "Connect")->click(); // Connect
        Settle();
        ASSERT_TRUE(w.IsConnected());
        c.AfterConnect(*this, w);
        Close();
        Client.reset();
    }
}

} // namespace
