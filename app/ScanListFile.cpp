#include "ScanListFile.h"

#include "FreqFile.h"

namespace {

QString PathText(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

} // namespace

ScanListFile::ScanListFile(FrequencyDatabase& database, QObject* parent)
    : QObject(parent), Db(database) {}

std::unique_ptr<FreqEntry> ScanListFile::Read(std::filesystem::path file) {
    File = std::move(file);
    Why.clear();
    Writable = true;
    FreqEntry read;
    FreqFileReport report;
    ReadFreqFile(read, File, &report);
    if (report.Result == FileOpen::Refused) {
        Writable = false;
        Why = tr("The scan list could not be read from %1: %2. It starts empty, and Tunerix "
                 "does not save over that file until it is moved away and Tunerix restarted.")
                  .arg(PathText(File), QString::fromStdString(report.Problem));
    } else if (!report.Notes.empty()) {
        Why = tr("%1: %2%3.")
                  .arg(PathText(File.filename()), QString::fromStdString(report.Notes.front()),
                       report.Notes.size() > 1 ? tr(", and more") : QString());
    }
    return read.Flatten();
}

void ScanListFile::Keep(const QString& readOnly) {
    if (!readOnly.isEmpty()) Writable = false;
    connect(&Db, &FrequencyDatabase::ScanListChanged, this, &ScanListFile::Save,
            Qt::UniqueConnection);
}

// Not synced, as the settings are not: the list is written on every change and one lost
// in a power cut costs little; the rename still leaves the old list or the new one whole.
bool ScanListFile::Save() {
    if (!Writable || File.empty()) return true;
    std::string text;
    for (const FreqEntry* c = Db.ScanList().GetFirstChild(); c; c = c->GetNext())
        text += FreqFileLine(*c, 0);
    std::string why;
    const bool saved = WriteFileAtomically(File, text, &why, false);
    if (!saved && !Failed)
        emit SaveFailed(tr("The scan list was not saved to %1: %2")
                            .arg(PathText(File), QString::fromStdString(why)));
    Failed = !saved;
    return saved;
}
