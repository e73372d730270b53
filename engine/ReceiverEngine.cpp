#include "ReceiverEngine.h"

#include <QSocketNotifier>

#include <sys/eventfd.h>
#include <unistd.h>

#include <optional>

struct ReceiverEngine::Activity {
    uint64_t Number = 0;
    std::optional<SweepPlan> Sweep; // else a scan
    ScanPlan Scan;
    // The next turn reads the receiver's whole state first: at the start, after a failed
    // reading, and once a pass.
    bool ReadStatus = true;
    bool Holding = false; // on a signal: turns read the level where the receiver is
    std::chrono::steady_clock::time_point LastAbove;
};

namespace {

// While it lives, the receiver's setters take acknowledged values without reading back.
class LeanTurn {
public:
    explicit LeanTurn(AR8000& r) : R(r) { R.SetLean(true); }
    ~LeanTurn() { R.SetLean(false); }
    LeanTurn(const LeanTurn&) = delete;
    LeanTurn& operator=(const LeanTurn&) = delete;

private:
    AR8000& R;
};

// Status reads at opening, at most, while the receiver's answers come damaged: a line that
// loses or adds 3 % of its bytes spoils two status answers in three.
constexpr int OpeningReads = 20;
// Status reads at opening before a receiver that gives no answer at all counts as silent.
constexpr int OpenAttempts = 3;

ReceiverState StateOf(const AR8000& r) {
    return {r.GetFrequency(), r.GetStep(), r.GetFlags(), r.GetError()};
}

const SkippedRange* Covering(const std::vector<SkippedRange>& skipped, int64_t hz) {
    for (const SkippedRange& r : skipped)
        if (r.LowHz <= hz && hz <= r.HighHz) return &r;
    return nullptr;
}

// hz, or the first frequency after it that no skipped stretch covers; a pass that leaves
// the range that way starts again at its first edge. Nothing when everything is skipped.
std::optional<int32_t> PastSkipped(const SweepPlan& p, int64_t hz, int64_t step) {
    if (!Covering(p.Skipped, hz)) return int32_t(hz);
    const int64_t first = p.Up ? p.MinHz : p.MaxHz;
    for (int pass = 0; pass < 2; ++pass) {
        while (const SkippedRange* r = Covering(p.Skipped, hz))
            hz = p.Up ? (int64_t{r->HighHz} / step + 1) * step
                      : (int64_t{r->LowHz} - 1) / step * step;
        if (hz >= p.MinHz && hz <= p.MaxHz) return int32_t(hz);
        hz = first;
        if (!Covering(p.Skipped, hz)) return int32_t(hz);
    }
    return std::nullopt;
}

} // namespace

std::optional<int32_t> NextSweepFreq(const SweepPlan& p, int32_t stepHz,
                                     const ReceiverLimits& band) {
    const int64_t step = std::max(stepHz, 1);
    const bool beyond = p.FromHz > p.MaxHz || p.FromHz < p.MinHz;
    // The next frequency of the step's grid: one off it (the step or the range changed under
    // the sweep) goes onto it at once.
    const int64_t below = p.FromHz / step * step;
    const int64_t above = below == p.FromHz ? below : below + step;
    int64_t hz =
        beyond ? (p.FromHz > p.MaxHz ? p.MinHz : p.MaxHz) : (p.Up ? below + step : above - step);
    // A plain step may end one step beyond the edge, as the receiver's own step command does;
    // the turn after it starts the next pass. Beyond the receiver's own limits it would be
    // refused: the pass starts again at once.
    if (hz > band.MaxFreqHz || hz < band.MinFreqHz) hz = p.Up ? p.MinHz : p.MaxHz;
    return PastSkipped(p, hz, step);
}

ReceiverEngine::ReceiverEngine() {
    Signal = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (Signal >= 0) {
        Notifier = std::make_unique<QSocketNotifier>(Signal, QSocketNotifier::Read);
        QObject::connect(Notifier.get(), &QSocketNotifier::activated, Notifier.get(),
                         [this] { Deliver(); });
    }
}

ReceiverEngine::~ReceiverEngine() {
    Shutdown();
    Notifier.reset();
    if (Signal >= 0) close(Signal);
}

// The outcome of opening, made on the engine thread and taken on the GUI thread.
struct ReceiverEngine::Opening {
    bool Answered = false;
    ReceiverLimits Limits;
    ReceiverState State;
    std::string Problem;
    std::vector<std::string> Errors; // reported while opening
};

