// The Freqs page's CSV commands: Import CSV adds the channels of a CHIRP or gqrx file as a
// new folder, Export CSV writes a folder's channels for those programs. The exchange library
// reads, checks and writes; this file chooses the place in the tree and tells the user.
#include "FreqsPage.h"

#include "FreqTreeView.h"

#include "CsvReportDialog.h"
#include "FreqFile.h"

#include <QFileDialog>
#include <QLineEdit>

#include <cstring>
#include <fstream>
#include <optional>

namespace {

constexpr const char* ImportFilter = "CSV Files (*.csv);;All Files (*)";
constexpr const char* ChirpFilter = "CHIRP CSV (*.csv)";
constexpr const char* GqrxFilter = "gqrx bookmarks (*.csv)";
constexpr const char* CsvSuffix = "csv";

QString Quoted(const std::string& name) {
    return QStringLiteral("«%1»").arg(QString::fromStdString(name));
}

// Compares the files themselves rather than the spelling of the paths, so a link to the same file
// matches too. The overload with an error code does not throw; when a path cannot be resolved, as
// with an export name that does not exist yet, the answer is false.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec);
}

} // namespace

void FreqsPage::BuildCsvDialogs() {
    FreqImportDialog = new QFileDialog(this, tr("Import Channels From..."));
    FreqImportDialog->setAcceptMode(QFileDialog::AcceptOpen);
    FreqImportDialog->setFileMode(QFileDialog::ExistingFile);
    FreqImportDialog->setNameFilter(tr(ImportFilter));
    FreqExportDialog = new QFileDialog(this, tr("Export Channels As..."));
    FreqExportDialog->setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without a suffix gets this one: "repeaters" is saved as "repeaters.csv".
    FreqExportDialog->setDefaultSuffix(QString::fromLatin1(CsvSuffix));
    // Both filters match *.csv, so the name of the file cannot tell the format;
    // FreqExportMenuClick reads it from the filter chosen here.
    FreqExportDialog->setNameFilters({tr(ChirpFilter), tr(GqrxFilter)});
    for (QFileDialog* d : {FreqImportDialog, FreqExportDialog})
        d->setOption(QFileDialog::DontUseNativeDialog);
    ShowCsvReport = [this](const QString& title, const QString& report) {
        CsvReportDialog box(this, title, report);
        box.exec();
    };
}

// With nothing selected this is the root. A single frequency cannot take channels, so its parent
// stands in for it; a range entry is returned as it is.
FreqEntry* FreqsPage::SelectedFolder() const {
    FreqEntry* entry = SelectedEntry ? SelectedEntry : &Db.Root();
    if (entry && entry->IsSingle() && entry->GetParent()) entry = entry->GetParent();
    return entry;
}

void FreqsPage::FreqImportMenuClick() {
    const QString chosen = RunFileDialog(*FreqImportDialog);
    if (!chosen.isEmpty()) ImportCsvFile(chosen.toStdString());
}

// True means the import is finished for a small file but only begun for a large one, whose failure
// is then told by FinishImport alone. Both ways share the read lambda and FinishImport.
bool FreqsPage::ImportCsvFile(const std::filesystem::path& path) {
    FreqEntry* target = SelectedFolder();
    if (!target) return false;
    if (Reading) {
        Host.ShowProblem(tr("A file is still being read; import %1 once it is done")
                             .arg(PathText(path.filename())));
        return false;
    }
    // The folder's values only: the reading may run off the GUI thread, where no entry of
    // the tree may be touched.
    std::shared_ptr<const FreqEntry> range;
    // For the root the pointer stays null, and ImportCsv is then given no folder range.
    if (target != &Db.Root()) range = std::make_shared<const FreqEntry>(*target);
    // Path and range are captured by value because the lambda can still be running after this
    // method has returned. Every failure must leave Why filled, since FinishImport knows a failed
    // read by that text alone.
    auto read = [path, range] {
        CsvRead r;
        if (const std::optional<std::string> text = ReadCsvFile(path, r.Why))
            r.Result = ImportCsv(*text, path.stem().string(), range.get());
        else if (r.Why.empty())
            r.Why = "it cannot be read";
        return r;
    };
    std::error_code ec;
    // When the size cannot be had, ec sends the file down the direct way, where the read itself
    // gives the reason.
    if (std::filesystem::file_size(path, ec) < OffThreadBytes || ec) {
        CsvRead r = read();
        return FinishImport(path, r, target);
    }
    Reading = true;
    // The callback takes its target from this member instead of capturing the pointer; if it is
    // null by then, the channels go under the root. The exchange empties it before FinishImport
    // runs, ready for the next import.
    ImportInto = target;
    Host.ShowStatus(tr("Importing %1…").arg(PathText(path.filename())), true);
    FileWork.Run<CsvRead>(this, std::move(read), [this, path](CsvRead& r) {
        Reading = false;
        FreqEntry* into = std::exchange(ImportInto, nullptr);
        if (!Destroying) FinishImport(path, r, into ? into : &Db.Root());
    });
    return true;
}

