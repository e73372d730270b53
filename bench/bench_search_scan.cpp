// The cost of the Search and Scan pages' work: one search step and one scan step on the
// in-process simulated receiver (an instant link), run by the engine and delivered to the
// window (so the thread handoff is counted in), a full repaint of the signal display
// at 1000 and 2000 pixels, and a scan list of 1,000 channels painted once. Over a real line:
// bench_line_speed.
#include "AboutPage.h"
#include "BenchFolder.h"
#include "BenchMain.h"
#include "Controls.h"
#include "MainWindow.h"
#include "ScanPageProbe.h"
#include "SearchDisplay.h"
#include "SearchPage.h"
#include "SearchPageProbe.h"
#include "SimLink.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

namespace {

constexpr int32_t RangeLowHz = 144000000;
constexpr int32_t RangeHighHz = 146000000;
constexpr int32_t ChannelStepHz = 12500;
constexpr int ScanChannels = 100;
constexpr int PaintedChannels = 1000;
constexpr int ListWidth = 420;
constexpr int ListHeight = 600;
constexpr int DisplayHeight = 300;

struct Window {
    TempDir Folder;
    std::unique_ptr<MainWindow> Main;
    explicit Window(ReceiverFactory factory) {
        Main = std::make_unique<MainWindow>(std::move(factory), [](const char*) {});
        Main->TickByHand();
        Main->StepByHand();
        Control<QSpinBox>(Main->AboutSheet, "Settle time after a retune")
            ->setValue(0); // the work of a step, not the receiver's wait
        Main->show();
        Main->Settle();
    }
    // Turns of the running sweep or scan, delivered.
    void Step(int turns = 1) {
        for (int i = 0; i < turns; ++i)
            Main->Engine().StepNow();
        Main->Settle();
    }
};

ReceiverFactory SimFactory() {
    return [](const char*, int, const char* lineEnd, ErrorBoxFn) -> std::unique_ptr<AR8000> {
        return std::make_unique<SimAR8000>(lineEnd);
    };
}

void OnSearchPage(MainWindow& w) {
    w.SearchSheet->SetSearchRange(RangeLowHz, RangeHighHz);
    w.PageControl->setCurrentWidget(w.SearchSheet); // runs the page change
    Probe(w.SearchSheet).SearchUp()->click();
    w.Settle();
}

void BM_SearchTick(benchmark::State& state) {
    Window win(SimFactory());
    OnSearchPage(*win.Main);
    for (auto _ : state)
        win.Step();
}
BENCHMARK(BM_SearchTick)->Unit(benchmark::kMicrosecond);

std::unique_ptr<FreqEntry> Channels(int count) {
    auto group = std::make_unique<FreqEntry>();
    for (int i = 0; i < count; ++i) {
        auto c = std::make_unique<FreqEntry>();
        c->Store("Channel " + std::to_string(i), RangeLowHz + i * ChannelStepHz,
                 RangeLowHz + i * ChannelStepHz, ChannelStepHz, 1);
        group->Adopt(std::move(c));
    }
    return group;
}

void BM_ScanTick(benchmark::State& state) {
    Window win(SimFactory());
    MainWindow& w = *win.Main;
    w.ScanSheet->AddToScanList(Channels(ScanChannels).get());
    w.PageControl->setCurrentWidget(w.ScanSheet);
    w.Settle();
    for (auto _ : state)
        win.Step();
}
BENCHMARK(BM_ScanTick)->Unit(benchmark::kMicrosecond);

void BM_PaintSearchDisplay(benchmark::State& state) {
    Window win(SimFactory());
    MainWindow& w = *win.Main;
    OnSearchPage(w);
    Probe(w.SearchSheet)
        .SearchDisplay()
        ->setFixedSize(static_cast<int>(state.range(0)), DisplayHeight);
    QApplication::processEvents();
    std::mt19937 rnd(1);
    for (int i = 0; i < 1000; ++i)
        Probe(w.SearchSheet).SearchLevels[i] =
            static_cast<int32_t>(rnd() % 65 | (rnd() % 256) << 8);
    for (auto _ : state)
        Probe(w.SearchSheet).PaintSearchDisplay();
}
BENCHMARK(BM_PaintSearchDisplay)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The list box painted once with 1,000 channels of full histories: the lines in view.
void BM_ScanListPaint(benchmark::State& state) {
    Window win(SimFactory());
    MainWindow& w = *win.Main;
    w.ScanSheet->AddToScanList(Channels(PaintedChannels).get());
    std::mt19937 rnd(2);
    for (FreqEntry* c = w.Db.ScanList().GetFirstChild(); c; c = c->GetNext()) {
        int32_t* levels = c->MakeLevels();
        for (int i = 0; i < LevelCount; ++i)
            levels[i] = static_cast<int32_t>(rnd() % 66) - 1;
    }
    w.PageControl->setCurrentWidget(w.ScanSheet);
    w.Engine().Stop(); // the painting alone
    w.Settle();
    w.resize(ListWidth, ListHeight);
    QApplication::processEvents();
    QListWidget* list = Probe(w.ScanSheet).ScanList();
    QImage image(list->viewport()->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        list->viewport()->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_ScanListPaint)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    RunWindowBenchmarks(argc, argv);
    return 0;
}