std::shared_ptr<ReceiverEngine::Opening> ReceiverEngine::StartOpen(Factory factory) {
    auto result = std::make_shared<Opening>();
    Started = true;
    Thread = std::thread([this] { Run(); });
    Push([this, result, factory = std::move(factory)] {
        // The receiver's errors go back as values, to be shown on the GUI thread; those of
        // the opening wait for its outcome.
        auto opening = std::make_shared<bool>(true);
        ErrorBoxFn report = [this, result, opening](const char* text) {
            std::string t(text ? text : "");
            if (*opening) {
                result->Errors.push_back(std::move(t));
                return;
            }
            Send([this, t = std::move(t)] {
                if (ErrorReported) ErrorReported(t);
            });
        };
        if (factory) Receiver = factory(report);
        if (!Receiver) Receiver = std::make_unique<AR8000>("\r\n"); // no link: never answers
        Receiver->WatchStop(&StopAsked);
        result->Limits = {Receiver->MinFrequency(), Receiver->MaxFrequency(), Receiver->MinStep(),
                          Receiver->MaxStep(),      Receiver->MaxLevel(),     Receiver->HasMemory(),
                          Receiver->HasSwitches()};
        // A receiver that has only just woken, or a loaded machine, can miss an answer's
        // time-out, and a noisy line spoils answers: the receiver is asked again (up to
        // OpenAttempts reads while it is silent, OpeningReads while its answers come damaged)
        // before it counts as not answering; the failures of those reads are not told again.
        result->Answered = Receiver->Refresh();
        Receiver->SetErrorBoxes(~(1 << ErrReceive));
        for (int i = 1; i < OpeningReads && !result->Answered &&
                        (i < OpenAttempts || Receiver->BytesHeard() > 0);
             ++i)
            result->Answered = Receiver->Refresh();
        Receiver->SetErrorBoxes(Win8000::AllErrorBoxes);
        result->State = StateOf(*Receiver);
        if (!result->Answered) result->Problem = Receiver->ConnectProblem();
        *opening = false;
    });
    return result;
}

void ReceiverEngine::TakeOpening(const Opening& result) {
    Opened = true;
    Limit = result.Limits;
    Take(result.State);
    Problem = result.Problem;
}

bool ReceiverEngine::Open(Factory factory) {
    if (Started) return false;
    auto result = StartOpen(std::move(factory));
    WaitIdle(std::chrono::hours(1)); // bounded by the link's own time-outs
    TakeOpening(*result);
    for (const std::string& text : result->Errors)
        Send([this, text] {
            if (ErrorReported) ErrorReported(text);
        });
    return result->Answered;
}

void ReceiverEngine::OpenLater(Factory factory, std::function<void(bool answered)> done) {
    if (Started) return;
    auto result = StartOpen(std::move(factory));
    Push([this, result, done = std::move(done)] {
        Send([this, result, done] {
            TakeOpening(*result);
            if (result->Answered && ErrorReported)
                for (const std::string& text : result->Errors)
                    ErrorReported(text);
            if (done) done(result->Answered);
        });
    });
}

void ReceiverEngine::Push(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> hold(Lock);
        if (Quit) return;
        Requests.push_back(std::move(job));
    }
    Wake.notify_one();
}

void ReceiverEngine::Post(Origin origin, Work work, std::function<void()> done,
                          std::function<void()> cancelled) {
    if (!IsOpen()) {
        if (cancelled) cancelled();
        return;
    }
    uint64_t id = 0;
    if (cancelled) Unanswered.emplace(id = ++LastRequest, std::move(cancelled));
    Push([this, origin, id, work = std::move(work), done = std::move(done)]() mutable {
        AR8000& r = *Receiver;
        if (work) work(r);
        const ReceiverState state = StateOf(r);
        // The sweep goes on from where a request of its own page left the receiver.
        if (origin == Origin::Search && Current && Current->Sweep)
            Current->Sweep->FromHz = state.FreqHz;
        Send([this, origin, id, state, done = std::move(done)] {
            if (id != 0) Unanswered.erase(id);
            Take(state);
            if (StateChanged) StateChanged(origin, state);
            if (done) done();
        });
    });
}

