// How long the window's event loop is held while the receiver works: a 10 ms timer on the
// GUI thread records how late each of its turns comes, while the real window runs against
// ar8000-sim at 1200 baud (paced both ways) in three situations: a range search sweeping,
// the Tune page polling the signal gauge, and Download All Banks. Reported per situation:
// the median, 95th percentile and worst lateness, the share of turns within 30 ms, and the
// receiver's results the window took meanwhile (proof that the receiver was busy).
// Then a sweep as fast as the line allows at 9600 baud on a 1920-pixel-wide window with the
// waterfall shown: the GUI thread's share of one core, the sweep's steps a second, and the
// time of a full repaint of the plot and the waterfall, taken ten times a second meanwhile.
// Then the ends of a link: Disconnect and closing 300 ms into Download All Banks at 1200 and
// 9600 baud, and start-up on a pseudo-terminal whose receiver never answers: how long the
// GUI thread is held by the call, and the worst lateness of the probe in the seconds after.
#include "AboutPage.h"
#include "BenchFolder.h"
#include "BenchMain.h"
#include "ChildProcess.h"
#include "Controls.h"
#include "MainWindow.h"
#include "MemoryPage.h"
#include "SearchDisplay.h"
#include "SearchPageProbe.h"
#include "Waterfall.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Baud = 1200;
constexpr int ProbeMs = 10;
constexpr int RunMs = 6000;
constexpr double GoodTurnMs = 30;

enum class Situation { Sweep, TuneGauge, DownloadBanks };

// Runs the event loop for RunMs with the probe timer going; the lateness of each turn in ms.
std::vector<double> Probe() {
    std::vector<double> late;
    QElapsedTimer clock;
    clock.start();
    qint64 expected = clock.elapsed() + ProbeMs;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        late.push_back(double(std::max<qint64>(0, now - expected)));
        expected = now + ProbeMs;
    });
    probe.start(ProbeMs);
    QEventLoop loop;
    QTimer::singleShot(RunMs, &loop, &QEventLoop::quit);
    loop.exec();
    return late;
}

