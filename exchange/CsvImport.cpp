#include "CsvExchange.h"
#include "CsvFields.h"
#include "CsvReader.h"
#include "FreqFile.h"
#include "FreqText.h"
#include "Scanner.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {

// Bytes of a field quoted in the report; the rest is cut.
constexpr std::size_t MaxShownBytes = 40;

// One readable row.
struct Channel {
    std::size_t Line = 0;
    int64_t FreqHz = 0;
    std::string Name;
    std::string Mode; // empty: the row names none
    std::optional<int64_t> StepHz;
    std::string Tag; // empty: directly in the folder
};

struct ReadRows {
    std::vector<Channel> Channels;
    std::vector<std::pair<std::size_t, std::string>> Problems; // line, reason
};

// A field fit for a report line: control bytes as '?', cut at a UTF-8 character boundary.
std::string Shown(std::string_view field) {
    std::string out;
    for (char c : field) {
        if (out.size() >= MaxShownBytes && (static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            out += "...";
            break;
        }
        out += IsControl(c) ? '?' : c;
    }
    return out;
}

bool AllBlank(const CsvRow& row) {
    return std::all_of(row.Fields.begin(), row.Fields.end(),
                       [](const std::string& f) { return TrimBlanks(f).empty(); });
}

bool IsComment(const CsvRow& row) {
    return !row.Fields.empty() && TrimBlanks(row.Fields[0]).starts_with('#');
}

std::string_view FieldAt(const CsvRow& row, std::optional<std::size_t> column) {
    return column && *column < row.Fields.size() ? TrimBlanks(row.Fields[*column])
                                                 : std::string_view();
}

bool HasLetter(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

// A value with a unit goes through the program's frequency text; a bare one is in units of
// 10^scaleDigits Hz. Nothing when it is neither.
std::optional<int64_t> FreqOrBare(std::string_view text, int scaleDigits) {
    if (HasLetter(text)) {
        int hz = TextToFreq(text);
        return hz > 0 ? std::optional<int64_t>(hz) : std::nullopt;
    }
    return ParseScaledDecimal(text, scaleDigits);
}

// Fills the frequency of a channel, or records why the row cannot be one.
bool TakeFrequency(Channel& ch, std::string_view text, std::optional<int64_t> hz, ReadRows& out) {
    if (!hz) {
        out.Problems.push_back({ch.Line, "unreadable frequency \"" + Shown(text) + "\""});
        return false;
    }
    ch.FreqHz = *hz;
    return true;
}

ReadRows ReadChirp(const std::vector<CsvRow>& rows) {
    ReadRows out;
    std::optional<std::size_t> freqCol, nameCol, modeCol, stepCol, commentCol;
    bool header = false;
    for (const CsvRow& row : rows) {
        if (IsComment(row)) continue;
        if (!header) {
            header = true;
            for (std::size_t i = 0; i < row.Fields.size(); ++i) {
                std::string_view f = TrimBlanks(row.Fields[i]);
                if (f == "Frequency" && !freqCol) freqCol = i;
                if (f == "Name" && !nameCol) nameCol = i;
                if (f == "Mode" && !modeCol) modeCol = i;
                if (f == "TStep" && !stepCol) stepCol = i;
                if (f == "Comment" && !commentCol) commentCol = i;
            }
            continue;
        }
        if (AllBlank(row)) continue;
        Channel ch;
        ch.Line = row.Line;
        if (!freqCol || *freqCol >= row.Fields.size()) {
            out.Problems.push_back({row.Line, "missing columns"});
            continue;
        }
        std::string_view freq = FieldAt(row, freqCol);
        if (!TakeFrequency(ch, freq, ParseScaledDecimal(freq, 6), out)) continue;
        ch.Name = std::string(FieldAt(row, nameCol));
        if (ch.Name.empty()) ch.Name = std::string(FieldAt(row, commentCol));
        ch.Mode = std::string(FieldAt(row, modeCol));
        if (auto step = ParseScaledDecimal(FieldAt(row, stepCol), 3); step && *step > 0)
            ch.StepHz = step;
        out.Channels.push_back(std::move(ch));
    }
    return out;
}

// gqrx's own reader: '#' lines are comments, two fields a tag and its colour, five (or more,
// from a later version) a bookmark.
ReadRows ReadGqrx(const std::vector<CsvRow>& rows) {
    ReadRows out;
    for (const CsvRow& row : rows) {
        if (IsComment(row) || AllBlank(row) || row.Fields.size() == 2) continue;
        if (row.Fields.size() < GqrxBookmarkFields) {
            out.Problems.push_back({row.Line, "missing columns"});
            continue;
        }
        Channel ch;
        ch.Line = row.Line;
        std::string_view freq = TrimBlanks(row.Fields[0]);
        if (!TakeFrequency(ch, freq, ParseScaledDecimal(freq, 0), out)) continue;
        ch.Name = std::string(TrimBlanks(row.Fields[1]));
        ch.Mode = std::string(TrimBlanks(row.Fields[2]));
        std::string_view tags = row.Fields[4];
        std::string_view first = TrimBlanks(tags.substr(0, tags.find(',')));
        if (first != GqrxUntagged) ch.Tag = std::string(first);
        out.Channels.push_back(std::move(ch));
    }
    return out;
}

ReadRows ReadPlain(const std::vector<CsvRow>& rows) {
    ReadRows out;
    bool header = false;
    for (const CsvRow& row : rows) {
        if (!header) {
            header = true;
            continue;
        }
        if (AllBlank(row)) continue;
        Channel ch;
        ch.Line = row.Line;
        std::string_view freq = FieldAt(row, 0);
        if (!TakeFrequency(ch, freq, FreqOrBare(freq, 6), out)) continue;
        ch.Name = std::string(FieldAt(row, 1));
        ch.Mode = std::string(FieldAt(row, 2));
        if (auto step = FreqOrBare(FieldAt(row, 3), 3); step && *step > 0) ch.StepHz = step;
        out.Channels.push_back(std::move(ch));
    }
    return out;
}

std::string_view ModulationName(int32_t flags) {
    const std::size_t m = static_cast<std::size_t>(flags & ModulationMask);
    return ModeNames[m < ModeNames.size() ? m : UnknownModeWrittenAs];
}

std::string FreqShown(const Channel& ch) {
    return ch.FreqHz <= std::numeric_limits<int32_t>::max()
               ? FreqToText(static_cast<int>(ch.FreqHz))
               : FormatScaledDecimal(ch.FreqHz, 6, 0) + "MHz";
}

// The name cut to the entry's limit with no blanks at its ends, which a reader would drop: so
// the name reads back as itself.
std::string FitName(std::string_view name) {
    return std::string(TrimBlanks(CutName(TrimBlanks(name))));
}

// Builds the folder from the readable rows, line by line.
class FolderBuilder {
public:
    FolderBuilder(std::string_view folderName, const FreqEntry* into) : Into(into) {
        LowHz = std::max<int32_t>(ReceiverMinFreqHz, into ? into->GetMinFreq() : MinEntryFreq);
        HighHz = std::min<int32_t>(ReceiverMaxFreqHz, into ? into->GetMaxFreq() : MaxEntryFreq);
        Flags = into ? into->GetFlags() : ImportDefaultModulation;
        StepHz = into ? into->GetStep() : ImportDefaultStepHz;
        Folder = std::make_unique<FreqEntry>();
        Folder->Store(folderName, LowHz, HighHz, StepHz, Flags);
    }

    bool HoldsChannels() const { return LowHz < HighHz; }

    // Adds the channel, or counts it skipped; either way notes what the report must say.
    void Add(const Channel& ch, std::vector<std::pair<std::size_t, std::string>>& notes,
             int& skipped) {
        if (ch.FreqHz < ReceiverMinFreqHz || ch.FreqHz > ReceiverMaxFreqHz) {
            notes.push_back({ch.Line, FreqShown(ch) + " outside the receiver's range"});
            ++skipped;
            return;
        }
        if (ch.FreqHz < LowHz || ch.FreqHz > HighHz) {
            notes.push_back({ch.Line, FreqShown(ch) + " outside «" +
                                          (Into ? Into->GetName() : Folder->GetName()) +
                                          "»'s range"});
            ++skipped;
            return;
        }
        int32_t flags = Flags;
        if (!ch.Mode.empty()) {
            const int m = ModulationOfModeName(ch.Mode);
            if (m >= 0)
                flags = (Flags & ~ModulationMask) | m;
            else
                notes.push_back({ch.Line, "unknown mode \"" + Shown(ch.Mode) + "\" kept as " +
                                              std::string(ModulationName(Flags))});
        }
        const int32_t freqHz = static_cast<int32_t>(ch.FreqHz);
        const int32_t stepHz = ch.StepHz ? NearestReceiverStep(*ch.StepHz) : StepHz;
        auto entry = std::make_unique<FreqEntry>();
        entry->Store(FitName(ch.Name), freqHz, freqHz, stepHz, flags);
        FreqEntry* parent = ParentFor(ch.Tag);
        auto seen = Seen.find(freqHz);
        bool earlierGone = false;
        if (seen != Seen.end()) {
            notes.push_back({ch.Line, "replaces line " + std::to_string(seen->second.Line)});
            // Under the same parent Adopt replaces it in its place.
            earlierGone = seen->second.Entry->GetParent() != parent;
            if (earlierGone) std::unique_ptr<FreqEntry>(seen->second.Entry)->Unlink();
        }
        FreqEntry* added = entry.get();
        if (!parent->Adopt(std::move(entry))) {
            notes.push_back({ch.Line, "refused by the folder"});
            ++skipped;
            if (earlierGone) Seen.erase(seen);
            return;
        }
        Seen[freqHz] = {ch.Line, added};
    }

    int Channels() const { return static_cast<int>(Seen.size()); }

    // Tag folders whose channels were all replaced from elsewhere are of no use.
    std::unique_ptr<FreqEntry> Finish() {
        for (auto& [name, tagFolder] : TagFolders)
            if (!tagFolder->GetFirstChild()) std::unique_ptr<FreqEntry>(tagFolder)->Unlink();
        return std::move(Folder);
    }

private:
    struct SeenChannel {
        std::size_t Line;
        FreqEntry* Entry;
    };

    FreqEntry* ParentFor(const std::string& tag) {
        if (tag.empty()) return Folder.get();
        const std::string name = FitName(tag);
        auto it = TagFolders.find(name);
        if (it != TagFolders.end()) return it->second;
        auto sub = std::make_unique<FreqEntry>();
        sub->Store(name, LowHz, HighHz, StepHz, Flags);
        FreqEntry* raw = sub.get();
        if (!Folder->Adopt(std::move(sub))) return Folder.get();
        TagFolders[name] = raw;
        return raw;
    }

    const FreqEntry* Into;
    int32_t LowHz = 0;
    int32_t HighHz = 0;
    int32_t Flags = 0;
    int32_t StepHz = 0;
    std::unique_ptr<FreqEntry> Folder;
    std::map<std::string, FreqEntry*> TagFolders;
    std::unordered_map<int32_t, SeenChannel> Seen;
};

} // namespace

ImportResult ImportCsv(std::string_view text, std::string_view folderName, const FreqEntry* into) {
    ImportResult result;
    result.Format = DetectCsvFormat(text);
    const std::string folder = CutName(folderName);
    if (result.Format == CsvFormat::Unknown) {
        result.Report = "Not a CHIRP, gqrx bookmarks or Frequency,Name CSV file\n";
        return result;
    }
    FolderBuilder builder(folder, into);
    if (!builder.HoldsChannels()) {
        result.Report = "«" + (into ? into->GetName() : folder) + "» holds no range for channels\n";
        return result;
    }
    ReadRows read;
    if (result.Format == CsvFormat::Gqrx)
        read = ReadGqrx(ReadCsv(text, {';', false}));
    else if (result.Format == CsvFormat::Chirp)
        read = ReadChirp(ReadCsv(text));
    else
        read = ReadPlain(ReadCsv(text));

    std::vector<std::pair<std::size_t, std::string>> notes = std::move(read.Problems);
    result.Skipped = static_cast<int>(notes.size());
    for (const Channel& ch : read.Channels)
        builder.Add(ch, notes, result.Skipped);
    result.Channels = builder.Channels();
    std::stable_sort(notes.begin(), notes.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    result.Report = "Imported " + std::to_string(result.Channels) + " channels into «" + folder +
                    "»; " + std::to_string(result.Skipped) + " rows skipped\n";
    for (const auto& [line, reason] : notes)
        result.Report += "line " + std::to_string(line) + ": " + reason + "\n";
    if (result.Channels > 0) result.Folder = builder.Finish();
    return result;
}

CsvFormat DetectCsvFormat(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        line = TrimBlanks(line);
        if (line.empty()) continue;
        if (line.starts_with('#')) {
            if ((line.starts_with(GqrxTagHeader) || line.starts_with(GqrxBookmarkHeader)) &&
                line.find(';') != std::string_view::npos)
                return CsvFormat::Gqrx;
            continue; // CHIRP keeps comment lines above its header
        }
        // A quoted header field could hold a line end; no header of ours does.
        const std::vector<CsvRow> rows = ReadCsv(line);
        if (rows.empty()) return CsvFormat::Unknown;
        const std::vector<std::string>& fields = rows[0].Fields;
        const std::string_view first = TrimBlanks(fields[0]);
        if (first == "Location" &&
            std::any_of(fields.begin(), fields.end(),
                        [](const std::string& f) { return TrimBlanks(f) == "Frequency"; }))
            return CsvFormat::Chirp;
        return EqualNoCase(first, PlainFrequencyColumn) ? CsvFormat::Plain : CsvFormat::Unknown;
    }
    return CsvFormat::Unknown;
}

std::optional<std::string> ReadCsvFile(const std::filesystem::path& path, std::string& why) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        why = "it is not a file that can be read";
        return std::nullopt;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (!ec && size > MaxCsvFileBytes) {
        why = "it is larger than any list of channels (" + std::to_string(size / (1024 * 1024)) +
              " MB)";
        return std::nullopt;
    }
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    std::string bytes(ec ? 0 : static_cast<std::size_t>(size), '\0');
    if (ec || !in || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        why = errno ? std::strerror(errno) : "it could not be read";
        return std::nullopt;
    }
    return bytes;
}
