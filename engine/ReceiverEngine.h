// The receiver engine: owns the receiver and runs every exchange with it on a thread of its
// own, in the order asked, so that the window never waits on the serial line. Requests go in
// a queue the engine thread takes them from; what comes back (the receiver's state after each
// request, samples of a sweep or a scan, error texts, the results of requests) waits in a
// queue of its own until the GUI thread delivers it. Only values cross between the threads.
#pragma once

#include "AR8000.h"
#include "Win8000.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class QSocketNotifier;

// Whose request an exchange served: only that page takes the receiver's state after it.
enum class Origin { None, Tune, Search, Scan, Memory };

struct ReceiverState {
    int32_t FreqHz = 0;
    int32_t StepHz = 0;
    int32_t Flags = 0;
    int32_t Error = 0;
    bool operator==(const ReceiverState&) const = default;
};

// What the receiver can do; fixed for the life of the receiver.
struct ReceiverLimits {
    int32_t MinFreqHz = 0;
    int32_t MaxFreqHz = 0;
    int32_t MinStepHz = 0;
    int32_t MaxStepHz = 0;
    int32_t MaxLevel = 0;
    bool HasMemory = true;   // the AR8000 page's banks and ranges
    bool HasSwitches = true; // attenuator, auto mode, mute, squelch
};

// Staying on a signal: while the level read is at least Level, and for ResumeAfter once it
// is below it again. Level -1: never.
struct HoldRule {
    int32_t Level = -1;
    std::chrono::milliseconds ResumeAfter{0};
};

// A stretch of frequencies the sweep steps over without reading them.
struct SkippedRange {
    int32_t LowHz = 0;
    int32_t HighHz = 0;
};

// The range search: one step at the receiver's own step each turn, back to the other edge
// once the previous step (FromHz) lies beyond one.
struct SweepPlan {
    int32_t MinHz = 0;
    int32_t MaxHz = 0;
    bool Up = true;
    int32_t FromHz = 0;
    std::vector<SkippedRange> Skipped; // sorted by LowHz
    HoldRule Hold;
};

struct ScanChannel {
    int32_t FreqHz = 0;
    int32_t StepHz = 0;
    int32_t Flags = 0;
    bool Skipped = false; // locked out: its turn sends nothing and reads nothing
};

// The scan of a channel list: one channel each turn, the one after Position first.
struct ScanPlan {
    std::vector<ScanChannel> Channels;
    bool Mute = false; // every channel is listened to muted
    int32_t Position = 0;
    HoldRule Hold;
};

// Where the next turn of a sweep tunes, given the receiver's step and its band (MinFreqHz and
// MaxFreqHz of band): the next step from FromHz past any skipped stretch, or the range's
// first frequency once FromHz lies beyond an edge or the step beyond the band; nothing when
// every frequency of the range is skipped.
std::optional<int32_t> NextSweepFreq(const SweepPlan& plan, int32_t stepHz,
                                     const ReceiverLimits& band);

// One turn of a sweep or a scan: where the receiver was when the level was read.
struct Sample {
    uint64_t Activity = 0; // the StartSweep or StartScan it belongs to
    ReceiverState State;
    int32_t Level = -1;   // -1: no reading
    int32_t Channel = -1; // scan: the index into the plan's channels
    bool Holding = false; // the activity stays here: the level is at the plan's hold level
    std::chrono::steady_clock::time_point When;
};

// What the receiver was last known to hold, and the level read there: both from one
// exchange, so that they never describe two channels.
struct ReceiverReading {
    ReceiverState State;
    int32_t Level = -1; // -1: not read at this frequency and modulation yet
};

class ReceiverEngine {
public:
    // Makes the receiver, on the engine thread; report is where its errors go.
    using Factory = std::function<std::unique_ptr<AR8000>(ErrorBoxFn report)>;
    using Work = std::function<void(AR8000&)>;

