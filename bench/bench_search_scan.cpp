// The cost of the Search and Scan pages' work: one search step and one scan step on the
// in-process simulated receiver (an instant link), run by the engine and delivered to the
// window (so the thread handoff is counted in), a full repaint of the signal display
// at 1000 and 2000 pixels, and a scan list of 1,000 channels painted once; and, against
// ar8000-sim at 9600 baud on a pseudo-terminal, the search steps per second actually reached
// beside the wire limit for the bytes one step exchanges.
#include "BenchFolder.h"
#include "ChildProcess.h"
#include "MainWindow.h"
#include "ScanPage.h"
#include "SearchDisplay.h"
#include "SearchPage.h"
#include "SimLink.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QTabWidget>
#include <QTimer>

#include <chrono>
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
constexpr int WireBaud = 9600;
constexpr int BitsPerByte = 11; // start bit, 8 data bits, 2 stop bits
constexpr int WireSteps = 40;

struct Window {
    TempDir Folder;
    std::unique_ptr<MainWindow> Main;
    explicit Window(ReceiverFactory factory) {
        Main = std::make_unique<MainWindow>(std::move(factory), [](const char*) {});
        Main->SearchTimer->stop();
        Main->StepByHand();
        Main->show();
        Main->Settle();
    }
    // Turns of the running sweep or scan, delivered.
    void Step(int turns = 1) {
        for (int i = 0; i < turns; ++i)
            Main->Receiver->StepNow();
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
    w.SearchSheet->SearchUpClick();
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
    w.SearchSheet->SearchDisplay->setFixedSize(static_cast<int>(state.range(0)), DisplayHeight);
    QApplication::processEvents();
    std::mt19937 rnd(1);
    for (int i = 0; i < 1000; ++i)
        w.SearchSheet->SearchLevels[i] = static_cast<int32_t>(rnd() % 65 | (rnd() % 256) << 8);
    for (auto _ : state)
        w.SearchSheet->PaintSearchDisplay();
}
BENCHMARK(BM_PaintSearchDisplay)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The list box painted once with 1,000 channels of full histories: the lines in view.
void BM_ScanListPaint(benchmark::State& state) {
    Window win(SimFactory());
    MainWindow& w = *win.Main;
    w.ScanSheet->AddToScanList(Channels(PaintedChannels).get());
    std::mt19937 rnd(2);
    for (FreqEntry* c = w.Entries.ScanRoot->GetFirstChild(); c; c = c->GetNext()) {
        int32_t* levels = c->MakeLevels();
        for (int i = 0; i < LevelCount; ++i)
            levels[i] = static_cast<int32_t>(rnd() % 66) - 1;
    }
    w.PageControl->setCurrentWidget(w.ScanSheet);
    w.Receiver->Stop(); // the painting alone
    w.Settle();
    w.resize(ListWidth, ListHeight);
    QApplication::processEvents();
    QListWidget* list = w.ScanSheet->ScanList;
    QImage image(list->viewport()->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        list->viewport()->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_ScanListPaint)->Unit(benchmark::kMicrosecond);

// A serial receiver that counts the bytes on the line and the reads that found nothing; the
// counts are read only while the engine is idle.
class CountingLink : public Win8000 {
public:
    using Win8000::Win8000;
    char ReadChar() override {
        char c = Win8000::ReadChar();
        c ? ++BytesIn : ++IdleReads;
        return c;
    }
    bool WriteChar(char c) override {
        bool ok = Win8000::WriteChar(c);
        if (ok) ++BytesOut;
        return ok;
    }
    long BytesIn = 0, BytesOut = 0, IdleReads = 0;
};

void BM_SearchOverTheWire(benchmark::State& state) {
    SimProcess sim({"--baud", std::to_string(WireBaud)});
    if (sim.DevicePath().empty()) {
        state.SkipWithError("ar8000-sim did not start");
        return;
    }
    CountingLink* link = nullptr;
    Window win([&](const char*, int, const char* lineEnd, ErrorBoxFn) -> std::unique_ptr<AR8000> {
        auto r = std::make_unique<CountingLink>(sim.DevicePath().c_str(), WireBaud, lineEnd);
        link = r.get();
        return r;
    });
    MainWindow& w = *win.Main;
    OnSearchPage(w);
    double seconds = 0;
    long bytes = 0, idle = 0, steps = 0;
    for (auto _ : state) {
        const long in0 = link->BytesIn, out0 = link->BytesOut, idle0 = link->IdleReads;
        const auto start = std::chrono::steady_clock::now();
        win.Step(WireSteps);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        bytes += link->BytesIn - in0 + link->BytesOut - out0;
        idle += link->IdleReads - idle0;
        steps += WireSteps;
    }
    const double reached = steps / seconds;
    const double bytesPerStep = double(bytes) / steps;
    const double wireLimit = WireBaud / double(BitsPerByte) / bytesPerStep;
    state.counters["steps_per_s"] = reached;
    state.counters["wire_limit_steps_per_s"] = wireLimit;
    state.counters["ratio"] = reached / wireLimit;
    state.counters["bytes_per_step"] = bytesPerStep;
    state.counters["idle_10ms_reads_per_step"] = double(idle) / steps;
}
BENCHMARK(BM_SearchOverTheWire)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
