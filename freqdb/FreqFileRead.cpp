#include "FreqFile.h"

#include "FreqText.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {
char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Walks one line field by field.
class LineCursor {
public:
    explicit LineCursor(std::string_view text) : Text(text) {}

    std::size_t SkipBlanks() {
        std::size_t from = Pos;
        while (Pos < Text.size() && IsBlank(Text[Pos]))
            ++Pos;
        return Pos - from;
    }
    bool AtEnd() const { return Pos >= Text.size(); }
    bool Take(char c) {
        if (AtEnd() || Text[Pos] != c) return false;
        ++Pos;
        return true;
    }
    // The characters up to the first one that stop accepts (or the end).
    template <typename Stop> std::string_view Until(Stop stop) {
        std::size_t from = Pos;
        while (Pos < Text.size() && !stop(Text[Pos]))
            ++Pos;
        return Text.substr(from, Pos - from);
    }
    std::string_view Word() {
        SkipBlanks();
        return Until(IsBlank);
    }

private:
    std::string_view Text;
    std::size_t Pos = 0;
};

int ModeIndex(std::string_view word) {
    for (std::size_t i = 0; i < ModeNames.size(); ++i) {
        std::string_view name = ModeNames[i];
        if (word.size() == name.size() && std::equal(word.begin(), word.end(), name.begin(),
                                                     [](char a, char b) { return Upper(a) == b; }))
            return static_cast<int>(i);
    }
    return FreqLine::NoMode;
}

int32_t SwitchFlags(std::string_view word) {
    int32_t flags = 0;
    for (char c : word)
        for (const SwitchLetter& s : SwitchLetters)
            if (Upper(c) == s.Letter) flags |= s.Flag;
    return flags;
}
} // namespace

std::optional<FreqLine> ParseFreqLine(std::string_view text) {
    LineCursor cursor(text);
    FreqLine line;
    line.Depth = cursor.SkipBlanks();
    if (cursor.AtEnd()) return std::nullopt;
    line.Name = cursor.Until(IsControl);
    cursor.SkipBlanks(); // from the control character that ended the name on
    line.LowerHz = TextToFreq(cursor.Until([](char c) { return IsBlank(c) || c == '-'; }));
    line.UpperHz = cursor.Take('-') ? TextToFreq(cursor.Until(IsBlank)) : line.LowerHz;
    line.Mode = ModeIndex(cursor.Word());
    line.Switches = SwitchFlags(cursor.Word());
    line.StepHz = TextToFreq(cursor.Word());
    return line;
}

FreqFileReader::FreqFileReader(FreqEntry& target) : Target(target), ParentAt{&target} {}

bool FreqFileReader::Line(std::string_view text) {
    std::optional<FreqLine> line = ParseFreqLine(text);
    if (!line) return true; // a line of blanks only says nothing
    if (line->Depth >= ParentAt.size()) return false;
    FreqEntry* parent = ParentAt[line->Depth];
    FreqEntry* made = parent ? MakeEntry(*parent, *line) : nullptr;
    ParentAt.resize(line->Depth + 1);
    ParentAt.push_back(made);
    return true;
}

FreqEntry* FreqFileReader::MakeEntry(FreqEntry& parent, const FreqLine& line) {
    int32_t step = line.StepHz;
    if (step < MinEntryStep || step > MaxEntryStep) step = parent.GetStep();
    int32_t lower = line.LowerHz;
    int32_t upper = line.UpperHz;
    if (lower == 0 && upper == 0) {
        lower = parent.GetMinFreq();
        upper = parent.GetMaxFreq();
    }
    lower = std::max(lower, parent.GetMinFreq());
    upper = std::min(upper, parent.GetMaxFreq());
    int mode = line.Mode != FreqLine::NoMode ? line.Mode : parent.GetFlags() & ModulationMask;
    if (upper < lower || line.Name.empty()) return nullptr;

    std::unique_ptr<FreqEntry> entry = Target.New();
    entry->Store(line.Name, lower, upper, step, line.Switches | mode);
    FreqEntry* made = entry.get();
    if (!parent.Adopt(std::move(entry))) return nullptr;
    ++Added;
    return made;
}

int ReadFreqText(FreqEntry& target, std::string_view text) {
    FreqFileReader reader(target);
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!reader.Line(line)) break;
    }
    return reader.Count();
}

int ReadFreqFile(FreqEntry& target, const std::filesystem::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return 0;
    FreqFileReader reader(target);
    char* buffer = nullptr;
    std::size_t capacity = 0;
    ssize_t length;
    // getline reads lines of any length, growing the buffer as it must.
    while ((length = ::getline(&buffer, &capacity, file)) >= 0)
        if (!reader.Line(std::string_view(buffer, static_cast<std::size_t>(length)))) break;
    std::free(buffer);
    std::fclose(file);
    return reader.Count();
}
