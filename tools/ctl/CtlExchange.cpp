// The file commands of tunerix-ctl: CSV frequency lists of other programs to and from
// frequency files.
#include "CsvExchange.h"
#include "Ctl.h"
#include "FreqEntry.h"
#include "FreqFile.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

// Larger than any frequency list; a bigger file is refused rather than read into memory.
constexpr std::uintmax_t MaxCsvFileBytes = 256u * 1024 * 1024;

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::string& problem) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        problem = path.string() + ": not a readable file";
        return std::nullopt;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > MaxCsvFileBytes) {
        problem = path.string() + (ec ? ": not a readable file" : ": too large for a list");
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!in.read(bytes.data(), static_cast<std::streamsize>(size))) {
        problem = path.string() + ": not a readable file";
        return std::nullopt;
    }
    return bytes;
}

// The output must not be the file read: the command would destroy its own input.
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec);
}

int Fail(std::FILE* err, const std::string& message) {
    std::fprintf(err, "tunerix-ctl: %s\n", message.c_str());
    return ExitFileFailed;
}

int Import(const CtlOptions& options, std::FILE* out, std::FILE* err) {
    const std::string& csvPath = options.Argument;
    if (SameFile(csvPath, options.File)) return Fail(err, options.File + ": is the file read");
    std::string problem;
    std::optional<std::string> text = ReadWholeFile(csvPath, problem);
    if (!text) return Fail(err, problem);
    ImportResult result = ImportCsv(*text, std::filesystem::path(csvPath).stem().string(), nullptr);
    if (!result.Folder) {
        std::fputs(result.Report.c_str(), err);
        return ExitFileFailed;
    }
    FreqEntry root;
    root.Adopt(std::move(result.Folder));
    std::string why;
    if (!WriteFreqFile(root, options.File, &why))
        return Fail(err, options.File + ": cannot be written: " + why);
    std::fputs(result.Report.c_str(), out);
    return ExitOk;
}

int Export(const CtlOptions& options, std::FILE* out, std::FILE* err) {
    const std::string& frqPath = options.Argument;
    if (SameFile(frqPath, options.File)) return Fail(err, options.File + ": is the file read");
    FreqEntry root;
    if (ReadFreqFile(root, frqPath) <= 0)
        return Fail(err, frqPath + ": no frequency entries (missing, unreadable or empty)");
    const ExportResult result =
        ExportCsv(root, options.Format == "gqrx" ? CsvFormat::Gqrx : CsvFormat::Chirp);
    std::string why;
    if (!WriteFileAtomically(options.File, result.Text, &why))
        return Fail(err, options.File + ": cannot be written: " + why);
    std::fputs(result.Report.c_str(), out);
    return ExitOk;
}

} // namespace

bool IsExchangeCommand(const std::string& name) {
    return name == "import" || name == "export";
}

bool ExchangeFormatValid(const std::string& format) {
    return format == "chirp" || format == "gqrx";
}

int RunExchangeCommand(const CtlOptions& options, std::FILE* out, std::FILE* err) {
    return options.Command == "import" ? Import(options, out, err) : Export(options, out, err);
}
