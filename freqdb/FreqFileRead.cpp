/*
 * Turns an indented text list of frequencies into entries below a target entry. Each line is
 * cleaned of stray control bytes, split into its fields, and then made into an entry under the
 * parent that its indentation selects. The reader object carries the state between lines: the last
 * entry at each depth, the line number, the notes and the count. Lines must therefore reach it in
 * file order, and feeding stops once it returns false. The text and file entry points differ in
 * where the lines come from and in what they report.
 */
#include "FreqFile.h"

#include "FreqText.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {
// Raises ASCII letters only, whatever the locale, so the bytes of a UTF-8 sequence pass unchanged.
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
    // Gives an empty view once the line is used up, so ParseFreqLine needs no check for fields
    // missing at the end.
    std::string_view Word() {
        SkipBlanks();
        return Until(IsBlank);
    }

private:
    std::string_view Text;
    std::size_t Pos = 0;
};

// Matches the whole word. Only the word is raised, so ModeNames must hold capitals for the
// comparison to succeed.
int ModeIndex(std::string_view word) {
    for (std::size_t i = 0; i < ModeNames.size(); ++i) {
        std::string_view name = ModeNames[i];
        if (word.size() == name.size() && std::equal(word.begin(), word.end(), name.begin(),
                                                     [](char a, char b) { return Upper(a) == b; }))
            return static_cast<int>(i);
    }
    return FreqLine::NoMode;
}

// Letters not in the table are ignored, and order and repeats make no difference.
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
    // Each leading blank counts as one level.
    line.Depth = cursor.SkipBlanks();
    if (cursor.AtEnd()) return std::nullopt;
    line.Name = cursor.Until(IsControl);
    cursor.SkipBlanks(); // from the control character that ended the name on
    line.LowerHz = TextToFreq(cursor.Until([](char c) { return IsBlank(c) || c == '-'; }));
    // The dash must follow the lower frequency directly: "118-137" is a range, while "118" alone
    // gives both bounds the same value.
    line.UpperHz = cursor.Take('-') ? TextToFreq(cursor.Until(IsBlank)) : line.LowerHz;
    line.Mode = ModeIndex(cursor.Word());
    line.Switches = SwitchFlags(cursor.Word());
    line.StepHz = TextToFreq(cursor.Word());
    return line;
}

namespace {

bool IsStrayControl(char c) {
    return IsControl(c) && c != '\t';
}

// "0, 27": the codes of the control bytes, each once.
std::string CodeList(const std::vector<int>& codes) {
    std::string text;
    for (int code : codes)
        text += (text.empty() ? "" : ", ") + std::to_string(code);
    return text;
}

std::string Plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

// Returns a view either of line itself or of buffer, so both must stay alive and unchanged while
// the result is used. When there is nothing to clean, buffer and note are left untouched, and an
// empty note tells Line that there is nothing to report.
std::string_view CleanFreqLine(std::string_view line, std::string& buffer, std::string* note) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1); // the line end, CR LF included
    if (std::none_of(line.begin(), line.end(), IsStrayControl)) return line;
    buffer.clear();
    // Only moves forward: the first non-blank starts the name and the next tab ends it.
    enum { Indentation, Name, Fields } part = Indentation;
    std::size_t marked = 0, left = 0;
    std::vector<int> codes;
    for (char c : line) {
        if (IsStrayControl(c)) {
            const int code = static_cast<unsigned char>(c);
            if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
            // Left in the name, the byte would end it early in ParseFreqLine, so a mark takes its
            // place. Elsewhere it is dropped, which keeps it from counting as indentation or as
            // part of a field.
            if (part == Name) {
                buffer += ControlByteMark;
                ++marked;
            } else {
                ++left;
            }
            continue;
        }
        if (part == Indentation && !IsBlank(c))
            part = Name;
        else if (part == Name && c == '\t')
            part = Fields;
        buffer += c;
    }
    if (note) {
        std::sort(codes.begin(), codes.end());
        *note = Plural(marked + left, "control byte", "control bytes") +
                (codes.size() == 1 ? " (code " : " (codes ") + CodeList(codes) + "): ";
        if (marked) *note += Plural(marked, "is", "are") + " shown as \uFFFD in the name";
        if (marked && left) *note += ", ";
        if (left) *note += Plural(left, "is", "are") + " left out around it";
    }
    return buffer;
}

// Depth 0 belongs to the target itself, so the first line with content must not be indented.
FreqFileReader::FreqFileReader(FreqEntry& target) : Target(target), ParentAt{&target} {}

// Past MaxReadNotes only a count is kept, which TakeNotes turns into one closing note. A badly
// damaged file thus cannot fill memory with messages.
void FreqFileReader::Note(std::string text) {
    if (Notes.size() < MaxReadNotes)
        Notes.push_back("line " + std::to_string(LineNumber) + ": " + std::move(text));
    else
        ++NotesLeftOut;
}

