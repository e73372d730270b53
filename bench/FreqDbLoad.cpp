// The frequency database through its model and the Freqs page's view, on files of bands of
// 500 channels (a 1,000,000-entry file is 2,000 bands):
// - Start: the real window started on Tunerix.frq; shown_ms until it is shown and painted,
//   filled_ms until its tree holds the whole file, stall_ms the longest the GUI thread was
//   held between the two.
// - Load: Load of the file on a window holding a small tree; Reload: Load of the same file
//   again, the old tree kept by the undo step; edit_ms one edit of a channel after that.
//   ms until the tree was replaced and the view laid out and painted, stall_ms the longest
//   the GUI thread was held meanwhile.
// Memory of the load of 1,000,000 entries, in a process of its own: how far the peak resident
// memory rose over the load, and the process's whole peak.
#include "FreqDbLoad.h"

#include "BenchFolder.h"
#include "BenchFrq.h"
#include "BenchMemory.h"
#include "BenchWatch.h"
#include "BenchWindow.h"
#include "FrequencyDatabase.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int ChannelsPerBand = 500;
constexpr int LoadSizes[] = {10000, 100000, 1000000};
constexpr int StartSizes[] = {10000, 100000, 300000, 1000000};
constexpr int MemorySize = 1000000;
constexpr int RunsPerFigure = 3;
constexpr double StartGoalMs = 1500, StallGoalMs = 50, LoadGoalMs = 3000, MemoryGoalMB = 400;

int BandsOf(int entries) {
    return entries / ChannelsPerBand;
}

int CountChildren(const FreqEntry& e) {
    int n = 0;
    for (const FreqEntry* c = e.GetFirstChild(); c; c = c->GetNext())
        ++n;
    return n;
}

// Whether root holds the bands of the file (a cheap look: the number of bands and the
// channels of the first band).
bool HoldsBands(const FreqEntry& root, int entries) {
    const FreqEntry* first = root.GetFirstChild();
    return first && CountChildren(root) == BandsOf(entries) &&
           CountChildren(*first) == ChannelsPerBand;
}

void WriteSmall(const std::filesystem::path& path) {
    std::ofstream(path) << "Air\t118MHz-137MHz\tAM\t.\t25kHz\n\tTower\t118.1MHz\tAM\t.\t25kHz\n";
}

// A window on a small tree, the large file beside it.
struct LoadWindow : BenchWindow {
    std::filesystem::path File;
    int Replaced = 0; // how many times the database replaced its tree
    explicit LoadWindow(int entries) : BenchWindow(WriteSmall), File(Folder.Path() / "big.frq") {
        WriteBands(File, BandsOf(entries), ChannelsPerBand);
        QObject::connect(&Main->Db, &FrequencyDatabase::ReplacedAll, [this] { ++Replaced; });
    }
    Watched Load() {
        const int before = Replaced;
        return Watch([this] { Freqs().LoadFreqs(File); },
                     [this, before] { return Replaced > before; });
    }
};

void SetFigures(benchmark::State& state, const Watched& w) {
    if (!w.Done) state.SkipWithError("the work was not seen done");
    state.counters["ms"] = w.Ms;
    state.counters["stall_ms"] = w.LongestStallMs;
}

// The window made and shown (laid out and painted) in one call, as main does it; then the
// event loop until its tree holds the whole file.
void BM_Start(benchmark::State& state, int entries) {
    TempDir folder;
    WriteBands(folder.Path() / "Tunerix.frq", BandsOf(entries), ChannelsPerBand);
    std::ofstream(folder.Path() / "Tunerix.ini");
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto main = std::make_unique<MainWindow>(
            [](const char*, int, const char* lineEnd, ErrorBoxFn) -> std::unique_ptr<AR8000> {
                return std::make_unique<SimAR8000>(lineEnd);
            },
            [](const char*) {});
        main->show();
        QApplication::processEvents();
        const double shownMs = double(clock.nsecsElapsed()) / 1e6;
        const Watched w = Watch([] {}, [&] { return HoldsBands(main->Db.Root(), entries); });
        if (!w.Done) state.SkipWithError("the tree was not filled");
        state.counters["shown_ms"] = shownMs;
        state.counters["filled_ms"] = shownMs + w.Ms;
        state.counters["stall_ms"] = w.LongestStallMs; // once shown
        state.PauseTiming();                           // the window's end is no part of its start
        main.reset();
        state.ResumeTiming();
    }
}

void BM_Load(benchmark::State& state, int entries) {
    for (auto _ : state) {
        LoadWindow win(entries);
        SetFigures(state, win.Load());
    }
}

// The old tree goes into the undo step; an edit afterwards is one more step.
void BM_Reload(benchmark::State& state, int entries) {
    for (auto _ : state) {
        LoadWindow win(entries);
        if (!win.Load().Done) state.SkipWithError("the first load was not seen done");
        SetFigures(state, win.Load());
        FreqEntry* channel = win.Main->Db.Root().GetFirstChild()->GetFirstChild();
        EntryValues values = ValuesOf(*channel);
        values.Name += " edited";
        QElapsedTimer clock;
        clock.start();
        if (!win.Main->Db.Edit(*channel, values, QStringLiteral("Rename")).isEmpty())
            state.SkipWithError("the edit was refused");
        state.counters["edit_ms"] = double(clock.nsecsElapsed()) / 1e6;
    }
}

