// The fastest exchange the line allows: the real window and engine against ar8000-sim on a
// pseudo-terminal, paced both ways, with the speed bar at "As fast as the line allows".
// For a range search and for the scan of 100 channels that share step and modulation, at
// 9600 and 19200 baud: steps (or channels) per second, bytes on the line per step, the wire
// limit for those bytes (11 bits a byte), the share of it reached, and the share of one
// processor the window's thread used meanwhile. The search also at the default settle time.
// Then the search through rigctld (Hamlib's dummy radio, and Hamlib's AR8000 driver on
// ar8000-sim at 9600 baud): steps per second by absolute retunes.
#include "BenchFolder.h"
#include "BenchMain.h"
#include "ChildProcess.h"
#include "FreqEntry.h"
#include "MainWindow.h"
#include "RigctldProcess.h"
#include "ScanPage.h"
#include "SearchPage.h"
#include "SearchPageProbe.h"
#include "Settings.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QTabWidget>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int RunMs = 4000;
constexpr int BitsPerByte = 11; // start bit, 8 data bits, 2 stop bits
constexpr int ScanChannels = 100;
constexpr int32_t BandLowHz = 145000000;
constexpr int32_t ChannelStepHz = 12500;

// The serial receiver, counting the bytes on the line (on the engine thread).
class CountingLink : public Win8000 {
public:
    using Win8000::Win8000;
    char ReadChar() override {
        const char c = Win8000::ReadChar();
        if (c) ++Bytes;
        return c;
    }
    char ReadPendingChar() override {
        const char c = Win8000::ReadPendingChar();
        if (c) ++Bytes;
        return c;
    }
    bool WriteChar(char c) override {
        const bool ok = Win8000::WriteChar(c);
        if (ok) ++Bytes;
        return ok;
    }
    static inline std::atomic<long> Bytes{0};
};

enum class Run { Search, Scan };

struct Figures {
    double StepsPerSecond = 0, BytesPerStep = 0, WireLimit = 0, GuiShare = 0;
};

Figures Measure(Run what, int baud, int settleMs) {
    Figures f;
    SimProcess sim({"--baud", std::to_string(baud)});
    if (sim.DevicePath().empty()) return f;
    TempDir folder;
    std::ofstream(folder.Path() / IniFileName)
        << "[General]\nPort=" << sim.DevicePath() << "\nSpeed=" << baud
        << "\nScans=" << Limit::FastestScans << "\nSettleMs=" << settleMs << "\n";
    MainWindow w(
        [](const char* port, int speed, const char* lineEnd, ErrorBoxFn box) {
            return std::unique_ptr<AR8000>(
                std::make_unique<CountingLink>(port, speed, lineEnd, std::move(box)));
        },
        [](const char*) {});
    w.show();
    w.Settle();
    if (!w.IsConnected()) return f;
    long steps = 0;
    auto count = [&steps](auto& slot) {
        slot = [&steps, next = slot](const Sample& s) {
            ++steps;
            next(s);
        };
    };
    count(what == Run::Search ? w.Engine().SweepSample : w.Engine().ScanSample);
    if (what == Run::Search) {
        w.SearchSheet->SetSearchRange(BandLowHz, BandLowHz + 400 * ChannelStepHz);
        w.PageControl->setCurrentWidget(w.SearchSheet);
        Probe(w.SearchSheet).SearchUp()->click();
    } else {
        FreqEntry list;
        for (int i = 0; i < ScanChannels; ++i) {
            auto c = std::make_unique<FreqEntry>();
            const int32_t hz = BandLowHz + i * ChannelStepHz;
            c->Store("Ch " + std::to_string(i), hz, hz, ChannelStepHz, 1);
            list.Adopt(std::move(c));
        }
        w.ScanSheet->AddToScanList(&list);
        w.PageControl->setCurrentWidget(w.ScanSheet);
    }
    // The first steps read the whole status; the figures count from the second.
    QEventLoop warm;
    QTimer::singleShot(500, &warm, &QEventLoop::quit);
    warm.exec();
    const long steps0 = steps, bytes0 = CountingLink::Bytes;
    const double cpu0 = ThreadCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    QEventLoop loop;
    QTimer::singleShot(RunMs, &loop, &QEventLoop::quit);
    loop.exec();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long n = steps - steps0;
    if (n <= 0) return f;
    f.StepsPerSecond = n / seconds;
    f.BytesPerStep = double(CountingLink::Bytes - bytes0) / n;
    f.WireLimit = baud / double(BitsPerByte) / f.BytesPerStep;
    f.GuiShare = (ThreadCpuSeconds() - cpu0) / seconds;
    return f;
}

