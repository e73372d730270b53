// Arbitrary CSV text: read as rows, imported, exported in both formats, imported again.
#include "CsvExchange.h"
#include "CsvReader.h"
#include "FuzzChecks.h"
#include "FuzzUtil.h"
#include "Scanner.h"

#include <algorithm>
#include <string_view>
#include <tuple>
#include <vector>

namespace {

using ChannelValues = std::tuple<int32_t, std::string, int32_t, int32_t>;

// The single frequencies below root: frequency, name, modulation, step, by frequency.
std::vector<ChannelValues> Channels(const FreqEntry& root) {
    std::vector<ChannelValues> out;
    std::unique_ptr<FreqEntry> flat = root.Flatten();
    for (const FreqEntry* e = flat->GetFirstChild(); e; e = e->GetNext())
        out.emplace_back(e->GetMinFreq(), e->GetName(), e->GetFlags() & ModulationMask,
                         e->GetStep());
    std::sort(out.begin(), out.end());
    return out;
}

std::string RowsBroken(std::string_view text, CsvDialect dialect) {
    std::size_t lastLine = 0;
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n') +
                                                std::count(text.begin(), text.end(), '\r') + 1);
    for (const CsvRow& row : ReadCsv(text, dialect)) {
        if (row.Fields.empty() || row.Fields.size() > MaxCsvFields) return "a row's field count";
        if (row.Line <= lastLine || row.Line > lines) return "a row's line number";
        lastLine = row.Line;
    }
    return {};
}

// Exported in format and imported again, the channels are the same; gqrx holds no step and
// rewrites the separators in names.
std::string RoundTripBroken(const FreqEntry& folder, CsvFormat format) {
    const ExportResult exported = ExportCsv(folder, format);
    ImportResult back = ImportCsv(exported.Text, "back", nullptr);
    if (!back.Folder) return "the export imports nothing";
    std::vector<ChannelValues> before = Channels(folder), after = Channels(*back.Folder);
    if (before.size() != after.size()) return "the export imports another channel count";
    for (std::size_t i = 0; i < before.size(); ++i) {
        const auto& [freq, name, modulation, step] = before[i];
        const auto& [freq2, name2, modulation2, step2] = after[i];
        if (freq != freq2 || modulation != modulation2) return "a channel's frequency or mode";
        if (format == CsvFormat::Chirp && (name != name2 || step != step2))
            return "a CHIRP channel's name or step";
    }
    return {};
}

} // namespace

std::string CheckCsvImport(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string failed = RowsBroken(text, {});
    if (failed.empty()) failed = RowsBroken(text, {';', false});
    if (!failed.empty()) return "ReadCsv: " + failed;

    ImportResult result = ImportCsv(text, "fuzz", nullptr);
    if (!result.Report.starts_with("Imported ") && result.Folder) return "a report without count";
    if (!result.Folder) return result.Channels == 0 ? "" : "channels counted without a folder";
    FreqEntry root;
    root.Store("All Frequencies", MinEntryFreq, MaxEntryFreq, BlankEntryStep, 0);
    FreqEntry* folder = result.Folder.get();
    if (!root.Adopt(std::move(result.Folder))) return "the folder does not fit the top";
    failed = TreeRuleBroken(root);
    if (!failed.empty()) return "imported: " + failed;
    const std::vector<ChannelValues> channels = Channels(*folder);
    if (static_cast<int>(channels.size()) != result.Channels) return "the channel count";
    for (const auto& [freq, name, modulation, step] : channels)
        if (freq < ReceiverMinFreqHz || freq > ReceiverMaxFreqHz)
            return "a channel outside the receiver's range";
    for (CsvFormat format : {CsvFormat::Chirp, CsvFormat::Gqrx}) {
        failed = RoundTripBroken(*folder, format);
        if (!failed.empty()) return failed;
    }
    return {};
}
