// Frequency lists in the CSV files other programs read and write, to and from entry trees:
// CHIRP's CSV, gqrx's bookmarks.csv, and a plain "Frequency,Name[,Mode[,Step]]" list.
//
// The plain list has a header row whose first field is "Frequency". A frequency with a unit
// ("145.5MHz", "118000k", "7000Hz") is read as the program reads typed text; a bare number
// ("145.5", "433") is in MHz, as such lists are written. A step with a unit likewise; a bare
// step is in kHz.
#pragma once

#include "FreqEntry.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

enum class CsvFormat { Unknown, Chirp, Gqrx, Plain };

// The receiver's range (AR8000::MinFrequency, MaxFrequency): rows outside it are refused.
constexpr int32_t ReceiverMinFreqHz = 100000;
constexpr int32_t ReceiverMaxFreqHz = 1950000000;
// The modulation of channels whose row names none, when the folder they go into has no
// modulation of its own (an import at the top of the tree).
constexpr int32_t ImportDefaultModulation = 1; // NFM
constexpr int32_t ImportDefaultStepHz = 12500;

// Which of the formats the text is: the CHIRP header ("Location,...,Frequency,..."), the
// gqrx tag or bookmark header ("# Tag name ; color", "# Frequency ; ..."), or the plain
// header; Unknown for anything else.
CsvFormat DetectCsvFormat(std::string_view text);

struct ImportResult {
    // The new folder named after the file, holding the channels; null when nothing could be
    // imported.
    std::unique_ptr<FreqEntry> Folder;
    CsvFormat Format = CsvFormat::Unknown;
    int Channels = 0;
    int Skipped = 0;
    // "Imported N channels into «folder»; M rows skipped", then one "line L: reason" per row
    // skipped or changed, each line ending with a line feed.
    std::string Report;
};

// Reads the channels of text into a new folder. into is the entry the folder will go under
// (null: the top of the tree): the folder spans its range within the receiver's and takes its
// modulation and step. A row outside that range is refused, rather than clamped to the edge.
// A row's mode names one of the six modulations or keeps the folder's; its step (CHIRP's
// TStep in kHz, the plain list's Step) becomes the receiver's nearest step, and a row without
// one keeps the folder's. A later row of an equal frequency replaces the earlier one. In the
// bookmarks format each channel goes into the sub-folder of its first tag ("Untagged": none).
ImportResult ImportCsv(std::string_view text, std::string_view folderName, const FreqEntry* into);

// Far larger than any list of channels; a bigger file is refused rather than read whole.
constexpr std::uintmax_t MaxCsvFileBytes = 256u * 1024 * 1024;
// The whole list file, or nothing with why saying so ("it is not a file that can be read",
// "it is larger than any list of channels (300 MB)", the system's reason).
std::optional<std::string> ReadCsvFile(const std::filesystem::path& path, std::string& why);

struct ExportResult {
    std::string Text;
    int Channels = 0;
    int LeftOut = 0;
    // "Exported N channels; M ranges left out", then "left out «name» LOW-HIGH" per range.
    std::string Report;
};

// The single frequencies below root, depth first, as a CHIRP or gqrx file (any other format
// gives the CHIRP one). Channels are numbered from 1 in that order; in the bookmarks each
// channel's tag is the name of the folder it lies in (none directly below root), and since
// gqrx splits at ';' and tags at ',' without quoting, those become ',' in names and blanks in
// tags. Ranges without children, which neither format holds, are left out and listed in the
// report; a range with children is a folder and only its channels are written.
ExportResult ExportCsv(const FreqEntry& root, CsvFormat format);
