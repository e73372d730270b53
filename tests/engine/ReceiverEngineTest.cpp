// The receiver engine alone: requests run in the order asked and before the next turn of a
// sweep or scan, samples say where the receiver was, errors reach the GUI side only when it
// delivers, and shut-down drops what has not begun, runs the last request and signs off, also
// on a line that never answers.
#include "CaseName.h"
#include "EngineFixture.h"
#include "FakeLink.h"
#include "MemoryTransfer.h"
#include "PtyPeer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Each step of a burst, in the order the user made them.
enum class Act { Tune1, Tune2, Tune3, StartSweep, Turn, Stop };

struct Burst {
    const char* Name;
    std::vector<Act> Acts;
    std::vector<std::string> Expected;
};

constexpr int32_t Hz1 = 145000000, Hz2 = 145500000, Hz3 = 146000000;

class EngineBurstTest : public EngineTest, public ::testing::WithParamInterface<Burst> {};

TEST_P(EngineBurstTest, RequestsAndTurnsKeepTheirOrder) {
    Engine.Post(Origin::Tune, [](AR8000& r) { r.SetStep(12500); });
    Settle();
    Sent();
    for (Act a : GetParam().Acts) {
        switch (a) {
        case Act::Tune1:
            Tune(Hz1);
            break;
        case Act::Tune2:
            Tune(Hz2);
            break;
        case Act::Tune3:
            Tune(Hz3);
            break;
        case Act::StartSweep:
            Engine.StartSweep({144000000, 148000000, true, 145000000, {}, {}});
            break;
        case Act::Turn:
            Engine.StepNow();
            break;
        case Act::Stop:
            Engine.Stop();
            break;
        }
    }
    Settle();
    EXPECT_EQ(Sent(), GetParam().Expected);
}

// "\x1E" is the step up of a sweep turn, sent from where the sweep left the receiver; a
// receiver tuned elsewhere meanwhile is tuned back onto the sweep's next step.
INSTANTIATE_TEST_SUITE_P(
    Interleavings, EngineBurstTest,
    ::testing::Values(Burst{"Tunes",
                            {Act::Tune1, Act::Tune2, Act::Tune3},
                            {"RF0145000000", "RF0145500000", "RF0146000000"}},
                      Burst{
                          "TurnsBetweenTunes",
                          {Act::StartSweep, Act::Tune1, Act::Turn, Act::Tune2, Act::Turn, Act::Turn,
                           Act::Tune3},
                          {"RF0145000000", "\x1E", "RF0145500000", "RF0145025000", "\x1E",
                           "RF0146000000"}},
                      Burst{"NoTurnAfterStop",
                            {Act::StartSweep, Act::Turn, Act::Stop, Act::Turn, Act::Tune2},
                            {"RF0145012500", "RF0145500000"}},
                      Burst{"TurnWithoutActivity", {Act::Turn, Act::Tune1}, {"RF0145000000"}}),
    NamedBy<&Burst::Name>{});

