#include "CsvExchange.h"
#include "CsvFields.h"
#include "FreqText.h"
#include "Scanner.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

// What CHIRP writes for a channel without duplex, tone or power of its own.
constexpr std::string_view ChirpNoOffset = "0.000000";
constexpr std::string_view ChirpDefaultTone = "88.5";
constexpr std::string_view ChirpDefaultDtcs = "023";
constexpr std::string_view ChirpDefaultPolarity = "NN";
constexpr std::string_view ChirpDefaultCrossMode = "Tone->Tone";
constexpr std::string_view ChirpDefaultPower = "50W";
// gqrx's own colour for a tag.
constexpr std::string_view GqrxTagColour = "#c0c0c0";
constexpr int MhzDecimals = 6;
constexpr int KhzDigits = 3;
constexpr int StepDecimals = 2;

// gqrx splits its lines at ';' with no quoting and trims each field; tags are split at ','.
std::string GqrxField(std::string_view field, bool tag) {
    std::string out;
    for (char c : TrimBlanks(field)) {
        const bool breaks = c == ';' || c == '\r' || c == '\n' || (tag && c == ',');
        out += breaks ? (tag ? ' ' : ',') : c;
    }
    return std::string(TrimBlanks(out));
}

struct ExportChannel {
    const FreqEntry* Entry;
    std::string Tag;
};

// The single frequencies below root in tree order; ranges without children into leftOut.
void Collect(const FreqEntry& root, std::vector<ExportChannel>& channels,
             std::vector<const FreqEntry*>& leftOut) {
    const FreqEntry* e = root.GetFirstChild();
    while (e) {
        if (e->IsSingle()) {
            const FreqEntry* parent = e->GetParent();
            channels.push_back({e, parent == &root ? std::string() : parent->GetName()});
        } else if (!e->GetFirstChild()) {
            leftOut.push_back(e);
        }
        if (e->GetFirstChild()) {
            e = e->GetFirstChild();
            continue;
        }
        while (e != &root && !e->GetNext())
            e = e->GetParent();
        e = e == &root ? nullptr : e->GetNext();
    }
}

std::string ChirpText(const std::vector<ExportChannel>& channels) {
    std::string out;
    for (std::size_t i = 0; i < ChirpColumns.size(); ++i) {
        if (i) out += ',';
        out += ChirpColumns[i];
    }
    out += "\r\n";
    int location = 0;
    for (const ExportChannel& ch : channels) {
        const FreqEntry& e = *ch.Entry;
        const std::string fields[] = {std::to_string(++location),
                                      CsvQuoted(e.GetName()),
                                      FormatScaledDecimal(e.GetMinFreq(), MhzDecimals, MhzDecimals),
                                      "",
                                      std::string(ChirpNoOffset),
                                      "",
                                      std::string(ChirpDefaultTone),
                                      std::string(ChirpDefaultTone),
                                      std::string(ChirpDefaultDtcs),
                                      std::string(ChirpDefaultPolarity),
                                      std::string(ChirpDefaultDtcs),
                                      std::string(ChirpDefaultCrossMode),
                                      std::string(ChirpModeName(e.GetFlags() & ModulationMask)),
                                      FormatScaledDecimal(e.GetStep(), KhzDigits, StepDecimals),
                                      "",
                                      std::string(ChirpDefaultPower),
                                      "",
                                      "",
                                      "",
                                      "",
                                      ""};
        static_assert(std::size(fields) == ChirpColumns.size());
        for (std::size_t i = 0; i < std::size(fields); ++i)
            out += (i ? "," : "") + fields[i];
        out += "\r\n";
    }
    return out;
}

std::string GqrxText(const std::vector<ExportChannel>& channels) {
    std::vector<std::string> tags;
    for (const ExportChannel& ch : channels) {
        const std::string tag = GqrxField(ch.Tag, true);
        if (!tag.empty() && std::find(tags.begin(), tags.end(), tag) == tags.end())
            tags.push_back(tag);
    }
    std::string out = std::string(GqrxTagHeader) + "; color\n";
    for (const std::string& tag : tags)
        out += tag + "; " + std::string(GqrxTagColour) + "\n";
    out += "\n";
    out += std::string(GqrxBookmarkHeader) + "; Name; Modulation; Bandwidth; Tags\n";
    for (const ExportChannel& ch : channels) {
        const FreqEntry& e = *ch.Entry;
        const int m = e.GetFlags() & ModulationMask;
        const std::string tag = GqrxField(ch.Tag, true);
        out += std::to_string(e.GetMinFreq()) + "; " + GqrxField(e.GetName(), false) + "; " +
               std::string(GqrxModeName(m)) + "; " + std::to_string(GqrxBandwidthHz(m)) + "; " +
               (tag.empty() ? std::string(GqrxUntagged) : tag) + "\n";
    }
    return out;
}

} // namespace

ExportResult ExportCsv(const FreqEntry& root, CsvFormat format) {
    std::vector<ExportChannel> channels;
    std::vector<const FreqEntry*> leftOut;
    Collect(root, channels, leftOut);
    ExportResult result;
    result.Text = format == CsvFormat::Gqrx ? GqrxText(channels) : ChirpText(channels);
    result.Channels = static_cast<int>(channels.size());
    result.LeftOut = static_cast<int>(leftOut.size());
    result.Report = "Exported " + std::to_string(result.Channels) + " channels; " +
                    std::to_string(result.LeftOut) + " ranges left out\n";
    for (const FreqEntry* e : leftOut)
        result.Report += "left out «" + e->GetName() + "» " + FreqToText(e->GetMinFreq()) + "-" +
                         FreqToText(e->GetMaxFreq()) + "\n";
    return result;
}