void ReceiverEngine::Take(const ReceiverState& state, int32_t level) {
    if (state.FreqHz != Snapshot.State.FreqHz ||
        (state.Flags & ModulationMask) != (Snapshot.State.Flags & ModulationMask))
        Snapshot.Level = -1;
    if (level >= 0) Snapshot.Level = level;
    Snapshot.State = state;
    LastState = state;
}

void ReceiverEngine::ReadLevel(Origin origin, bool status, std::function<void(int)> done,
                               std::function<void()> cancelled) {
    Ask<int>(
        origin,
        [status](AR8000& r) {
            if (status) r.Refresh();
            return r.GetLevel();
        },
        [this, done = std::move(done)](int level) {
            Take(LastState, level); // the state this request ended in
            if (done) done(level);
        },
        std::move(cancelled));
}

uint64_t ReceiverEngine::StartSweep(const SweepPlan& plan) {
    auto a = std::make_shared<Activity>();
    a->Sweep = plan;
    return Begin(std::move(a));
}

uint64_t ReceiverEngine::StartScan(ScanPlan plan) {
    auto a = std::make_shared<Activity>();
    a->Scan = std::move(plan);
    return Begin(std::move(a));
}

uint64_t ReceiverEngine::Begin(std::shared_ptr<Activity> a) {
    const uint64_t number = a->Number = ++LastActivity;
    Push([this, a] {
        Current = std::make_unique<Activity>(std::move(*a));
        NextTurn = std::chrono::steady_clock::now();
    });
    return number; // *a is the engine thread's now
}

void ReceiverEngine::Stop() {
    ++LastActivity;
    Push([this] { Current.reset(); });
}

void ReceiverEngine::SetStepInterval(std::chrono::milliseconds interval) {
    Push([this, interval] {
        NextTurn += interval - Interval;
        Interval = interval;
    });
}

void ReceiverEngine::Resume() {
    Push([this] {
        if (Current) Current->Holding = false;
    });
}

void ReceiverEngine::SetClock(Clock clock) {
    Push([this, clock = std::move(clock)] { Now = clock; });
}

void ReceiverEngine::SetManualSteps(bool manual) {
    Push([this, manual] { Manual = manual; });
}

void ReceiverEngine::SetSettleTime(std::chrono::milliseconds settle) {
    Push([this, settle] { Settle = settle; });
}

void ReceiverEngine::StepNow() {
    Push([this] {
        if (Current) RunTurn(*Current);
    });
}

void ReceiverEngine::Run() {
    std::unique_lock<std::mutex> hold(Lock);
    for (;;) {
        const bool paced = Current && !Manual && !Lost;
        auto ready = [&] { return Quit || !Requests.empty(); };
        if (Lost)
            Wake.wait_until(hold, NextReconnect, ready);
        else if (paced)
            Wake.wait_until(hold, NextTurn, ready);
        else
            Wake.wait(hold, ready);
        auto work = [&](auto&& what) {
            Running = true;
            hold.unlock();
            what();
            WatchLink();
            hold.lock();
            Running = false;
            if (Requests.empty()) IdleWake.notify_all();
        };
        if (!Requests.empty()) {
            // A request always goes before the next turn of the activity.
            std::function<void()> job = std::move(Requests.front());
            Requests.pop_front();
            work(job);
            continue;
        }
        if (Quit) break;
        const auto now = std::chrono::steady_clock::now();
        if (Lost) {
            if (now >= NextReconnect) work([this] { TryReconnect(); });
            continue;
        }
        if (!paced || now < NextTurn) continue;
        NextTurn += Interval;
        // A line slower than the speed asked for: the next turn starts at once, no backlog.
        if (NextTurn < now) NextTurn = now;
        work([this] { RunTurn(*Current); });
    }
    hold.unlock();
    Current.reset();
    Receiver.reset(); // signs off with "EX" and closes the port
    hold.lock();
    Finished = true;
    hold.unlock();
    IdleWake.notify_all();
    Notify(); // the GUI thread may join now
}

void ReceiverEngine::WatchLink() {
    if (Lost || !Receiver || !Receiver->IsLinkLost()) return;
    Lost = true;
    NextReconnect = std::chrono::steady_clock::now() + ReconnectEvery;
    Send([this, device = Receiver->LinkName()] {
        if (LinkLost) LinkLost(device);
    });
}

