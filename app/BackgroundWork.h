// Work done off the GUI thread (reading or writing a large file), its result handed back to
// the GUI thread. The work must own everything it touches: value copies, never an entry of
// the database.
#pragma once

#include <QMetaObject>
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class BackgroundWork {
public:
    BackgroundWork() = default;
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;
    // Waits for the work still running.
    ~BackgroundWork() { Wait(); }

    // Runs work on a thread of its own, then done with its result on context's thread. context
    // must outlive this object (make it a member of context): its destructor waits for the
    // threads, and a result whose context goes before it is handed back is dropped, on the
    // GUI thread. GUI thread.
    template <typename Result>
    void Run(QObject* context, std::function<Result()> work,
             std::function<void(Result&)> done) {
        Reap();
        auto finished = std::make_shared<std::atomic<bool>>(false);
        ++Running;
        Threads.push_back({std::thread([this, context, work = std::move(work),
                                        done = std::move(done), finished]() mutable {
                               // The result travels on alone: it is freed where it is used.
                               auto result = std::make_shared<Result>(work());
                               QMetaObject::invokeMethod(
                                   context,
                                   [this, done = std::move(done), result = std::move(result)] {
                                       --Running;
                                       done(*result);
                                   },
                                   Qt::QueuedConnection);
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
};