// The port opens and the receiver is read on the engine's thread while the window shows.
bool WaitConnected(MainWindow& w) {
    QElapsedTimer clock;
    clock.start();
    while (!w.IsConnected() && clock.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return w.IsConnected();
}

void BM_GuiStalls(benchmark::State& state) {
    const auto situation = static_cast<Situation>(state.range(0));
    SimProcess sim({"--baud", std::to_string(Baud)});
    if (sim.DevicePath().empty()) {
        state.SkipWithError("ar8000-sim did not start");
        return;
    }
    TempDir folder;
    std::ofstream(folder.Path() / "Tunerix.ini")
        << "[General]\nPort=" << sim.DevicePath() << "\nSpeed=" << Baud << "\nScans=20\n";
    std::vector<double> late;
    long results = 0;
    for (auto _ : state) {
        MainWindow w(MakeSerialReceiver, [](const char*) {});
        ReceiverEngine& e = w.Engine();
        e.StateChanged = [&results, next = e.StateChanged](Origin o, const ReceiverState& s) {
            ++results;
            next(o, s);
        };
        e.SweepSample = [&results, next = e.SweepSample](const Sample& s) {
            ++results;
            next(s);
        };
        w.show();
        if (!WaitConnected(w)) {
            state.SkipWithError("the window did not connect to ar8000-sim");
            return;
        }
        switch (situation) {
        case Situation::Sweep:
            w.PageControl->setCurrentWidget(w.SearchSheet);
            Probe(w.SearchSheet).SearchUp()->click();
            break;
        case Situation::TuneGauge:
            break; // the start page polls the gauge
        case Situation::DownloadBanks:
            w.PageControl->setCurrentWidget(w.ScannerSheet);
            Control<QPushButton>(w.ScannerSheet, "Download All Banks")->click();
            break;
        }
        late = Probe();
    }
    std::sort(late.begin(), late.end());
    if (late.empty()) return;
    const auto at = [&](double q) {
        return late[std::min(late.size() - 1, size_t(q * late.size()))];
    };
    state.counters["turns"] = double(late.size());
    state.counters["receiver_results"] = double(results);
    state.counters["median_late_ms"] = at(0.5);
    state.counters["p95_late_ms"] = at(0.95);
    state.counters["worst_late_ms"] = late.back();
    state.counters["share_within_30ms"] =
        double(std::count_if(late.begin(), late.end(), [](double l) { return l <= GoodTurnMs; })) /
        double(late.size());
}
BENCHMARK(BM_GuiStalls)
    ->ArgName("situation")
    ->Arg(int(Situation::Sweep))
    ->Arg(int(Situation::TuneGauge))
    ->Arg(int(Situation::DownloadBanks))
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_FastSweepWithWaterfall(benchmark::State& state) {
    constexpr int FastBaud = 9600;
    constexpr int RepaintEveryMs = 100;
    SimProcess sim({"--baud", std::to_string(FastBaud)});
    if (sim.DevicePath().empty()) {
        state.SkipWithError("ar8000-sim did not start");
        return;
    }
    TempDir folder;
    std::ofstream(folder.Path() / "Tunerix.ini")
        << "[General]\nPort=" << sim.DevicePath() << "\nSpeed=" << FastBaud
        << "\nScans=21\n[Search]\nMinFreq=144000000\nMaxFreq=146000000\nStep=12500\n"
           "Waterfall=300\nPeakHold=1\n";
    std::vector<double> repaintMs, partsMs[3]; // the cells drawn, the plot shown, the waterfall
    long samples = 0;
    double cpuMs = 0, wallMs = 0;
    int rows = 0;
    for (auto _ : state) {
        MainWindow w(MakeSerialReceiver, [](const char*) {});
        ReceiverEngine& e = w.Engine();
        e.SweepSample = [&samples, next = e.SweepSample](const Sample& s) {
            ++samples;
            next(s);
        };
        w.resize(1920, 1080);
        w.show();
        if (!WaitConnected(w)) {
            state.SkipWithError("the window did not connect to ar8000-sim");
            return;
        }
        SearchPageProbe s(*w.SearchSheet);
        w.PageControl->setCurrentWidget(&s.Page);
        QApplication::processEvents();
        s.SearchUp()->click();
        QTimer repaint;
        QObject::connect(&repaint, &QTimer::timeout, [&] {
            QElapsedTimer t;
            t.start();
            s.PaintSearchDisplay();
            const qint64 cells = t.nsecsElapsed();
            s.SearchDisplay()->repaint();
            const qint64 plot = t.nsecsElapsed();
            s.Fall()->repaint();
            const qint64 all = t.nsecsElapsed();
            repaintMs.push_back(double(all) / 1e6);
            partsMs[0].push_back(double(cells) / 1e6);
            partsMs[1].push_back(double(plot - cells) / 1e6);
            partsMs[2].push_back(double(all - plot) / 1e6);
        });
        repaint.start(RepaintEveryMs);
        const double cpu0 = ThreadCpuSeconds() * 1e3;
        QElapsedTimer wall;
        wall.start();
        samples = 0;
        QEventLoop loop;
        QTimer::singleShot(RunMs, &loop, &QEventLoop::quit);
        loop.exec();
        cpuMs = ThreadCpuSeconds() * 1e3 - cpu0;
        wallMs = double(wall.elapsed());
        rows = s.Fall()->height();
        state.counters["display_width"] = s.SearchDisplay()->width();
        state.counters["waterfall_height"] = rows;
    }
    std::sort(repaintMs.begin(), repaintMs.end());
    if (repaintMs.empty() || wallMs <= 0) return;
    state.counters["steps_per_s"] = double(samples) * 1e3 / wallMs;
    state.counters["gui_thread_share"] = cpuMs / wallMs;
    state.counters["repaint_median_ms"] = repaintMs[repaintMs.size() / 2];
    state.counters["repaint_worst_ms"] = repaintMs.back();
    const char* parts[] = {"cells_median_ms", "plot_median_ms", "waterfall_median_ms"};
    for (int i = 0; i < 3; ++i) {
        std::sort(partsMs[i].begin(), partsMs[i].end());
        state.counters[parts[i]] = partsMs[i][partsMs[i].size() / 2];
    }
}
BENCHMARK(BM_FastSweepWithWaterfall)->Iterations(1)->Unit(benchmark::kMillisecond);

// Runs the event loop with the probe going for ms; the worst lateness of a turn.
double WorstLateFor(int ms) {
    double worst = 0;
    QElapsedTimer clock;
    clock.start();
    qint64 expected = ProbeMs;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        worst = std::max(worst, double(std::max<qint64>(0, now - expected)));
        expected = now + ProbeMs;
    });
    probe.start(ProbeMs);
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return worst;
}

