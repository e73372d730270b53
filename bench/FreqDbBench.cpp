// Speed and memory of the frequency database with large files: reading a file into an entry
// tree, writing it, and flattening the tree into a scan list, for 10,000 to 1,000,000 entries
// in two shapes (1,000 ranges of single frequencies; one flat range of single frequencies);
// then the database in the window, through its model and view (FreqDbLoad.cpp).
#include "CountingAllocator.h"
#include "FreqDbLoad.h"
#include "FreqFile.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

enum Shape : int { Ranges = 0, Flat = 1 };
constexpr const char* ShapeNames[] = {"ranges", "flat"};
constexpr int Sizes[] = {10000, 100000, 1000000};
constexpr int RangeCount = 1000;
constexpr int32_t FirstHz = 100000000;
constexpr int32_t ChannelSpacingHz = 1000; // a million channels fit below 1.1 GHz
constexpr int32_t RangeWidthHz = 1000000;  // each of the 1,000 ranges
constexpr int32_t ChannelStepHz = 12500;
constexpr double GrowthTarget = 12.0;       // 10x the entries, at most this much the time
constexpr double ReadTargetSeconds = 0.3;   // for 100,000 entries
constexpr double WriteTargetSeconds = 0.2;  // for 100,000 entries
constexpr double BytesPerEntryTarget = 200; // besides the name
constexpr int TargetSize = 100000;
// Each figure is the fastest of a few runs: on a busy machine the others only add the time
// other programs took.
constexpr double MinSecondsPerRun = 0.5;
constexpr int RunsPerFigure = 5;
// Figures are processor time, which other programs on the machine do not stretch; only the
// save, which waits for the disk, is timed by the clock.
constexpr const char* WaitsForTheDisk = "Write";

std::string Numbered(std::string_view prefix, long n) {
    std::string name(prefix);
    name += std::to_string(n);
    return name;
}

std::unique_ptr<FreqEntry> MakeRoot() {
    auto root = std::make_unique<FreqEntry>();
    root->Store("All Frequencies", MinEntryFreq, MaxEntryFreq, BlankEntryStep, 0);
    return root;
}

void AddEntry(FreqEntry& parent, const std::string& name, int32_t lower, int32_t upper) {
    std::unique_ptr<FreqEntry> e = parent.New();
    e->Store(name, lower, upper, ChannelStepHz, 1);
    parent.Adopt(std::move(e));
}

// A tree of exactly `entries` entries; names short enough to live inside their string.
std::unique_ptr<FreqEntry> BuildTree(Shape shape, int entries) {
    std::unique_ptr<FreqEntry> root = MakeRoot();
    int ranges = shape == Flat ? 1 : RangeCount;
    int perRange = entries / ranges - 1;
    int32_t width = shape == Flat ? (perRange + 1) * ChannelSpacingHz : RangeWidthHz;
    for (int r = 0; r < ranges; ++r) {
        int32_t low = FirstHz + r * width;
        AddEntry(*root, Numbered("Band ", r), low, low + width - 1);
        FreqEntry* range = root->GetChild(r);
        for (int i = 1; i <= perRange; ++i) {
            int32_t hz = low + i * ChannelSpacingHz;
            AddEntry(*range, Numbered("Ch ", hz / ChannelSpacingHz), hz, hz);
        }
    }
    return root;
}

std::filesystem::path Folder() {
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / Numbered("bench-freqdb-", ::getpid());
    return folder;
}

// The file of a shape and size, written once.
std::filesystem::path FileFor(Shape shape, int entries) {
    std::filesystem::path file =
        Folder() / (std::string(ShapeNames[shape]) + "-" + std::to_string(entries) + ".frq");
    if (!std::filesystem::exists(file)) {
        std::filesystem::create_directories(Folder());
        WriteFreqFile(*BuildTree(shape, entries), file);
    }
    return file;
}