double Fastest(const std::vector<double>& values) {
    return *std::min_element(values.begin(), values.end());
}

// Each run is one start or load, timed by Watch; the figures are the fastest runs' (on a
// busy machine the others only add the time other programs took).
void OncePerRun(benchmark::internal::Benchmark* b) {
    b->Iterations(1)
        ->Repetitions(RunsPerFigure)
        ->ComputeStatistics("min", Fastest)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);
}

// Memory figures, measured apart: the peak's growth over the first load and the process's
// peak after it, the same for the reload.
double LoadMemory[4] = {-1, -1, -1, -1};

} // namespace

void RegisterLoadBenchmarks() {
    const std::pair<const char*, void (*)(benchmark::State&, int)> cases[] = {
        {"Load", BM_Load}, {"Reload", BM_Reload}};
    for (int entries : StartSizes)
        benchmark::RegisterBenchmark(("Start/" + std::to_string(entries)).c_str(), BM_Start,
                                     entries)
            ->Apply(OncePerRun);
    for (auto [name, fn] : cases)
        for (int entries : LoadSizes)
            benchmark::RegisterBenchmark(
                (std::string(name) + "/" + std::to_string(entries)).c_str(), fn, entries)
                ->Apply(OncePerRun);
}

void MeasureLoadMemory(int argc, char** argv) {
    Apart<4>(
        [argc, argv](double(&got)[4]) {
            int count = argc;
            QApplication app(count, argv);
            LoadWindow win(MemorySize);
            bool done = true;
            got[0] = PeakGrowth([&] { done = win.Load().Done && done; });
            got[1] = StatusBytes("VmHWM");
            got[2] = PeakGrowth([&] { done = win.Load().Done && done; });
            got[3] = StatusBytes("VmHWM");
            if (!done)
                for (double& f : got)
                    f = -1;
        },
        LoadMemory);
}

void PrintLoadSummary(const Figures& figures) {
    const auto figure = [&](const std::string& name, const char* counter) {
        auto f = figures.find(name);
        if (f == figures.end()) return -1.0;
        auto c = f->second.find(counter);
        return c == f->second.end() ? -1.0 : c->second;
    };
    std::printf("\nThe database through the model and the view (fastest of %d runs, ms of wall "
                "time; bands of %d channels)\n",
                RunsPerFigure, ChannelsPerBand);
    std::printf("%-8s %10s %10s %10s %10s %10s\n", "", "entries", "shown_ms", "ms", "stall_ms",
                "edit_ms");
    bool startMet = true, stallMet = true, loadMet = true;
    for (int entries : StartSizes) {
        const std::string name = "Start/" + std::to_string(entries);
        const double shown = figure(name, "shown_ms"), stall = figure(name, "stall_ms");
        startMet = startMet && shown >= 0 && shown < StartGoalMs;
        stallMet = stallMet && stall >= 0 && stall < StallGoalMs;
        std::printf("%-8s %10d %10.1f %10.1f %10.1f %10s\n", "Start", entries, shown,
                    figure(name, "filled_ms"), stall, "-");
    }
    for (const char* op : {"Load", "Reload"}) {
        double ms[3] = {};
        for (int i = 0; i < 3; ++i) {
            const std::string name = std::string(op) + "/" + std::to_string(LoadSizes[i]);
            ms[i] = figure(name, "ms");
            const double stall = figure(name, "stall_ms");
            stallMet = stallMet && stall >= 0 && stall < StallGoalMs;
            std::printf("%-8s %10d %10s %10.1f %10.1f", op, LoadSizes[i], "-", ms[i], stall);
            if (std::string(op) == "Reload")
                std::printf(" %10.2f\n", figure(name, "edit_ms"));
            else
                std::printf(" %10s\n", "-");
        }
        loadMet = loadMet && ms[2] >= 0 && ms[2] < LoadGoalMs;
        std::printf("%-8s growth 10k>100k %.1fx, 100k>1M %.1fx\n", op,
                    ms[0] > 0 ? ms[1] / ms[0] : 0, ms[1] > 0 ? ms[2] / ms[1] : 0);
    }
    const double mb = 1024 * 1024;
    std::printf("memory of a load of %d entries: peak +%.0f MB (process peak %.0f MB); loaded "
                "again, the old tree held for undo: peak +%.0f MB (process peak %.0f MB)\n",
                MemorySize, LoadMemory[0] / mb, LoadMemory[1] / mb, LoadMemory[2] / mb,
                LoadMemory[3] / mb);
    auto verdict = [](bool met) { return met ? "met" : "MISSED"; };
    std::printf("goals: shown within %.0f ms %s; no stall over %.0f ms %s; load of %d under "
                "%.0f ms %s; process peak under %.0f MB %s\n",
                StartGoalMs, verdict(startMet), StallGoalMs, verdict(stallMet), MemorySize,
                LoadGoalMs, verdict(loadMet), MemoryGoalMB,
                verdict(LoadMemory[1] >= 0 && LoadMemory[1] / mb < MemoryGoalMB));
}
