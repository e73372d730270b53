// A CSV file of 100,000 channels imported: by the exchange library alone (read, checked, the
// folder built), and through the Freqs page into the window's tree as Import CSV does it
// (the file read, the folder copied into the tree, its nodes made and laid out). Each also
// gives peak_MB, the growth of the peak resident memory over one import, measured in a
// process of its own.
#include "BenchMain.h"
#include "BenchWindow.h"
#include "CsvExchange.h"
#include "FreqsPageProbe.h"
#include "WinEntry.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeWidget>

#include <fstream>
#include <functional>
#include <iomanip>
#include <malloc.h>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int Rows = 100000;
constexpr int Tags = 100; // gqrx: a tag for each run of 1,000 bookmarks
constexpr int32_t FirstHz = 30000000;
constexpr int32_t ChannelHz = 12500;

std::string ChirpText() {
    std::ostringstream out;
    out << "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,"
           "DtcsPolarity,Mode,TStep,Skip,Comment\n";
    for (int i = 0; i < Rows; ++i) {
        const int64_t hz = FirstHz + int64_t{i} * ChannelHz;
        out << i + 1 << ",Channel " << i << ',' << hz / 1000000 << '.' << std::setw(6)
            << std::setfill('0') << hz % 1000000 << std::setfill(' ')
            << ",,0.000000,,88.5,88.5,023,NN,FM,12.50,,\n";
    }
    return out.str();
}

std::string GqrxText() {
    std::ostringstream out;
    out << "# Tag name ; color\n";
    for (int t = 0; t < Tags; ++t)
        out << "Tag " << t << " ; #c0c0c0\n";
    out << "\n# Frequency ; Name ; Modulation ; Bandwidth ; Tags\n";
    for (int i = 0; i < Rows; ++i)
        out << FirstHz + int64_t{i} * ChannelHz << " ; Channel " << i
            << " ; Narrow FM ; 10000 ; Tag " << i / (Rows / Tags) << '\n';
    return out.str();
}

// A value from /proc/self/status ("VmRSS", "VmHWM"), in bytes.
double StatusBytes(const std::string& key) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1)) * 1024;
    return 0;
}

// How far the peak resident memory rose above the memory held before, over one run of work.
template <typename Work> double PeakGrowth(const Work& work) {
    const double before = StatusBytes("VmRSS");
    std::ofstream("/proc/self/clear_refs") << "5"; // the peak starts again from now
    work();
    return StatusBytes("VmHWM") - before;
}

// The peak growth of work run in a process of its own: in this one the heap keeps what an
// earlier benchmark freed, and the next import would reuse it unseen. Run while this process
// has one thread, so the child may go on as it likes. -1 when the child fails.
double PeakGrowthApart(const std::function<double()>& work) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        const double grown = work();
        const bool sent = write(fds[1], &grown, sizeof grown) == sizeof grown;
        _exit(sent ? 0 : 1);
    }
    close(fds[1]);
    double grown = -1;
    if (child < 0 || read(fds[0], &grown, sizeof grown) != sizeof grown) grown = -1;
    close(fds[0]);
    if (child > 0) waitpid(child, nullptr, 0);
    return grown;
}

// Import CSV on the page: the window started on a small database, a list file beside it.
struct ImportWindow : BenchWindow {
    std::filesystem::path Csv;
    explicit ImportWindow(CsvFormat format)
        : BenchWindow([](const std::filesystem::path& frq) {
              std::ofstream(frq) << "Air\t118MHz-137MHz\tAM\t.\t25kHz\n";
          }),
          Csv(Folder.Path() / "list.csv") {
        std::ofstream(Csv) << (format == CsvFormat::Gqrx ? GqrxText() : ChirpText());
        Probe(&Freqs()).ShowCsvReport = [](const QString&, const QString&) {};
    }
    // Into the root, and the tree shown again after it.
    bool Import() {
        Freqs().RootEntry()->SelectNode();
        const bool imported = Freqs().ImportCsvFile(Csv);
        QApplication::processEvents();
        return imported;
    }
    void RemoveFolder() {
        FreqEntry* folder = Probe(&Freqs()).SelectedEntry; // the folder just imported
        if (folder && folder->GetName() == "list") delete folder;
        QApplication::processEvents();
    }
};

// Measured apart before the benchmarks start (see PeakGrowthApart), by format.
double LibraryPeak[2] = {-1, -1};
double TreePeak[2] = {-1, -1};

void MeasureMemory(int argc, char** argv) {
    for (const CsvFormat format : {CsvFormat::Chirp, CsvFormat::Gqrx}) {
        const int i = format == CsvFormat::Gqrx ? 1 : 0;
        LibraryPeak[i] = PeakGrowthApart([format] {
            const std::string text = format == CsvFormat::Gqrx ? GqrxText() : ChirpText();
            return PeakGrowth([&] { benchmark::DoNotOptimize(ImportCsv(text, "list", nullptr)); });
        });
        TreePeak[i] = PeakGrowthApart([format, argc, argv] {
            int count = argc;
            QApplication app(count, argv);
            ImportWindow win(format);
            return PeakGrowth([&] { win.Import(); });
        });
    }
}

void SetCounters(benchmark::State& state, double peakBytes) {
    state.counters["peak_MB"] = peakBytes < 0 ? -1 : peakBytes / (1024 * 1024);
    state.counters["rows_per_s"] =
        benchmark::Counter(Rows, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ImportCsvText(benchmark::State& state, CsvFormat format) {
    const std::string text = format == CsvFormat::Gqrx ? GqrxText() : ChirpText();
    for (auto _ : state) {
        ImportResult result = ImportCsv(text, "list", nullptr);
        if (result.Channels != Rows) state.SkipWithError("not every row imported");
        benchmark::DoNotOptimize(result);
    }
    SetCounters(state, LibraryPeak[format == CsvFormat::Gqrx ? 1 : 0]);
}

void BM_ImportIntoTree(benchmark::State& state, CsvFormat format) {
    ImportWindow win(format);
    Probe(&win.Freqs()).ShowFreqMessage = [&](const QString& text) {
        state.SkipWithError(text.toStdString().c_str());
    };
    for (auto _ : state) {
        win.Import();
        state.PauseTiming();
        win.RemoveFolder();
        state.ResumeTiming();
    }
    SetCounters(state, TreePeak[format == CsvFormat::Gqrx ? 1 : 0]);
}

} // namespace

BENCHMARK_CAPTURE(BM_ImportCsvText, chirp, CsvFormat::Chirp)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ImportCsvText, gqrx, CsvFormat::Gqrx)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ImportIntoTree, chirp, CsvFormat::Chirp)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ImportIntoTree, gqrx, CsvFormat::Gqrx)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    MeasureMemory(argc, argv);
    RunWindowBenchmarks(argc, argv);
    return 0;
}