void SetEntryCounters(benchmark::State& state, int entries) {
    state.counters["entries"] = entries;
    state.counters["time/entry"] = benchmark::Counter(
        entries, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Read(benchmark::State& state, Shape shape, int entries) {
    std::filesystem::path file = FileFor(shape, entries);
    std::size_t peak = 0;
    int read = 0;
    for (auto _ : state) {
        std::unique_ptr<FreqEntry> root = MakeRoot();
        std::size_t before = CountingAllocator::LiveBytes();
        CountingAllocator::ResetPeak();
        read = ReadFreqFile(*root, file);
        peak = CountingAllocator::PeakBytes() - before;
        state.PauseTiming();
        root.reset();
        state.ResumeTiming();
    }
    if (read != entries) state.SkipWithError("the file did not read back whole");
    SetEntryCounters(state, entries);
    state.counters["peak bytes/entry"] = static_cast<double>(peak) / entries;
}

void Write(benchmark::State& state, Shape shape, int entries) {
    std::unique_ptr<FreqEntry> root = MakeRoot();
    ReadFreqFile(*root, FileFor(shape, entries));
    std::filesystem::path out = Folder() / "written.frq";
    for (auto _ : state)
        if (!WriteFreqFile(*root, out)) state.SkipWithError("the save failed");
    SetEntryCounters(state, entries);
}

void Flatten(benchmark::State& state, Shape shape, int entries) {
    std::unique_ptr<FreqEntry> root = MakeRoot();
    ReadFreqFile(*root, FileFor(shape, entries));
    for (auto _ : state) {
        std::unique_ptr<FreqEntry> list = root->Flatten();
        benchmark::DoNotOptimize(list.get());
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    SetEntryCounters(state, entries);
}

double Fastest(const std::vector<double>& values) {
    return *std::min_element(values.begin(), values.end());
}

// Keeps each run's time and memory figure for the summary.
class FigureReporter : public benchmark::ConsoleReporter {
public:
    struct Figure {
        double Seconds = 0;
        double BytesPerEntry = 0;
    };
    std::map<std::tuple<std::string, int, int>, Figure> Figures;
    ::Figures WindowFigures; // the counters of the others

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "min" ||
                run.error_occurred)
                continue;
            // Names are "<operation>/<shape>/<entries>/...".
            std::string name = run.run_name.function_name;
            std::size_t a = name.find('/'), b = name.find('/', a + 1), c = name.find('/', b + 1);
            const std::string op = name.substr(0, a);
            if (op != "Read" && op != WaitsForTheDisk && op != "Flatten") {
                for (const auto& [counter, value] : run.counters)
                    WindowFigures[name][counter] = value.value;
                continue;
            }
            std::string shape = name.substr(a + 1, b - a - 1);
            Figure& f = Figures[{name.substr(0, a), shape == ShapeNames[Flat] ? Flat : Ranges,
                                 std::stoi(name.substr(b + 1, c - b - 1))}];
            double seconds = name.rfind(WaitsForTheDisk, 0) == 0 ? run.GetAdjustedRealTime()
                                                                 : run.GetAdjustedCPUTime();
            f.Seconds = seconds / benchmark::GetTimeUnitMultiplier(run.time_unit);
            auto bytes = run.counters.find("peak bytes/entry");
            if (bytes != run.counters.end()) f.BytesPerEntry = bytes->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

void PrintSummary(const FigureReporter& reporter) {
    std::printf("\nFrequency database figures (fastest of %d runs, in seconds of processor time, "
                "%s in seconds of wall time; growth is the time ratio for 10x the entries, target "
                "at most %.0fx)\n",
                RunsPerFigure, WaitsForTheDisk, GrowthTarget);
    std::printf("%-8s %-7s %10s %10s %10s %8s %8s %12s\n", "", "shape", "10k", "100k", "1M",
                "10k>100k", "100k>1M", "peak B/entry");
    bool growthMet = true, readMet = true, writeMet = true, memoryMet = true;
    for (const char* op : {"Read", "Write", "Flatten"}) {
        for (int shape : {Ranges, Flat}) {
            double t[3];
            double bytes = 0;
            for (int i = 0; i < 3; ++i) {
                auto it = reporter.Figures.find({op, shape, Sizes[i]});
                t[i] = it == reporter.Figures.end() ? 0 : it->second.Seconds;
                if (it != reporter.Figures.end()) bytes = std::max(bytes, it->second.BytesPerEntry);
            }
            double g1 = t[0] > 0 ? t[1] / t[0] : 0, g2 = t[1] > 0 ? t[2] / t[1] : 0;
            growthMet = growthMet && g1 <= GrowthTarget && g2 <= GrowthTarget;
            if (std::string(op) == "Read") {
                readMet = readMet && t[1] < ReadTargetSeconds;
                memoryMet = memoryMet && bytes < BytesPerEntryTarget;
            }
            if (std::string(op) == "Write") writeMet = writeMet && t[1] < WriteTargetSeconds;
            std::printf("%-8s %-7s %10.4f %10.4f %10.4f %7.1fx %7.1fx", op, ShapeNames[shape], t[0],
                        t[1], t[2], g1, g2);
            if (bytes > 0)
                std::printf(" %12.1f\n", bytes);
            else
                std::printf(" %12s\n", "-");
        }
    }
    auto verdict = [](bool met) { return met ? "met" : "MISSED"; };
    std::printf("targets: growth <= %.0fx %s; read of %d < %.1f s %s; write of %d < %.1f s %s; "
                "memory < %.0f bytes/entry %s\n",
                GrowthTarget, verdict(growthMet), TargetSize, ReadTargetSeconds, verdict(readMet),
                TargetSize, WriteTargetSeconds, verdict(writeMet), BytesPerEntryTarget,
                verdict(memoryMet));
    std::printf("(names in the files fit inside their std::string, so the memory figure is the "
                "whole cost of an entry)\n");
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    MeasureLoadMemory(argc, argv);
    QApplication app(argc, argv);
    using Operation = void (*)(benchmark::State&, Shape, int);
    const std::pair<const char*, Operation> operations[] = {
        {"Read", Read}, {WaitsForTheDisk, Write}, {"Flatten", Flatten}};
    for (auto [name, op] : operations)
        for (Shape shape : {Ranges, Flat})
            for (int entries : Sizes) {
                std::string label =
                    std::string(name) + "/" + ShapeNames[shape] + "/" + std::to_string(entries);
                auto* b = benchmark::RegisterBenchmark(label.c_str(), op, shape, entries)
                              ->Unit(benchmark::kMillisecond)
                              ->MinTime(MinSecondsPerRun)
                              ->Repetitions(RunsPerFigure)
                              ->ComputeStatistics("min", Fastest)
                              ->ReportAggregatesOnly(true);
                if (name == std::string_view(WaitsForTheDisk)) b->UseRealTime();
            }
    RegisterLoadBenchmarks();
    benchmark::Initialize(&argc, argv);
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintSummary(reporter);
    PrintLoadSummary(reporter.WindowFigures);
    benchmark::Shutdown();
    std::filesystem::remove_all(Folder());
    return 0;
}
