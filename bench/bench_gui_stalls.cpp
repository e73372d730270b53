// How long the window's event loop is held while the receiver works: a 10 ms timer on the
// GUI thread records how late each of its turns comes, while the real window runs against
// ar8000-sim at 1200 baud (paced both ways) in three situations: a range search sweeping,
// the Tune page polling the signal gauge, and Download All Banks. Reported per situation:
// the median, 95th percentile and worst lateness, the share of turns within 30 ms, and the
// receiver's results the window took meanwhile (proof that the receiver was busy).
#include "BenchFolder.h"
#include "BenchMain.h"
#include "ChildProcess.h"
#include "MainWindow.h"
#include "MemoryPage.h"
#include "SearchPage.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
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
        ReceiverEngine& e = *w.Receiver;
        e.StateChanged = [&results, next = e.StateChanged](Origin o, const ReceiverState& s) {
            ++results;
            next(o, s);
        };
        e.SweepSample = [&results, next = e.SweepSample](const Sample& s) {
            ++results;
            next(s);
        };
        w.show();
        QApplication::processEvents();
        if (!w.IsConnected()) {
            state.SkipWithError("the window did not connect to ar8000-sim");
            return;
        }
        switch (situation) {
        case Situation::Sweep:
            w.PageControl->setCurrentWidget(w.SearchSheet);
            w.SearchSheet->SearchUpClick();
            break;
        case Situation::TuneGauge:
            break; // the start page polls the gauge
        case Situation::DownloadBanks:
            w.PageControl->setCurrentWidget(w.ScannerSheet);
            w.ScannerSheet->ARDLAllScanBanks->click();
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

} // namespace

int main(int argc, char** argv) {
    RunWindowBenchmarks(argc, argv);
    return 0;
}