    // What the GUI thread is told; each runs there, from Deliver.
    std::function<void(Origin, const ReceiverState&)> StateChanged;
    std::function<void(const Sample&)> SweepSample;
    std::function<void(const Sample&)> ScanSample;
    std::function<void(const std::string& text)> ErrorReported;
    // The link's device went away, and the engine tries to reopen it about once a second;
    // then it answered again (activities go on by themselves).
    std::function<void(const std::string& device)> LinkLost;
    std::function<void()> LinkBack;

    ReceiverEngine();
    ~ReceiverEngine();
    ReceiverEngine(const ReceiverEngine&) = delete;
    ReceiverEngine& operator=(const ReceiverEngine&) = delete;

    // Starts the engine thread, makes the receiver there and reads its state; returns when
    // that is done, true when the receiver answered. Its errors wait for Deliver.
    bool Open(Factory factory);
    // The same without waiting: done runs on the GUI thread once the receiver was read. The
    // errors of the opening go to ErrorReported just before, and only when it answered: one
    // that did not is told once, by OpenProblem.
    void OpenLater(Factory factory, std::function<void(bool answered)> done);
    bool IsOpen() const { return Opened && !Closed; }
    // When Open's receiver did not answer: why, and what to do.
    const std::string& OpenProblem() const { return Problem; }
    const ReceiverLimits& Limits() const { return Limit; }
    // The state last delivered to the GUI thread.
    const ReceiverState& State() const { return LastState; }
    // The same state with the freshest level read in it (a sample's, or ReadLevel's).
    const ReceiverReading& Reading() const { return Snapshot; }

    // Runs work on the engine thread after everything asked before it, then tells
    // StateChanged the receiver's state (tagged with origin), then runs done on the GUI thread.
    // A request that can no longer be answered (the engine is not open, or stopped before the
    // answer was delivered) runs cancelled instead, on the GUI thread: exactly one of the two
    // runs when cancelled is given.
    void Post(Origin origin, Work work, std::function<void()> done = {},
              std::function<void()> cancelled = {});
    // Post with a value made on the engine thread and handed to done on the GUI thread.
    template <class T>
    void Ask(Origin origin, std::function<T(AR8000&)> work, std::function<void(T)> done,
             std::function<void()> cancelled = {}) {
        auto slot = std::make_shared<T>();
        Post(
            origin, [work = std::move(work), slot](AR8000& r) { *slot = work(r); },
            [done = std::move(done), slot] {
                if (done) done(std::move(*slot));
            },
            std::move(cancelled));
    }

    // Reads the level (after the whole status, when asked) after everything asked before;
    // done gets it, and Reading takes it with the state it was read in.
    void ReadLevel(Origin origin, bool status, std::function<void(int level)> done,
                   std::function<void()> cancelled = {});

    // The activity that runs between requests, one turn at a time; each returns its number,
    // which its samples carry. Starting one ends the other; Stop ends both.
    uint64_t StartSweep(const SweepPlan& plan);
    uint64_t StartScan(ScanPlan plan);
    void Stop();
    // Turns start this far apart (the speed setting); zero: back to back, as fast as the
    // line allows.
    void SetStepInterval(std::chrono::milliseconds interval);
    // A hold on a signal ends: the next turn moves on.
    void Resume();
    // Manual: only StepNow makes a turn (tests).
    void SetManualSteps(bool manual);
    // The clock samples and holds are timed by (tests: a fake one); steady_clock's by default.
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    void SetClock(Clock clock);
    void StepNow();
    // How long a turn waits after retuning before it reads the level: a real receiver's level
    // follows a new frequency only after a moment.
    void SetSettleTime(std::chrono::milliseconds settle);