struct Row {
    const char* Name;
    Run What;
    int Baud;
    int SettleMs;
    Figures Got;
};
std::vector<Row> Rows = {
    {"search", Run::Search, 9600, 0, {}},
    {"scan", Run::Scan, 9600, 0, {}},
    {"search", Run::Search, 19200, 0, {}},
    {"scan", Run::Scan, 19200, 0, {}},
    {"search", Run::Search, 9600, Default::SettleMs, {}},
};

void BM_AsFastAsTheLineAllows(benchmark::State& state) {
    Row& row = Rows[size_t(state.range(0))];
    for (auto _ : state)
        row.Got = Measure(row.What, row.Baud, row.SettleMs);
    if (row.Got.StepsPerSecond <= 0) {
        state.SkipWithError("no steps: ar8000-sim did not start or the window did not connect");
        return;
    }
    state.SetLabel(std::string(row.Name) + " " + std::to_string(row.Baud) + " baud, settle " +
                   std::to_string(row.SettleMs) + " ms");
    state.counters["steps_per_s"] = row.Got.StepsPerSecond;
    state.counters["bytes_per_step"] = row.Got.BytesPerStep;
    state.counters["wire_limit_per_s"] = row.Got.WireLimit;
    state.counters["ratio"] = row.Got.StepsPerSecond / row.Got.WireLimit;
    state.counters["gui_cpu_share"] = row.Got.GuiShare;
}
BENCHMARK(BM_AsFastAsTheLineAllows)->DenseRange(0, 4)->Iterations(1)->Unit(benchmark::kMillisecond);

// The search through rigctld: the window on rigctl://, the radio behind it the dummy (0) or
// Hamlib's AR8000 driver on ar8000-sim paced at 9600 baud (1).
void BM_SweepThroughRigctld(benchmark::State& state) {
    const bool onSimulator = state.range(0) == 1;
    std::unique_ptr<SimProcess> sim;
    std::vector<std::string> radio = {"-m", "1"};
    if (onSimulator) {
        sim = std::make_unique<SimProcess>(std::vector<std::string>{"--baud", "9600"});
        radio = {"-m", "5002", "-r", sim->DevicePath(), "-s", "9600"};
    }
    Rigctld server(radio);
    if (!server.Up()) {
        state.SkipWithError("rigctld did not start (Debian libhamlib-utils)");
        return;
    }
    TempDir folder;
    std::ofstream(folder.Path() / IniFileName)
        << "[General]\nPort=" << server.Url() << "\nScans=" << Limit::FastestScans
        << "\nSettleMs=0\n";
    double stepsPerSecond = 0;
    for (auto _ : state) {
        MainWindow w(MakeSerialReceiver, [](const char*) {});
        w.show();
        w.Settle();
        if (!w.IsConnected()) break;
        long steps = 0;
        w.Engine().SweepSample = [&steps, next = w.Engine().SweepSample](const Sample& s) {
            ++steps;
            next(s);
        };
        w.SearchSheet->SetSearchRange(BandLowHz, BandLowHz + 400 * ChannelStepHz);
        w.PageControl->setCurrentWidget(w.SearchSheet);
        Probe(w.SearchSheet).SearchUp()->click();
        QEventLoop loop;
        QTimer::singleShot(RunMs, &loop, &QEventLoop::quit);
        const auto start = std::chrono::steady_clock::now();
        loop.exec();
        stepsPerSecond =
            steps / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (stepsPerSecond <= 0) {
        state.SkipWithError("no steps: the window did not connect through rigctld");
        return;
    }
    state.SetLabel(onSimulator ? "rigctld -m 5002 on ar8000-sim 9600 baud" : "rigctld -m 1");
    state.counters["steps_per_s"] = stepsPerSecond;
}
BENCHMARK(BM_SweepThroughRigctld)->DenseRange(0, 1)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    RunWindowBenchmarks(argc, argv);
    std::printf("\n%-7s %6s %9s %8s %10s %10s %6s %8s\n", "run", "baud", "settle", "steps/s",
                "bytes/step", "wire lim/s", "ratio", "GUI cpu");
    for (const Row& r : Rows)
        if (r.Got.StepsPerSecond > 0)
            std::printf("%-7s %6d %6d ms %8.1f %10.1f %10.1f %6.2f %7.1f%%\n", r.Name, r.Baud,
                        r.SettleMs, r.Got.StepsPerSecond, r.Got.BytesPerStep, r.Got.WireLimit,
                        r.Got.StepsPerSecond / r.Got.WireLimit, 100 * r.Got.GuiShare);
    return 0;
}