// A paced sweep never runs a turn while a request waits: every request of a burst asked
// while the sweep runs reaches the receiver before the next step.
TEST_F(EngineTest, ABurstOfRequestsGoesBeforeTheNextTurn) {
    Engine.Post(Origin::Tune, [](AR8000& r) { r.SetStep(12500); });
    Engine.SetManualSteps(false);
    Engine.SetStepInterval(std::chrono::milliseconds(1));
    Engine.StartSweep({144000000, 148000000, true, 145000000, {}, {}});
    std::atomic<bool> release{false};
    // The engine is held inside a request while the burst is queued behind it.
    Engine.Post(Origin::None, [&](AR8000&) {
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    Tune(Hz1);
    Tune(Hz2);
    Tune(Hz3);
    release = true;
    Engine.Stop();
    Settle();
    std::vector<std::string> tunes;
    for (const std::string& c : Sent())
        if (c.rfind("RF", 0) == 0 || !tunes.empty()) tunes.push_back(c);
    ASSERT_GE(tunes.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(tunes.begin(), tunes.begin() + 3),
              (std::vector<std::string>{"RF0145000000", "RF0145500000", "RF0146000000"}));
}

// Each sample is where the receiver was when its level was read, with its activity's number,
// and the state after a request is tagged with the request's origin.
TEST_F(EngineTest, SamplesAndStatesSayWhereTheReceiverWas) {
    std::vector<Sample> samples;
    std::vector<std::pair<Origin, int32_t>> states;
    Engine.SweepSample = [&](const Sample& s) { samples.push_back(s); };
    Engine.StateChanged = [&](Origin o, const ReceiverState& s) {
        states.emplace_back(o, s.FreqHz);
    };
    Engine.Post(Origin::Search, [](AR8000& r) {
        r.SetStep(12500);
        r.SetFrequency(145000000);
    });
    const uint64_t first = Engine.StartSweep({144987500, 145025000, true, 145000000, {}, {}});
    Engine.StepNow();
    Engine.StepNow();
    Engine.StepNow(); // beyond the top: the next turn goes back to the bottom
    Engine.StepNow();
    // Down from inside the range: the step below the plan's frequency on the grid, wherever
    // the receiver was left.
    const uint64_t second = Engine.StartSweep({144987500, 145025000, false, 145000000, {}, {}});
    Engine.StepNow();
    Settle();
    ASSERT_EQ(states, (std::vector<std::pair<Origin, int32_t>>{{Origin::Search, 145000000}}));
    std::vector<std::pair<uint64_t, int32_t>> got;
    for (const Sample& s : samples)
        got.emplace_back(s.Activity, s.State.FreqHz);
    EXPECT_EQ(got, (std::vector<std::pair<uint64_t, int32_t>>{{first, 145012500},
                                                              {first, 145025000},
                                                              {first, 145037500},
                                                              {first, 144987500},
                                                              {second, 144987500}}));
    EXPECT_NE(first, second);
}

TEST_F(EngineTest, AScanTakesTheChannelsInTurnWithTheirOwnStepWhenOffTheGrid) {
    struct Turn {
        int32_t Channel, FreqHz, StepHz;
        bool operator==(const Turn&) const = default;
    };
    std::vector<Turn> got;
    Engine.ScanSample = [&](const Sample& s) {
        got.push_back({s.Channel, s.State.FreqHz, s.State.StepHz});
    };
    Engine.Post(Origin::Tune, [](AR8000& r) { r.SetStep(12500); });
    ScanPlan plan;
    plan.Channels = {{145000000, 12500, 1}, {531000, 9000, 2}, {118100000, 25000, 2}};
    Engine.StartScan(plan);
    for (int i = 0; i < 4; ++i)
        Engine.StepNow();
    Settle();
    // The first turn takes the channel after Position 0; 145 MHz is on the 25 kHz grid the
    // airband channel left, so that step stays.
    EXPECT_EQ(
        got,
        (std::vector<Turn>{
            {1, 531000, 9000}, {2, 118100000, 25000}, {0, 145000000, 25000}, {1, 531000, 9000}}));
}

// Channels that share step and modulation cost a tuning and a level reading each; the whole
// status is read when the scan starts and once a pass.
TEST_F(EngineTest, AScanSendsOnlyWhatDiffersFromTheReceiver) {
    Engine.Post(Origin::Tune, [](AR8000& r) {
        r.SetStep(12500);
        r.SetFrequency(145000000);
    });
    Settle();
    Log.Commands.clear();
    ScanPlan plan;
    plan.Channels = {{145000000, 12500, 1}, {145012500, 12500, 1}, {145025000, 12500, 1}};
    Engine.StartScan(plan);
    for (int i = 0; i < 4; ++i)
        Engine.StepNow();
    Settle();
    EXPECT_EQ(Log.Commands,
              (std::vector<std::string>{"RX", "MC", "RF0145012500", "LM", "RF0145025000", "LM",
                                        "RX", "MC", "RF0145000000", "LM", "RF0145012500", "LM"}));
}

// An error is a value: nothing reaches the GUI side until it delivers, so no box can open
// inside an exchange.
TEST_F(EngineTest, ErrorsWaitForTheGuiToDeliverThem) {
    std::vector<std::string> errors;
    Engine.ErrorReported = [&](const std::string& text) { errors.push_back(text); };
    Engine.Post(Origin::Tune, [](AR8000& r) { r.SetFrequency(2100000000); });
    ASSERT_TRUE(Engine.WaitIdle());
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(Engine.HasResults());
    Engine.Deliver();
    EXPECT_EQ(errors, std::vector<std::string>{"Bad frequency supplied."});
}

TEST_F(EngineTest, AskHandsTheValueToTheGuiSide) {
    int level = -2;
    std::unique_ptr<FreqEntry> bank;
    Engine.Ask<int>(
        Origin::None, [](AR8000& r) { return r.GetLevel(); }, [&](int l) { level = l; });
    Engine.Ask<std::unique_ptr<FreqEntry>>(
        Origin::Memory, [](AR8000& r) { return DownloadScanBank(r, 'A'); },
        [&](std::unique_ptr<FreqEntry> b) { bank = std::move(b); });
    Settle();
    EXPECT_GE(level, 0);
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->GetName(), "AR8000 Scan Bank #A");
}

// A receiver whose level follows a retune only after a while: the settle time makes the
// sweep read each level at the frequency it is shown at, and none reads the one before.
TEST(EngineSettleTest, TheSettleTimeWaitsForTheLevelToFollowTheRetune) {
    constexpr int32_t StationHz = 145012500;
    constexpr int SimSettleMs = 500;
    struct Case {
        int SettleMs;
        bool Heard; // the carrier's level read at its own frequency
    } cases[] = {{SimSettleMs + 100, true}, {0, false}};
    for (const Case& c : cases) {
        SteadyClock clock;
        ReceiverEngine engine;
        ASSERT_TRUE(engine.Open([&](ErrorBoxFn) -> std::unique_ptr<AR8000> {
            auto sim = std::make_unique<SimAR8000>("\r\n", clock);
            SimStation s;
            s.FreqHz = StationHz;
            s.Modulation = 1;
            s.PeakLevel = 60;
            s.WidthHz = 3000;
            sim->Model().Stations() = {s};
            sim->Model().SetSettleMs(SimSettleMs);
            return sim;
        }));
        std::vector<Sample> samples;
        engine.SweepSample = [&](const Sample& s) { samples.push_back(s); };
        engine.SetManualSteps(true);
        engine.SetSettleTime(std::chrono::milliseconds(c.SettleMs));
        engine.Post(Origin::Search, [](AR8000& r) {
            r.SetStep(12500);
            r.SetFrequency(145000000);
        });
        engine.StartSweep({144987500, 145100000, true, 145000000, {}, {}});
        engine.StepNow();
        ASSERT_TRUE(engine.WaitIdle());
        engine.Deliver();
        ASSERT_EQ(samples.size(), 1u) << c.SettleMs;
        EXPECT_EQ(samples[0].State.FreqHz, StationHz);
        EXPECT_EQ(samples[0].Level >= 40, c.Heard)
            << "settle " << c.SettleMs << " ms, level " << samples[0].Level;
    }
}

// Shut-down while requests wait: the one under way finishes, the rest are dropped, the last
// request runs, then the receiver signs off.
TEST_F(EngineTest, ShutdownDropsWhatHasNotBegunAndSignsOffLast) {
    std::atomic<int> ran{0};
    Engine.Post(Origin::None, [&](AR8000&) {
        ++ran;
        // Under way until the shut-down has begun.
        while (!Engine.Stopping())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    while (ran == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (int i = 0; i < 20; ++i)
        Engine.Post(Origin::None, [&](AR8000& r) {
            ++ran;
            r.Command("MAA", nullptr, 0);
        });
    Engine.Shutdown([](AR8000& r) { r.SetFrequency(118100000); });
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(Engine.IsOpen());
    // The sign-off ("EX") goes out from the receiver's destructor, past what the in-process
    // simulator can see; the serial line below shows it.
    EXPECT_EQ(Sent(), std::vector<std::string>{"RF0118100000"});
    Engine.Post(Origin::None, [&](AR8000&) { ++ran; }); // after shut-down: refused
    EXPECT_EQ(ran, 1);
}

// What network clients read: the level stays in the reading only while the receiver stays
// where it was read, so that a frequency and a level never describe two channels.
TEST_F(EngineTest, TheReadingKeepsALevelOnlyWhereItWasRead) {
    int read = -2;
    Engine.ReadLevel(Origin::None, false, [&](int level) { read = level; });
    Settle();
    ASSERT_GE(read, 0);
    EXPECT_EQ(Engine.Reading().Level, read);
    EXPECT_EQ(Engine.Reading().State, Engine.State());
    Engine.Post(Origin::Tune, [](AR8000& r) { r.Refresh(); }); // stays where it is
    Settle();
    EXPECT_EQ(Engine.Reading().Level, read);
    Tune(118100000);
    Settle();
    EXPECT_EQ(Engine.Reading().State.FreqHz, 118100000);
    EXPECT_EQ(Engine.Reading().Level, -1); // not read there yet
    Engine.ReadLevel(Origin::None, true, [&](int level) { read = level; });
    Settle();
    EXPECT_EQ(Engine.Reading().Level, read);
    EXPECT_EQ(Engine.Reading().State.FreqHz, 118100000);
}

// StopLater returns while a request still holds the engine: every request whose answer can no
// longer come is answered cancelled at once, none of them done; the thread ends on its own
// once the held request lets go, and Ended says so.
TEST_F(EngineTest, StopLaterReturnsAtOnceAndCancelsWhatItLeavesUnanswered) {
    std::mutex gate;
    std::unique_lock<std::mutex> held(gate);
    std::atomic<bool> holding{false};
    int done = 0, cancelled = 0;
    Engine.Post(
        Origin::None,
        [&](AR8000&) {
            holding = true;
            std::lock_guard<std::mutex> wait(gate); // until the test lets go
        },
        [&] { ++done; }, [&] { ++cancelled; });
    while (!holding)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (int i = 0; i < 3; ++i)
        Engine.Post(
            Origin::Tune, [](AR8000& r) { r.SetFrequency(145000000); }, [&] { ++done; },
            [&] { ++cancelled; });
    Engine.Post(Origin::None, {}, [&] { ++done; }); // without a cancel: nothing to answer
    bool ended = false;
    Engine.Ended = [&] { ended = true; };
    Engine.StopLater([](AR8000& r) { r.SetFrequency(118100000); });
    EXPECT_EQ(cancelled, 4);
    EXPECT_FALSE(Engine.HasEnded()); // the held request is still under way
    Engine.Post(
        Origin::None, {}, [&] { ++done; }, [&] { ++cancelled; });
    EXPECT_EQ(cancelled, 5); // refused at once
    held.unlock();
    ASSERT_TRUE(Engine.WaitEnded(std::chrono::seconds(30)));
    Engine.Deliver();
    EXPECT_TRUE(ended);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(cancelled, 5);
    EXPECT_EQ(Sent(), std::vector<std::string>{"RF0118100000"}); // only the last request
}

// On a serial line that never answers, a bank download in progress at shut-down ends within
// its own time-outs, and the remaining downloads never start.
TEST(EngineDeadLineTest, ShutdownDuringDownloadsOnASilentLineEnds) {
    PtyPeer silent([](const std::string&) { return std::string(); });
    ASSERT_FALSE(silent.DevicePath().empty());
    ReceiverEngine engine;
    const std::string path = silent.DevicePath();
    EXPECT_FALSE(engine.Open([&](ErrorBoxFn report) -> std::unique_ptr<AR8000> {
        return std::make_unique<Win8000>(path.c_str(), 9600, "\r\n", std::move(report));
    }));
    std::atomic<int> downloads{0};
    engine.Post(Origin::Memory, [&](AR8000& r) {
        ++downloads;
        while (!engine.Stopping())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        DownloadScanBank(r, 'A');
    });
    while (downloads == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (char letter = 'B'; letter <= 'J'; ++letter)
        engine.Post(Origin::Memory, [&, letter](AR8000& r) {
            ++downloads;
            DownloadScanBank(r, letter);
        });
    engine.Shutdown([](AR8000& r) { r.SetFrequency(118100000); });
    EXPECT_EQ(downloads, 1);
    // The peer reads the line on a thread of its own: the sign-off reaches it a moment later.
    std::vector<std::string> seen = silent.Commands();
    for (int i = 0; i < 500 && (seen.empty() || seen.back() != "EX"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        seen = silent.Commands();
    }
    ASSERT_FALSE(seen.empty());
    // The last request's tuning (on whatever step the silent receiver was left with).
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const std::string& c) {
        return c.rfind("RF", 0) == 0;
    })) << ::testing::PrintToString(seen);
    EXPECT_EQ(seen.back(), "EX");
    for (const std::string& c : seen)
        EXPECT_NE(c, "MAB") << "a download that had not begun went out";
}

// A receiver that misses the first answer's time-out (just woken, or a loaded machine) is
// asked again before the connection counts as unanswered.
TEST(EngineDeadLineTest, OpeningAsksAgainBeforeTheReceiverCountsAsSilent) {
    struct Case {
        const char* What;
        int Missed; // status requests left unanswered first
        bool Answered;
    } cases[] = {{"answers at once", 0, true},
                 {"misses one answer", 1, true},
                 {"misses two", 2, true},
                 {"silent", 1000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        std::atomic<int> asked{0};
        PtyPeer peer([&](const std::string& command) {
            if (command != "RX" || ++asked <= c.Missed) return std::string();
            return std::string("VF RF0145500000 ST012500 AU0 MD1 AT0\r\n");
        });
        ReceiverEngine engine;
        const std::string path = peer.DevicePath();
        const bool answered = engine.Open([&](ErrorBoxFn report) -> std::unique_ptr<AR8000> {
            return std::make_unique<Win8000>(path.c_str(), 9600, "\r\n", std::move(report));
        });
        EXPECT_EQ(answered, c.Answered);
        if (c.Answered) {
            EXPECT_EQ(engine.State().FreqHz, 145500000);
        } else {
            // It reads on a thread of its own: the last tries reach it a moment later.
            for (int i = 0; i < 3000 && asked < 3; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            EXPECT_GE(asked, 3);
        }
        engine.Shutdown({});
    }
}

// A line that spoils answers (a byte lost in each) gets more status reads at opening; they
// stop at the first whole answer, and a line that never gives one is given up after a bound.
TEST(EngineOpenTest, DamagedAnswersAreReadAgainBeforeTheReceiverCountsAsNotAnswering) {
    const std::string damaged = "DD RF014550000 ST012500 AU0 MD1 AT0\r\n";
    const struct {
        const char* Name;
        int Damaged;
        bool Answered;
    } cases[] = {{"five spoiled, then a whole one", 5, true}, {"never a whole one", 100, false}};
    for (const auto& c : cases) {
        ReceiverEngine engine;
        FakeLink* link = nullptr;
        const bool answered = engine.Open([&](ErrorBoxFn) -> std::unique_ptr<AR8000> {
            auto r = std::make_unique<FakeLink>();
            r->Replies.assign(size_t(c.Damaged), damaged);
            r->Replies.push_back("DD RF0145500000 ST012500 AU0 MD1 AT0\r\n");
            r->Replies.push_back("MC0\r\n");
            link = r.get();
            return r;
        });
        EXPECT_EQ(answered, c.Answered) << c.Name;
        const long reads = std::count(link->Commands.begin(), link->Commands.end(), "RX");
        if (c.Answered) {
            EXPECT_EQ(reads, c.Damaged + 1) << c.Name;
            EXPECT_EQ(engine.State().FreqHz, 145500000) << c.Name;
        } else {
            EXPECT_GT(reads, 1) << c.Name;
            EXPECT_LT(reads, 50) << c.Name;
        }
        engine.Shutdown();
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // the engine's notifier needs an event dispatcher
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
