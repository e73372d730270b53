// A CSV file of 10,000 to 1,000,000 channels imported: by the exchange library alone (read,
// checked, the folder built), and through the Freqs page into the window's database as Import
// CSV does it (the file read, the folder added to the database, the model and view told),
// watched from the event loop: ms until the folder is in the tree and the view laid out and
// painted, stall_ms the longest the GUI thread was held meanwhile; then the imported folder
// opened in the view (open_ms, open_stall_ms: its rows made and sorted, laid out, painted).
// peak_MB is the growth of the peak resident memory over one import, measured in a process
// of its own.
#include "BenchMain.h"
#include "BenchMemory.h"
#include "BenchWatch.h"
#include "BenchWindow.h"
#include "CsvExchange.h"
#include "FreqTreeModel.h"
#include "FreqsPageProbe.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeView>

#include <fstream>
#include <functional>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>

namespace {

constexpr int Sizes[] = {10000, 100000, 1000000};
constexpr int TagRun = 1000; // gqrx: a tag for each run of 1,000 bookmarks
constexpr int32_t FirstHz = 30000000;
constexpr int32_t ChannelHz = 1000; // a million channels fit below 1.1 GHz
constexpr int RunsPerFigure = 3;
constexpr int MemorySizes[] = {100000, 1000000};

std::string ChirpText(int rows) {
    std::ostringstream out;
    out << "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,"
           "DtcsPolarity,Mode,TStep,Skip,Comment\n";
    for (int i = 0; i < rows; ++i) {
        const int64_t hz = FirstHz + int64_t{i} * ChannelHz;
        out << i + 1 << ",Channel " << i << ',' << hz / 1000000 << '.' << std::setw(6)
            << std::setfill('0') << hz % 1000000 << std::setfill(' ')
            << ",,0.000000,,88.5,88.5,023,NN,FM,12.50,,\n";
    }
    return out.str();
}

std::string GqrxText(int rows) {
    std::ostringstream out;
    out << "# Tag name ; color\n";
    for (int t = 0; t < (rows + TagRun - 1) / TagRun; ++t)
        out << "Tag " << t << " ; #c0c0c0\n";
    out << "\n# Frequency ; Name ; Modulation ; Bandwidth ; Tags\n";
    for (int i = 0; i < rows; ++i)
        out << FirstHz + int64_t{i} * ChannelHz << " ; Channel " << i
            << " ; Narrow FM ; 10000 ; Tag " << i / TagRun << '\n';
    return out.str();
}

// The text of a file, made once.
const std::string& TextOf(CsvFormat format, int rows) {
    static std::map<std::pair<bool, int>, std::string> made;
    const bool gqrx = format == CsvFormat::Gqrx;
    std::string& text = made[{gqrx, rows}];
    if (text.empty()) text = gqrx ? GqrxText(rows) : ChirpText(rows);
    return text;
}

// Import CSV on the page: the window started on a small database, a list file beside it.
struct ImportWindow : BenchWindow {
    std::filesystem::path Csv;
    const FreqEntry* Imported = nullptr; // the folder, once in the tree
    ImportWindow(CsvFormat format, int rows)
        : BenchWindow([](const std::filesystem::path& frq) {
              std::ofstream(frq) << "Air\t118MHz-137MHz\tAM\t.\t25kHz\n";
          }),
          Csv(Folder.Path() / "list.csv") {
        std::ofstream(Csv) << TextOf(format, rows);
        Probe(&Freqs()).ShowCsvReport = [](const QString&, const QString&) {};
        QObject::connect(&Main->Db, &FrequencyDatabase::EntryAdded, [this](FreqEntry* e) {
            if (e->GetParent() == &Main->Db.Root() && e->GetName() == "list") Imported = e;
        });
    }
    // Into the root, until the folder is in the tree (and the view has shown it).
    Watched Import() {
        FreqsPageProbe p(Freqs());
        p.FreqList()->setCurrentIndex(p.FreqTree->IndexOf(&Main->Db.Root()));
        return Watch([this] { Freqs().ImportCsvFile(Csv); }, [this] { return Imported; });
    }
    // The folder opened in the view.
    Watched Open() {
        FreqsPageProbe p(Freqs());
        const QModelIndex folder = p.FreqTree->IndexOf(Imported);
        return Watch([&] { p.FreqList()->expand(folder); }, [] { return true; });
    }
};

// Measured apart before the benchmarks start (see Apart), by format and size.
std::map<std::pair<bool, int>, double> LibraryPeak, TreePeak;

void MeasureMemory(int argc, char** argv) {
    for (const CsvFormat format : {CsvFormat::Chirp, CsvFormat::Gqrx})
        for (const int rows : MemorySizes) {
            const std::pair<bool, int> key{format == CsvFormat::Gqrx, rows};
            double got[1];
            Apart<1>(
                [format, rows](double(&peak)[1]) {
                    const std::string& text = TextOf(format, rows);
                    peak[0] = PeakGrowth(
                        [&] { benchmark::DoNotOptimize(ImportCsv(text, "list", nullptr)); });
                },
                got);
            LibraryPeak[key] = got[0];
            Apart<1>(
                [format, rows, argc, argv](double(&peak)[1]) {
                    int count = argc;
                    QApplication app(count, argv);
                    ImportWindow win(format, rows);
                    peak[0] = PeakGrowth([&] {
                        if (!win.Import().Done) peak[0] = -1;
                    });
                },
                got);
            TreePeak[key] = got[0];
        }
}

void SetCounters(benchmark::State& state, int rows, double peakBytes) {
    if (peakBytes != 0) state.counters["peak_MB"] = peakBytes < 0 ? -1 : peakBytes / (1024 * 1024);
    state.counters["rows_per_s"] =
        benchmark::Counter(rows, benchmark::Counter::kIsIterationInvariantRate);
}

double PeakOf(const std::map<std::pair<bool, int>, double>& peaks, CsvFormat format, int rows) {
    auto it = peaks.find({format == CsvFormat::Gqrx, rows});
    return it == peaks.end() ? 0 : it->second;
}

void BM_ImportCsvText(benchmark::State& state, CsvFormat format, int rows) {
    const std::string& text = TextOf(format, rows);
    for (auto _ : state) {
        ImportResult result = ImportCsv(text, "list", nullptr);
        if (result.Channels != rows) state.SkipWithError("not every row imported");
        benchmark::DoNotOptimize(result);
    }
    SetCounters(state, rows, PeakOf(LibraryPeak, format, rows));
}

void BM_ImportIntoTree(benchmark::State& state, CsvFormat format, int rows) {
    for (auto _ : state) {
        ImportWindow win(format, rows);
        Probe(&win.Freqs()).ShowFreqMessage = [&](const QString& text) {
            state.SkipWithError(text.toStdString().c_str());
        };
        const Watched import = win.Import();
        if (!import.Done) state.SkipWithError("the folder did not reach the tree");
        const Watched open = win.Open();
        state.counters["ms"] = import.Ms;
        state.counters["stall_ms"] = import.LongestStallMs;
        state.counters["open_ms"] = open.Ms;
        state.counters["open_stall_ms"] = open.LongestStallMs;
    }
    SetCounters(state, rows, PeakOf(TreePeak, format, rows));
}

double Fastest(const std::vector<double>& values) {
    return *std::min_element(values.begin(), values.end());
}

void Register() {
    for (const auto& [name, format] :
         {std::pair{"chirp", CsvFormat::Chirp}, std::pair{"gqrx", CsvFormat::Gqrx}})
        for (const int rows : Sizes) {
            const std::string suffix = std::string(name) + "/" + std::to_string(rows);
            benchmark::RegisterBenchmark(("ImportCsvText/" + suffix).c_str(), BM_ImportCsvText,
                                         format, rows)
                ->Unit(benchmark::kMillisecond);
            // Each run one import, timed by Watch; the figures are the fastest runs'.
            benchmark::RegisterBenchmark(("ImportIntoTree/" + suffix).c_str(), BM_ImportIntoTree,
                                         format, rows)
                ->Iterations(1)
                ->Repetitions(RunsPerFigure)
                ->ComputeStatistics("min", Fastest)
                ->ReportAggregatesOnly(true)
                ->Unit(benchmark::kMillisecond);
        }
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    MeasureMemory(argc, argv);
    Register();
    RunWindowBenchmarks(argc, argv);
    return 0;
}
