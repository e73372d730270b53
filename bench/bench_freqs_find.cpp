// The Freqs page's find box on a database of 100,000 entries (500 bands of 200 channels, read
// at start-up into the real window's tree): one key typed and the tree laid out and painted
// again, as the user sees it; the aim is under 50 ms a key. The filter's own work and the
// tree's layout of 100,000 open rows are also timed apart, to tell which of them a slow key
// spends its time in.
#include "BenchMain.h"
#include "BenchWindow.h"
#include "FreqsPageProbe.h"
#include "QtTreeView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Bands = 500;
constexpr int ChannelsPerBand = 200;
constexpr int32_t FirstHz = 30000000;
constexpr int32_t ChannelHz = 12500;

// A .frq file of the bands, each channel named as a scanner's list would name it; one channel
// in a thousand is a "Tower".
void WriteDatabase(const std::filesystem::path& path) {
    std::ofstream out(path);
    for (int b = 0; b < Bands; ++b) {
        const int32_t lowHz = FirstHz + b * ChannelsPerBand * ChannelHz;
        const int32_t highHz = lowHz + (ChannelsPerBand - 1) * ChannelHz;
        out << "Band " << b << '\t' << lowHz << "Hz-" << highHz << "Hz\tNFM\t.\t12.5kHz\n";
        for (int c = 0; c < ChannelsPerBand; ++c) {
            const int n = b * ChannelsPerBand + c;
            out << '\t' << (n % 1000 == 0 ? "Tower " : "Channel ") << n << '\t'
                << lowHz + c * ChannelHz << "Hz\tNFM\t.\t12.5kHz\n";
        }
    }
}

struct Window : BenchWindow {
    // expanded: every band open (the worst case); else only the root, as after start-up.
    explicit Window(bool expanded = true) : BenchWindow(WriteDatabase) {
        if (expanded) Probe(&Freqs()).FreqList()->expandAll();
        // What the box does as the user clicks into it before typing.
        Probe(&Freqs()).FreqTree->PrepareFilter();
        QApplication::processEvents();
    }
    // A key in the find box, filtered as when typing pauses after it, and the tree shown
    // again. (Typed fast, the keys before a pause cost nothing but the last one's filter.)
    void Type(const QString& text) {
        Probe(&Freqs()).FreqFind()->setText(text);
        if (Probe(&Freqs()).FreqFindTimer->isActive()) Freqs().ApplyFreqFind();
        QApplication::processEvents();
    }
};

// The keys of typing text into the empty box, then Escape: per key is the time over the
// key count (text's length + 1), slowest_key the slowest single key seen (slowest_clear of
// the Escape alone).
void FindAndClear(benchmark::State& state, const std::string& text) {
    Window win(state.range(0) != 0);
    const QString typed = QString::fromStdString(text);
    double slowestKey = 0, slowestClear = 0;
    const auto timed = [&](const QString& t) {
        const double start = ThreadCpuSeconds();
        win.Type(t);
        return ThreadCpuSeconds() - start;
    };
    for (auto _ : state) {
        for (qsizetype n = 1; n <= typed.size(); ++n)
            slowestKey = std::max(slowestKey, timed(typed.left(n)));
        slowestClear = std::max(slowestClear, timed(QString()));
    }
    state.counters["per_key"] = benchmark::Counter(static_cast<double>(typed.size() + 1),
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
    state.counters["slowest_key"] = slowestKey;
    state.counters["slowest_clear"] = slowestClear;
}

// One filter applied with the box otherwise still: the matching and hiding alone.
void BM_OneFilter(benchmark::State& state) {
    Window win;
    const QStringList texts{QStringLiteral("tower"), QStringLiteral("145.5")};
    int i = 0;
    for (auto _ : state)
        win.Type(texts[i++ % texts.size()]);
}

// The filter alone, without the tree's layout and painting that follow it.
void BM_FilterWithoutLayout(benchmark::State& state) {
    Window win;
    const QStringList texts{QStringLiteral("tower"), QStringLiteral("145.5")};
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(Probe(&win.Freqs()).FreqTree->ApplyFilter(texts[i++ % 2]));
}

// The layout and painting alone: a whole tree shown again.
void BM_LayoutAlone(benchmark::State& state) {
    Window win;
    QTreeWidget* tree = Probe(&win.Freqs()).FreqList();
    for (auto _ : state) {
        tree->doItemsLayout();
        tree->viewport()->repaint();
    }
}

} // namespace

BENCHMARK(BM_FilterWithoutLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutAlone)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FindAndClear, name_few, std::string("tower"))
    ->ArgName("expanded")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FindAndClear, name_all, std::string("channel"))
    ->ArgName("expanded")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FindAndClear, frequency, std::string("145.5"))
    ->ArgName("expanded")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneFilter)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    RunWindowBenchmarks(argc, argv);
    return 0;
}
