// One folder of many entries in the window's tree: a .frq file of 10,000, 25,000 and 100,000
// channels in one band, named in no order, read at start-up into the real window (made,
// shown and laid out) and read again by Load on a window that shows it. Each new item finds
// its place among thousands of siblings in the order the user's language sorts names. Both
// read the file off the GUI thread; each run waits until the tree holds it.
#include "BenchMain.h"
#include "BenchWindow.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>

namespace {

constexpr int32_t FirstHz = 30000000;
constexpr int32_t ChannelHz = 12500;

// The band and its channels, each named after a number drawn at random so that the file's
// order is not the tree's.
void WriteFolder(const std::filesystem::path& path, int entries) {
    std::ofstream out(path);
    const int32_t lastHz = FirstHz + (entries - 1) * ChannelHz;
    out << "Band\t" << FirstHz << "Hz-" << lastHz << "Hz\tNFM\t.\t12.5kHz\n";
    std::mt19937 random(7);
    for (int c = 0; c < entries; ++c)
        out << "\tChannel " << random() % 1000000 << '\t' << FirstHz + c * ChannelHz
            << "Hz\tNFM\t.\t12.5kHz\n";
}

std::function<void(const std::filesystem::path&)> Writer(int entries) {
    return [entries](const std::filesystem::path& path) { WriteFolder(path, entries); };
}

void SetCounters(benchmark::State& state) {
    state.counters["entries_per_s"] =
        benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_StartOnFolder(benchmark::State& state) {
    const int entries = int(state.range(0));
    for (auto _ : state) {
        BenchWindow win(Writer(entries));
        state.PauseTiming(); // the window's end is no part of its start
        win.Main.reset();
        state.ResumeTiming();
    }
    SetCounters(state);
}

void BM_LoadFolder(benchmark::State& state) {
    const int entries = int(state.range(0));
    BenchWindow win(Writer(entries));
    const std::filesystem::path frq = win.Folder.Path() / "Tunerix.frq";
    for (auto _ : state) {
        if (!win.Freqs().LoadFreqs(frq) || !win.WaitForFileWork())
            state.SkipWithError("the file was not loaded");
    }
    SetCounters(state);
}

} // namespace

BENCHMARK(BM_StartOnFolder)->Arg(10000)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFolder)->Arg(10000)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    RunWindowBenchmarks(argc, argv);
    return 0;
}