std::vector<std::string> FreqFileReader::TakeNotes() {
    if (NotesLeftOut)
        Notes.push_back("and " + Plural(NotesLeftOut, "more line", "more lines") + " like these");
    NotesLeftOut = 0;
    return std::move(Notes);
}

// Returns false only when reading has to stop. Blank lines count too, so the numbers in the notes
// match the file.
bool FreqFileReader::Line(std::string_view text) {
    ++LineNumber;
    std::string cleaning;
    text = CleanFreqLine(text, Cleaned, &cleaning);
    if (!cleaning.empty()) Note(std::move(cleaning));
    std::optional<FreqLine> line = ParseFreqLine(text);
    if (!line) return true; // a line of blanks only says nothing
    // After a line at depth 1 ParentAt holds three items, for depths 0 to 2. A next line at depth
    // 2 is its child, while depth 3 has no parent to go to.
    if (line->Depth >= ParentAt.size()) {
        Note("it lies more than one level below the line above it: the reading stopped "
             "there, and the rest of the file was not read");
        return false;
    }
    FreqEntry* parent = ParentAt[line->Depth];
    FreqEntry* made = parent ? MakeEntry(*parent, *line) : nullptr;
    // Only the line itself is told: the lines below it go with it.
    if (parent && !made)
        Note("no entry made (its range lies outside its folder's, or its folder is a single "
             "frequency); the lines below it make none either");
    // Drops what lay deeper than this line, then offers its entry as parent for the next depth. A
    // null is stored as well: it keeps the depths right and makes the lines below be skipped
    // without a note each.
    ParentAt.resize(line->Depth + 1);
    ParentAt.push_back(made);
    return true;
}

// Fills in from the parent what the line leaves open. Null means that nothing was added.
FreqEntry* FreqFileReader::MakeEntry(FreqEntry& parent, const FreqLine& line) {
    int32_t step = line.StepHz;
    if (step < MinEntryStep || step > MaxEntryStep) step = parent.GetStep();
    int32_t lower = line.LowerHz;
    int32_t upper = line.UpperHz;
    // Two zero bounds stand for the parent's whole range.
    if (lower == 0 && upper == 0) {
        lower = parent.GetMinFreq();
        upper = parent.GetMaxFreq();
    }
    // Under a parent of 118 to 137, a line of 100 to 200 is cut to 118 to 137. One of 140 to 150
    // becomes 140 to 137, and the reversed bounds below tell that nothing is left.
    lower = std::max(lower, parent.GetMinFreq());
    upper = std::min(upper, parent.GetMaxFreq());
    int mode = line.Mode != FreqLine::NoMode ? line.Mode : parent.GetFlags() & ModulationMask;
    if (upper < lower || line.Name.empty()) return nullptr;

    std::unique_ptr<FreqEntry> entry = Target.New();
    entry->Store(line.Name, lower, upper, step, line.Switches | mode);
    // Taken before the move, which leaves entry empty; the parent owns the object once it is
    // adopted.
    FreqEntry* made = entry.get();
    if (!parent.Adopt(std::move(entry))) return nullptr;
    ++Added;
    return made;
}

int ReadFreqText(FreqEntry& target, std::string_view text, std::vector<std::string>* notes) {
    FreqFileReader reader(target);
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Without a final newline the rest is the last line; with one, no extra empty line
        // follows.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!reader.Line(line)) break;
    }
    if (notes) *notes = reader.TakeNotes();
    return reader.Count();
}

int ReadFreqFile(FreqEntry& target, const std::filesystem::path& path, FreqFileReport* report) {
    OpenedFile opened = OpenRegularFile(path);
    // Filled in before the early return, so the caller learns why a file was not opened.
    if (report) {
        *report = {};
        report->Result = opened.Result;
        report->Problem = opened.Problem;
        report->Stamp = opened.Stamp;
    }
    if (opened.Result != FileOpen::Opened) return 0;
    // On success the stream owns the descriptor and fclose closes it; only after a failure must it
    // be closed by hand.
    std::FILE* file = ::fdopen(opened.Fd, "rb");
    if (!file) {
        ::close(opened.Fd);
        return 0;
    }
    FreqFileReader reader(target);
    char* buffer = nullptr;
    std::size_t capacity = 0;
    std::uintmax_t total = 0;
    ssize_t length;
    // getline reads lines of any length, growing the buffer as it must; a file that grows
    // while it is read is read up to the bound.
    while (total < MaxFileBytes && (length = ::getline(&buffer, &capacity, file)) >= 0) {
        total += static_cast<std::uintmax_t>(length);
        // The length comes from getline, so zero bytes inside a line do not cut it short. The
        // newline is still there, and CleanFreqLine removes it.
        if (!reader.Line(std::string_view(buffer, static_cast<std::size_t>(length)))) break;
    }
    // The buffer belongs to the caller even when getline fails or never ran; freeing null is
    // harmless.
    std::free(buffer);
    std::fclose(file);
    if (report) {
        report->Added = reader.Count();
        report->Notes = reader.TakeNotes();
    }
    return reader.Count();
}
