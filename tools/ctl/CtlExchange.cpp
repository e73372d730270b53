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
    std::string why;
    const std::optional<std::string> text = ReadCsvFile(csvPath, why);
    if (!text) return Fail(err, csvPath + ": " + why);
    ImportResult result = ImportCsv(*text, std::filesystem::path(csvPath).stem().string(), nullptr);
    if (!result.Folder) {
        std::fputs(result.Report.c_str(), err);
        return ExitFileFailed;
    }
    FreqEntry root;
    root.Adopt(std::move(result.Folder));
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