// The activity waits while the link is gone; once the receiver answers again it goes on
// where it was, from a full status reading.
void ReceiverEngine::TryReconnect() {
    if (Receiver->Reconnect() && Receiver->Refresh()) {
        Lost = false;
        if (Current) Current->ReadStatus = true;
        NextTurn = std::chrono::steady_clock::now();
        const ReceiverState state = StateOf(*Receiver);
        Send([this, state] {
            Take(state);
            if (LinkBack) LinkBack();
        });
        return;
    }
    NextReconnect = std::chrono::steady_clock::now() + ReconnectEvery;
}

// A turn sends only what moves the receiver and reads the level; what the receiver holds
// is known from its acknowledgements, and read in full only when it may have changed. While
// the activity holds on a signal, a turn only reads the level.
void ReceiverEngine::RunTurn(Activity& a) {
    AR8000& r = *Receiver;
    const bool sweep = a.Sweep.has_value();
    if (!sweep && a.Scan.Channels.empty()) return;
    Sample s;
    s.Activity = a.Number;
    bool retuned = false;
    if (a.Holding) {
        if (a.ReadStatus) r.Refresh();
        if (!sweep) s.Channel = a.Scan.Position;
    } else if (sweep) {
        if (!MoveSweep(a)) return;
        retuned = true;
    } else {
        const ReceiverState before = StateOf(r);
        const bool tuned = MoveScan(a, s);
        retuned = StateOf(r) != before;
        if (!tuned) {
            // A skipped channel's turn: its history gets "no reading", so all stay in step.
            s.State = StateOf(r);
            s.When = Now();
            Publish(s, false);
            return;
        }
    }
    s.State = StateOf(r);
    // Where the receiver is not known (a failed exchange and no status since), a level read
    // now could be shown at the wrong frequency: the next turn reads the status first.
    if (!r.IsStateKnown()) {
        a.ReadStatus = true;
        return;
    }
    if (retuned && Settle.count() > 0) std::this_thread::sleep_for(Settle);
    s.Level = r.GetLevel();
    a.ReadStatus = s.Level < 0;
    s.When = Now();
    NoteHold(a, s);
    Publish(s, sweep);
}

bool ReceiverEngine::MoveSweep(Activity& a) {
    AR8000& r = *Receiver;
    if (a.ReadStatus) r.Refresh();
    SweepPlan& p = *a.Sweep;
    const int32_t step = r.GetStep();
    ReceiverLimits band;
    band.MinFreqHz = r.MinFrequency();
    band.MaxFreqHz = r.MaxFrequency();
    const std::optional<int32_t> next = NextSweepFreq(p, step, band);
    if (!next) return false;
    const bool beyond = p.FromHz > p.MaxHz || p.FromHz < p.MinHz;
    const bool newPass = beyond || (p.Up ? *next < p.FromHz : *next > p.FromHz);
    bool refused = false;
    if (newPass) {
        // Once a pass, back at the other edge: the status is read in full.
        r.SetFrequency(*next);
    } else {
        LeanTurn lean(r);
        // The receiver's own step only from where the plan says it is, to the next on the grid.
        if (r.IsStateKnown() && r.GetFrequency() == p.FromHz &&
            int64_t{*next} == int64_t{p.FromHz} + (p.Up ? step : -step)) {
            const int32_t before = r.GetFrequency();
            r.StepOnce(p.Up);
            refused = r.IsStateKnown() && r.GetFrequency() == before;
        } else {
            r.SetFrequency(*next); // over a skipped stretch, or onto the grid
        }
    }
    // A step the receiver refused ("?") left it at a limit of its own, inside the limits it
    // claims: the pass ends there, at once and for good, instead of asking again each turn.
    if (refused)
        if (const std::optional<int32_t> first = PastSkipped(p, p.Up ? p.MinHz : p.MaxHz, step))
            r.SetFrequency(*first);
    p.FromHz = r.GetFrequency();
    return true;
}

bool ReceiverEngine::MoveScan(Activity& a, Sample& s) {
    AR8000& r = *Receiver;
    ScanPlan& p = a.Scan;
    if (++p.Position >= int32_t(p.Channels.size()) || p.Position < 0) p.Position = 0;
    s.Channel = p.Position;
    const ScanChannel& c = p.Channels[p.Position];
    if (c.Skipped) return false;
    if (a.ReadStatus || p.Position == 0) r.Refresh(); // and once a pass
    LeanTurn lean(r);
    // The frequency is rounded to the receiver's step: a channel off that grid needs its own.
    const int32_t step = r.GetStep();
    if (step > 0 && c.FreqHz % step != 0) r.SetStep(c.StepHz);
    r.SetFrequency(c.FreqHz);
    r.SetFlags(c.Flags | (p.Mute ? FlagMute : 0));
    return true;
}