enum class Ending { Disconnect, Close };

void BM_EndDuringDownload(benchmark::State& state) {
    const auto how = static_cast<Ending>(state.range(0));
    const int baud = int(state.range(1));
    constexpr int IntoDownloadMs = 300;
    constexpr int AfterMs = 1500;
    TempDir folder;
    {
        // Bank A full: its listing alone keeps the line busy for seconds.
        std::ofstream memory(folder.Path() / "memory.txt");
        for (int n = 0; n < 50; ++n)
            memory << "MXA" << (n < 10 ? "0" : "") << n << " MP0 RF0" << 145000000 + n * 25000
                   << " ST025000 AU0 MD1 AT0 TMCh" << n << "\n";
    }
    SimProcess sim({"--baud", std::to_string(baud), "--memory", (folder.Path() / "memory.txt")});
    if (sim.DevicePath().empty()) {
        state.SkipWithError("ar8000-sim did not start");
        return;
    }
    std::ofstream(folder.Path() / "Tunerix.ini")
        << "[General]\nPort=" << sim.DevicePath() << "\nSpeed=" << baud << "\nScans=20\n";
    double callMs = 0, worstMs = 0, endMs = 0;
    for (auto _ : state) {
        QElapsedTimer end;
        {
            MainWindow w(MakeSerialReceiver, [](const char*) {});
            w.show();
            if (!WaitConnected(w)) {
                state.SkipWithError("the window did not connect to ar8000-sim");
                return;
            }
            w.PageControl->setCurrentWidget(w.ScannerSheet);
            Control<QPushButton>(w.ScannerSheet, "Download All Banks")->click();
            WorstLateFor(IntoDownloadMs);
            QElapsedTimer call;
            call.start();
            if (how == Ending::Close)
                w.close();
            else
                Control<QPushButton>(w.AboutSheet, "Connect")->click();
            callMs = double(call.nsecsElapsed()) / 1e6;
            worstMs = std::max(callMs, WorstLateFor(AfterMs));
            end.start(); // the window is gone: what is left is waiting for the old engine
        }
        endMs = double(end.nsecsElapsed()) / 1e6;
    }
    state.counters["call_ms"] = callMs;
    state.counters["worst_stall_ms"] = worstMs;
    state.counters["end_wait_ms"] = endMs; // after the window has gone (close only matters)
}
BENCHMARK(BM_EndDuringDownload)
    ->ArgNames({"close", "baud"})
    ->Args({int(Ending::Disconnect), 1200})
    ->Args({int(Ending::Disconnect), 9600})
    ->Args({int(Ending::Close), 1200})
    ->Args({int(Ending::Close), 9600})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The receiver's terminal is there but nothing answers (the simulator stopped); beside it
// the same start on a receiver that answers, for what building the window itself takes.
void BM_StartupOnADeadLine(benchmark::State& state) {
    const bool dead = state.range(0) != 0;
    SimProcess sim;
    if (sim.DevicePath().empty() || (dead && !sim.Freeze())) {
        state.SkipWithError("ar8000-sim did not start");
        return;
    }
    TempDir folder;
    std::ofstream(folder.Path() / "Tunerix.ini") << "[General]\nPort=" << sim.DevicePath() << "\n";
    double shownMs = 0, worstMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        MainWindow w(MakeSerialReceiver, [](const char*) {});
        w.show();
        QApplication::processEvents();
        shownMs = double(clock.nsecsElapsed()) / 1e6;
        worstMs = std::max(shownMs, WorstLateFor(1000));
    }
    state.counters["shown_after_ms"] = shownMs;
    state.counters["worst_stall_ms"] = worstMs;
}
BENCHMARK(BM_StartupOnADeadLine)
    ->ArgName("dead")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    RunWindowBenchmarks(argc, argv);
    return 0;
}
