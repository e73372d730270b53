// The Freqs page's find box on databases of 10,000, 100,000 and 1,000,000 entries (bands of
// 200 channels, read at start-up into the real window): keys typed, each filtered as when
// typing pauses after it, and the tree shown again, as the user sees it, watched from the
// event loop; the aim is under 30 ms a key at 100,000 entries, the GUI thread never held
// over 50 ms. With every band open (open=1; at 100,000 entries 500 bands) clearing the box
// opens them all again. The model's filter alone and the view's layout of every open row are
// also timed apart, to tell which of them a slow key spends its time in, and the model's
// choice of the folders a filter opens.
#include "BenchFrq.h"
#include "BenchMain.h"
#include "BenchWatch.h"
#include "BenchWindow.h"
#include "FreqTreeModel.h"
#include "FreqsPageProbe.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <string>

namespace {

constexpr int ChannelsPerBand = 200;
constexpr int Sizes[] = {10000, 100000, 1000000};

struct Window : BenchWindow {
    double OpenAllMs = 0;
    // open: every band open (the worst case); else only the root, as after start-up.
    Window(int entries, bool open)
        : BenchWindow([entries](const std::filesystem::path& frq) {
              WriteBands(frq, entries / ChannelsPerBand, ChannelsPerBand);
          }) {
        FreqsPageProbe p(Freqs());
        if (open) {
            QElapsedTimer clock;
            clock.start();
            Freqs().ExpandAll(p.FreqTree->IndexOf(&Main->Db.Root())); // the "*" key
            QApplication::processEvents();
            OpenAllMs = double(clock.nsecsElapsed()) / 1e6;
        }
        // What the box does as the user clicks into it before typing.
        p.FreqTree->PrepareFilter();
        QApplication::processEvents();
    }
    // A key in the find box, filtered as when typing pauses after it, and the tree shown
    // again. (Typed fast, the keys before a pause cost nothing but the last one's filter.)
    Watched Type(const QString& text) {
        FreqsPageProbe p(Freqs());
        return Watch(
            [&] {
                p.FreqFind()->setText(text);
                if (p.FreqFindTimer->isActive()) Freqs().ApplyFreqFind();
            },
            [] { return true; });
    }
};

// The keys of typing text into the empty box, then Escape: per_key_ms is the mean over the
// key count (text's length + 1), slowest_key_ms the slowest single key seen, clear_ms the
// Escape alone; stall_ms the longest the GUI thread was held in any of them.
void FindAndClear(benchmark::State& state, int entries, bool open, const std::string& text) {
    Window win(entries, open);
    const QString typed = QString::fromStdString(text);
    double slowestKey = 0, clear = 0, stall = 0, all = 0;
    for (auto _ : state) {
        for (qsizetype n = 1; n <= typed.size(); ++n) {
            const Watched key = win.Type(typed.left(n));
            slowestKey = std::max(slowestKey, key.Ms);
            stall = std::max(stall, key.LongestStallMs);
            all += key.Ms;
        }
        const Watched escape = win.Type(QString());
        clear = std::max(clear, escape.Ms);
        stall = std::max(stall, escape.LongestStallMs);
        all += escape.Ms;
    }
    state.counters["per_key_ms"] = all / double(state.iterations()) / double(typed.size() + 1);
    state.counters["slowest_key_ms"] = slowestKey;
    state.counters["clear_ms"] = clear;
    state.counters["stall_ms"] = stall;
    if (open) state.counters["open_all_ms"] = win.OpenAllMs;
}

// The model's filter alone, without the view's layout and painting that follow it.
void BM_FilterWithoutLayout(benchmark::State& state, int entries) {
    Window win(entries, true);
    FreqTreeModel* model = FreqsPageProbe(win.Freqs()).FreqTree;
    const QStringList texts{QStringLiteral("tower"), QStringLiteral("145.5")};
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(model->SetFilter(texts[i++ % texts.size()]));
    model->SetFilter(QString());
}

// The folders a filter opens, chosen alone after the filter ("c" matches every channel):
// the rows of each folder looked at are made, sorted by name.
void BM_FoldersToOpen(benchmark::State& state, int entries) {
    Window win(entries, false);
    FreqTreeModel* model = FreqsPageProbe(win.Freqs()).FreqTree;
    std::size_t opened = 0;
    for (auto _ : state) {
        state.PauseTiming();
        model->SetFilter(QStringLiteral("c")); // the rows made before are forgotten
        state.ResumeTiming();
        opened = model->FoldersToOpen(FilterShownRows, FilterSyncedItems).size();
    }
    state.counters["folders_opened"] = double(opened);
    model->SetFilter(QString());
}

// The layout and painting alone: every open row laid out and the tree shown again.
void BM_LayoutAlone(benchmark::State& state, int entries) {
    Window win(entries, true);
    QTreeView* tree = FreqsPageProbe(win.Freqs()).FreqList();
    for (auto _ : state) {
        tree->doItemsLayout();
        tree->viewport()->repaint();
    }
}

void Register() {
    const std::pair<const char*, const char*> texts[] = {
        {"name_few", "tower"}, {"name_all", "channel"}, {"frequency", "145.5"}};
    for (const int entries : Sizes) {
        const std::string size = std::string(1, '/').append(std::to_string(entries));
        benchmark::RegisterBenchmark(("FilterWithoutLayout" + size).c_str(), BM_FilterWithoutLayout,
                                     entries)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("LayoutAlone" + size).c_str(), BM_LayoutAlone, entries)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("FoldersToOpen" + size).c_str(), BM_FoldersToOpen, entries)
            ->Unit(benchmark::kMillisecond);
        for (const auto& [name, text] : texts)
            for (const bool open : {false, true}) {
                // Appended in steps: GCC 12 warns wrongly about a chain of + (-Wrestrict).
                std::string label = "FindAndClear/";
                label.append(name).append(size).append(open ? "/open:1" : "/open:0");
                benchmark::RegisterBenchmark(label.c_str(), FindAndClear, entries, open,
                                             std::string(text))
                    ->Unit(benchmark::kMillisecond);
            }
    }
}

} // namespace

// The first tree shown and filtered in a process pays once for what Qt loads and caches then
// (fonts, glyphs): paid here, not by the first benchmark.
void WarmUp(benchmark::State& state) {
    for (auto _ : state) {
        Window win(Sizes[0], true);
        win.Type(QStringLiteral("tower"));
        win.Type(QString());
    }
}

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("WarmUp", WarmUp)->Iterations(1)->Unit(benchmark::kMillisecond);
    Register();
    RunWindowBenchmarks(argc, argv);
    return 0;
}