void ReceiverEngine::NoteHold(Activity& a, Sample& s) {
    const HoldRule& hold = a.Sweep ? a.Sweep->Hold : a.Scan.Hold;
    if (hold.Level >= 0 && s.Level >= hold.Level) {
        a.Holding = true;
        a.LastAbove = s.When;
    } else if (a.Holding && s.Level >= 0 && s.When - a.LastAbove >= hold.ResumeAfter) {
        a.Holding = false;
    }
    s.Holding = a.Holding;
}

void ReceiverEngine::Publish(const Sample& s, bool sweep) {
    Send([this, s, sweep] {
        Take(s.State, s.Level);
        auto& to = sweep ? SweepSample : ScanSample;
        if (to) to(s);
    });
}

void ReceiverEngine::Send(std::function<void()> result) {
    {
        std::lock_guard<std::mutex> hold(ResultLock);
        Results.push_back(std::move(result));
    }
    Notify();
}

void ReceiverEngine::Notify() {
    if (Signal >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t n = write(Signal, &one, sizeof one);
    }
}

void ReceiverEngine::Deliver() {
    if (Signal >= 0) {
        uint64_t count = 0;
        [[maybe_unused]] ssize_t n = read(Signal, &count, sizeof count);
    }
    // One at a time: a result may open a box whose event loop delivers the next ones.
    for (;;) {
        std::function<void()> next;
        {
            std::lock_guard<std::mutex> hold(ResultLock);
            if (Closed) Results.clear();
            if (Results.empty()) break;
            next = std::move(Results.front());
            Results.pop_front();
        }
        next();
    }
    if (Closed && !EndTold && Ended && HasEnded()) {
        EndTold = true;
        Ended(); // last: it may destroy this engine
    }
}

bool ReceiverEngine::Stopping() const {
    std::lock_guard<std::mutex> hold(Lock);
    return Ending;
}

bool ReceiverEngine::HasResults() {
    std::lock_guard<std::mutex> hold(ResultLock);
    return !Results.empty() && !Closed;
}

bool ReceiverEngine::Busy() const {
    std::lock_guard<std::mutex> hold(Lock);
    return Running || !Requests.empty();
}

bool ReceiverEngine::WaitIdle(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> hold(Lock);
    return IdleWake.wait_for(hold, limit, [&] { return Quit || (!Running && Requests.empty()); });
}

void ReceiverEngine::StopLater(Work last) {
    if (!Thread.joinable() || Closed) {
        Closed = Started;
        CancelUnanswered();
        return;
    }
    ++LastActivity;
    {
        std::lock_guard<std::mutex> hold(Lock);
        Ending = true;
        Requests.clear(); // what the user asked and the engine has not begun is void now
        Requests.push_back([this] { Current.reset(); });
        if (last) Requests.push_back([this, last = std::move(last)] { last(*Receiver); });
        Requests.push_back([this] {
            std::lock_guard<std::mutex> quit(Lock);
            Quit = true;
        });
    }
    StopAsked = true;
    Wake.notify_one();
    Closed = true;
    {
        std::lock_guard<std::mutex> hold(ResultLock);
        Results.clear();
    }
    CancelUnanswered();
}

void ReceiverEngine::CancelUnanswered() {
    // Moved out first: a page's answer to a cancel may post again (and be cancelled at once).
    std::map<uint64_t, std::function<void()>> cancelled;
    cancelled.swap(Unanswered);
    for (auto& [id, cancel] : cancelled)
        cancel();
}

void ReceiverEngine::Shutdown(Work last) {
    StopLater(std::move(last));
    if (Thread.joinable()) Thread.join();
}

bool ReceiverEngine::HasEnded() const {
    std::lock_guard<std::mutex> hold(Lock);
    return Finished || !Started;
}

bool ReceiverEngine::WaitEnded(std::chrono::milliseconds limit) {
    if (!Thread.joinable()) return true;
    {
        std::unique_lock<std::mutex> hold(Lock);
        if (!IdleWake.wait_for(hold, limit, [&] { return Finished; })) return false;
    }
    Thread.join();
    return true;
}

void ReceiverEngine::Abandon() {
    if (Thread.joinable()) Thread.detach();
}
