// Work done off the GUI thread (reading or writing a large file), its result handed back to
// the GUI thread. The work must own everything it touches: value copies, never an entry of
// the database.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QSocketNotifier>

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class BackgroundWork {
public:
    BackgroundWork() = default;
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;
    // Waits for the work still running; the results not yet handed back are dropped.
    ~BackgroundWork() {
        Wait();
        Notifier.reset();
        if (Signal >= 0) close(Signal);
    }

    // Runs work on a thread of its own, then done with its result on context's thread. context
    // must outlive this object (make it a member of context): its destructor waits for the
    // threads, and a result whose context goes before it is handed back is dropped, on the
    // GUI thread. GUI thread.
    template <typename Result>
    void Run(QObject* context, std::function<Result()> work, std::function<void(Result&)> done) {
        Reap();
        Listen(context);
        auto finished = std::make_shared<std::atomic<bool>>(false);
        ++Running;
        Threads.push_back({std::thread([this, work = std::move(work), done = std::move(done),
                                        finished]() mutable {
                               // The result travels on alone: it is freed where it is used.
                               auto result = std::make_shared<Result>(work());
                               Hand([this, done = std::move(done), result = std::move(result)] {
                                   --Running;
                                   done(*result);
                               });
                               *finished = true;
                           }),
                           finished});
    }
    // Work started whose result has not yet been handed back.
    bool Busy() const { return Running > 0; }
    // Waits until every thread has finished its work (the results may still be on their way).
    void Wait() {
        for (Job& j : Threads)
            if (j.Thread.joinable()) j.Thread.join();
        Threads.clear();
    }

private:
    // The results come back through an eventfd that a socket notifier watches on the GUI
    // thread, as the receiver engine's do: ThreadSanitizer sees that hand-over, where Qt's
    // queued calls hide theirs. GUI thread.
    void Listen(QObject* context) {
        Context = context;
        if (Notifier || Signal >= 0) return;
        Signal = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (Signal < 0) return; // no descriptor to spare: Qt's queued call instead
        Notifier = std::make_unique<QSocketNotifier>(Signal, QSocketNotifier::Read);
        QObject::connect(Notifier.get(), &QSocketNotifier::activated, Notifier.get(),
                         [this] { Deliver(); });
    }
    // A finished work's delivery, queued for the GUI thread. Work threads.
    void Hand(std::function<void()> delivery) {
        {
            std::lock_guard<std::mutex> hold(Lock);
            Ready.push_back(std::move(delivery));
        }
        if (Signal >= 0) {
            const uint64_t one = 1;
            [[maybe_unused]] ssize_t n = write(Signal, &one, sizeof one);
        } else {
            QMetaObject::invokeMethod(
                Context, [this] { Deliver(); }, Qt::QueuedConnection);
        }
    }
    // Hands back the results that are ready. GUI thread.
    void Deliver() {
        if (Signal >= 0) {
            uint64_t count = 0;
            [[maybe_unused]] ssize_t n = read(Signal, &count, sizeof count);
        }
        std::vector<std::function<void()>> ready;
        {
            std::lock_guard<std::mutex> hold(Lock);
            ready.swap(Ready);
        }
        for (auto& delivery : ready)
            delivery();
    }

    struct Job {
        std::thread Thread;
        std::shared_ptr<std::atomic<bool>> Finished;
    };
    // Joins the threads that are done.
    void Reap() {
        std::erase_if(Threads, [](Job& j) {
            if (!*j.Finished) return false;
            j.Thread.join();
            return true;
        });
    }

    std::vector<Job> Threads;
    std::atomic<int> Running{0};
    QObject* Context = nullptr;
    int Signal = -1; // eventfd: results are ready
    std::unique_ptr<QSocketNotifier> Notifier;
    std::mutex Lock;
    std::vector<std::function<void()>> Ready; // under Lock
};