    // GUI thread. Ends the activity, drops the requests not yet begun (answering them
    // cancelled), makes the request under way end early where it can (a memory transfer, at
    // its next channel), then, on the engine thread, runs last, destroys the receiver (which
    // signs off) and ends the thread; returns at once. Nothing more is delivered, except
    // that Ended runs once the thread has ended.
    void StopLater(Work last = {});
    std::function<void()> Ended;
    // StopLater, then waits for the thread's end and joins it.
    void Shutdown(Work last = {});
    // GUI thread: waits up to limit for the thread to end after StopLater and joins it; true
    // when it has ended (or never ran).
    bool WaitEnded(std::chrono::milliseconds limit);
    // The thread has ended (or never ran).
    bool HasEnded() const;
    // GUI thread, after StopLater: the thread is left to end on its own, and this object must
    // then never be destroyed (the program is ending and the line will not let it go).
    void Abandon();
    // Engine thread: true once Shutdown has begun (a long request may end early).
    bool Stopping() const;

    // Runs, on the GUI thread, what the engine sent back; called by the notifier (and tests).
    void Deliver();
    // True while a request is queued or under way.
    bool Busy() const;
    // True while results wait for Deliver.
    bool HasResults();
    // Waits until no request is queued or under way and no turn is running (tests).
    bool WaitIdle(std::chrono::milliseconds limit = std::chrono::seconds(30));

private:
    struct Activity;
    struct Opening;
    std::shared_ptr<Opening> StartOpen(Factory factory);
    void TakeOpening(const Opening& result);
    void Run();
    // The activity replaces the one there is, from the next turn; returns its number.
    uint64_t Begin(std::shared_ptr<Activity> activity);
    void RunTurn(Activity& activity);
    // Tunes the sweep's next step; false when there is none (everything is skipped).
    bool MoveSweep(Activity& activity);
    // Tunes the scan's next channel; false when the turn is a skipped channel's.
    bool MoveScan(Activity& activity, Sample& sample);
    void NoteHold(Activity& activity, Sample& sample);
    void Publish(const Sample& sample, bool sweep);
    void WatchLink();
    void TryReconnect();
    void Send(std::function<void()> result);
    void Notify();
    // GUI thread: the state delivered now; the level stays only where the receiver stays.
    void Take(const ReceiverState& state, int32_t level = -1);
    void CancelUnanswered();
    void Push(std::function<void()> job);

    mutable std::mutex Lock;
    std::condition_variable Wake;     // the engine thread: something to do
    std::condition_variable IdleWake; // WaitIdle
    std::deque<std::function<void()>> Requests;
    bool Quit = false;
    bool Running = false;               // a request or a turn is under way
    bool Ending = false;                // Shutdown has begun
    bool Finished = false;              // the thread has left its loop, the receiver is gone
    std::atomic<bool> StopAsked{false}; // what the receiver's long exchanges check

    std::mutex ResultLock;
    std::deque<std::function<void()>> Results;
    int Signal = -1; // eventfd: results are waiting
    std::unique_ptr<QSocketNotifier> Notifier;

    std::thread Thread;
    // Engine thread only.
    std::unique_ptr<AR8000> Receiver;
    std::unique_ptr<Activity> Current;
    std::chrono::milliseconds Interval{100};
    std::chrono::milliseconds Settle{0};
    Clock Now = [] { return std::chrono::steady_clock::now(); };
    bool Manual = false;
    bool Lost = false; // the link's device is gone
    std::chrono::steady_clock::time_point NextReconnect;
    static constexpr std::chrono::milliseconds ReconnectEvery{1000};
    std::chrono::steady_clock::time_point NextTurn;

    // GUI thread only.
    bool Started = false; // the thread runs
    bool Opened = false;  // the receiver has been read
    bool Closed = false;
    bool EndTold = false; // Ended has run
    uint64_t LastRequest = 0;
    std::map<uint64_t, std::function<void()>> Unanswered; // cancelled of each request waiting
    uint64_t LastActivity = 0;
    ReceiverLimits Limit;
    ReceiverState LastState;
    ReceiverReading Snapshot;
    std::string Problem;
};