// Checks in order for a failed read, a file without usable channels and a refused Add. Each of
// them shows a message and returns false before anything is selected or reported as imported.
bool FreqsPage::FinishImport(const std::filesystem::path& path, CsvRead& read, FreqEntry* target) {
    if (!read.Why.empty()) {
        ShowFreqMessage(tr("Could not import %1: %2. Choose a CSV file that can be "
                           "read; the tree is unchanged.")
                            .arg(PathText(path), QString::fromStdString(read.Why)));
        return false;
    }
    ImportResult& result = read.Result;
    const QString report = QString::fromStdString(result.Report);
    if (!result.Folder) {
        ShowFreqMessage(tr("Nothing was imported from %1.\n\n%2\n\nImport reads "
                           "CHIRP CSV files, gqrx's bookmarks.csv and Frequency,Name "
                           "lists, each channel within the range of the folder it "
                           "goes into; the tree is unchanged.")
                            .arg(PathText(path), report.trimmed()));
        return false;
    }
    // As after a Load, the whole tree is shown, so the new folder is in sight.
    FreqFind->clear();
    const FreqEntry* added =
        Db.Add(*target, std::move(result.Folder), tr("Import %1").arg(PathText(path.filename())));
    if (!added) {
        ShowFreqMessage(tr("Could not add the channels of %1 under %2. Select "
                           "another folder and import again.")
                            .arg(PathText(path), Quoted(target->GetName())));
        return false;
    }
    SelectEntry(added);
    // The status bar gets the first line of the report. Without a line break indexOf gives -1, and
    // left(-1) keeps the whole text.
    Host.ShowStatus(report.left(report.indexOf(QLatin1Char('\n'))));
    ShowCsvReport(tr("Import of %1").arg(PathText(path.filename())), report);
    return true;
}

void FreqsPage::FreqExportMenuClick() {
    const FreqEntry* from = SelectedFolder();
    if (!from) return;
    const QString chosen = RunFileDialog(*FreqExportDialog);
    if (chosen.isEmpty()) return;
    const bool gqrx = FreqExportDialog->selectedNameFilter() == tr(GqrxFilter);
    ExportCsvFile(*from, chosen.toStdString(), gqrx ? CsvFormat::Gqrx : CsvFormat::Chirp);
}

// The text is built in memory and checked before the write, so an export with no channels does not
// touch a file already at that path.
bool FreqsPage::ExportCsvFile(const FreqEntry& from, const std::filesystem::path& path,
                              CsvFormat format) {
    if (SameFile(path, FreqFilePath)) {
        ShowFreqMessage(tr("%1 is the frequency database's own file. Choose another "
                           "name for the CSV file.")
                            .arg(PathText(path)));
        return false;
    }
    const ExportResult result = ExportCsv(from, format);
    const QString report = QString::fromStdString(result.Report);
    if (result.Channels == 0) {
        ShowFreqMessage(tr("%1 holds no single frequencies, so there is nothing to "
                           "export. Select a folder with channels.")
                            .arg(Quoted(from.GetName())));
        return false;
    }
    std::string why;
    if (!WriteFileAtomically(path, result.Text, &why)) {
        // The reason says what to do, and that an old file of that name is kept.
        ShowFreqMessage(
            tr("Could not export to %1: %2").arg(PathText(path), QString::fromStdString(why)));
        return false;
    }
    // The count fills %1 first, then one call fills %2 and %3 together, so a "%3" inside a
    // folder's name is not taken for a placeholder.
    Host.ShowStatus(tr("Exported %1 channels of %2 to %3")
                        .arg(result.Channels)
                        .arg(Quoted(from.GetName()), PathText(path)));
    // Only what was left out needs a box; the status bar tells the rest.
    if (result.LeftOut > 0)
        ShowCsvReport(tr("Export to %1").arg(PathText(path.filename())), report);
    return true;
}
