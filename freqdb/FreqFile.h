// The frequency file (.frq): one line per entry in tree order, tabs for indentation, then
// name, frequency or range, mode, switches and step, lined up at tab stops of 8 columns.
#pragma once

#include "FreqEntry.h"
#include "RegularFile.h"
#include "Scanner.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The mode names by mode index (bits 0-3 of the flags).
constexpr std::array<std::string_view, 6> ModeNames = {"WFM", "NFM", "AM", "USB", "LSB", "CW"};
// The switch letters in the order they are written; NoSwitches stands for none of them.
struct SwitchLetter {
    char Letter;
    int32_t Flag;
};
constexpr std::array<SwitchLetter, 4> SwitchLetters = {
    {{'T', FlagAttn}, {'A', FlagAuto}, {'M', FlagMute}, {'S', FlagSquelch}}};
constexpr char NoSwitches = '.';
// Blanks are the codes up to 32, control characters those below 32 (0 among both); codes from
// 128 on are ordinary characters of UTF-8 names.
constexpr bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}
constexpr bool IsControl(char c) {
    return static_cast<unsigned char>(c) < ' ';
}
// Written in place of a mode index that has no name, and of a name the format cannot carry.
constexpr int UnknownModeWrittenAs = 0;
constexpr std::string_view NamelessEntryWrittenAs = "(no name)";
// The fields of one line of a frequency file, as read.
struct FreqLine {
    static constexpr int NoMode = -1;
    std::size_t Depth = 0;
    std::string_view Name;
    int32_t LowerHz = 0;
    int32_t UpperHz = 0;
    int Mode = NoMode;
    int32_t Switches = 0;
    int32_t StepHz = 0;
};

// Splits one line into its fields; nothing for a line that holds only blanks.
std::optional<FreqLine> ParseFreqLine(std::string_view line);
// Written into a name in place of each control byte the line held there.
constexpr std::string_view ControlByteMark = "\xEF\xBF\xBD"; // U+FFFD
// The line with its control bytes (other than tabs, and carriage returns at its end) made
// harmless: in the name each becomes ControlByteMark, so that it shows and the name stays
// whole; in the indentation and between the fields each is left out, so that none changes a
// depth or ends a field. Returns line itself when it holds none, else the text put in buffer;
// note then says what was done, for the user.
std::string_view CleanFreqLine(std::string_view line, std::string& buffer, std::string* note);
// The line the writer writes for entry at depth, with its line feed.
std::string FreqFileLine(const FreqEntry& entry, int depth);

// The text a save writes, made a slice of lines at a time so that a large tree can be written
// out between other work: the same bytes as WriteFreqFile's. The tree must not change while
// slices are made (a change means starting again).
class FreqTextSlicer {
public:
    explicit FreqTextSlicer(const FreqEntry& root);
    // Appends the lines of up to count more entries to out; false once the last is appended.
    bool Slice(std::string& out, std::size_t count);

private:
    const FreqEntry* Root;
    const FreqEntry* Next;
    int Depth = 0;
};

// At most this many notes are kept of one reading; one more says how many were left out.
constexpr std::size_t MaxReadNotes = 100;

// Adds the entries of a file's lines, one line at a time, under a target entry.
class FreqFileReader {
public:
    explicit FreqFileReader(FreqEntry& target);
    // Reads one line; false when the line ends the reading (it lies too deep).
    bool Line(std::string_view line);
    int Count() const { return Added; }
    // What the reading had to change or leave out, by line number ("line 7: ..."), in order.
    std::vector<std::string> TakeNotes();

private:
    FreqEntry* MakeEntry(FreqEntry& parent, const FreqLine& line);
    void Note(std::string text);

    FreqEntry& Target;
    // The entry each depth's lines go under; null where the line above made no entry.
    std::vector<FreqEntry*> ParentAt;
    int Added = 0;
    int LineNumber = 0;
    std::string Cleaned; // the current line, when it had to be cleaned
    std::vector<std::string> Notes;
    std::size_t NotesLeftOut = 0;
};

// What reading a file gave.
struct FreqFileReport {
    int Added = 0;
    FileOpen Result = FileOpen::Missing;
    std::string Problem;            // when Refused: why, for the user
    std::vector<std::string> Notes; // as FreqFileReader's
    FileStamp Stamp;                // of the file read (Exists false when none was)
};

// Reads the file's entries under target; returns how many were added, 0 when the file
// cannot be opened. Only a regular file (or a link to one) of at most MaxFileBytes is read;
// report, when given, says what else happened.
int ReadFreqFile(FreqEntry& target, const std::filesystem::path& path,
                 FreqFileReport* report = nullptr);
// The same for a file's text held in memory; notes, when given, receives the reader's.
int ReadFreqText(FreqEntry& target, std::string_view text,
                 std::vector<std::string>* notes = nullptr);

// Writes size bytes of data to an open file: the count written, or -1 with errno set, as
// POSIX write. The seam through which tests make a save fail.
using FileWriteFunction = std::function<long(int fd, const char* data, std::size_t size)>;

// Saves everything below root, replacing the file only once the new one is safely on disk:
// 1 on success; 0 when it fails, leaving any old file as it was. why, when given, then says
// for the user what could not be done in which folder, with the system's reason, e.g.
// "cannot create a temporary file in /srv/radio (Permission denied). Save it in a folder you
// may write to."
int WriteFreqFile(const FreqEntry& root, const std::filesystem::path& path,
                  std::string* why = nullptr);
int WriteFreqFile(const FreqEntry& root, const std::filesystem::path& path,
                  const FileWriteFunction& write, std::string* why = nullptr);
// Replaces the file with bytes the way WriteFreqFile does (a temporary file beside it, synced,
// then renamed over it): a reader sees the old file or the new one, never half. False leaves
// any old file as it was, and says why as WriteFreqFile does. Not durable: the new file is not
// synced, for one written often whose loss in a power cut costs little (the settings).
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         std::string* why = nullptr, bool durable = true);
