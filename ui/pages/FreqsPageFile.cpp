// The Freqs page's file commands: Load, Save and Save As, with their dialogs, and the
// question about unsaved changes that Load and the closing of the window ask. The file last
// loaded or saved is remembered in the settings, so the next start reads it.
#include "FreqsPage.h"

#include "FreqTreeView.h"

#include "FreqFile.h"
#include "FreqTreeModel.h"
#include "IniFile.h"
#include "Settings.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeView>

#include <unistd.h>

namespace {

constexpr const char* FreqFileFilter = "Frequency Files (*.frq);;All Files (*)";
constexpr const char* FreqFileSuffix = "frq";
constexpr const char* SaveChangesQuestion = "Save changes to «%1»?";
constexpr const char* MessageTitle = "Tunerix";

// The same file, however the two paths name it.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ec;
    return std::filesystem::absolute(a, ec).lexically_normal() ==
           std::filesystem::absolute(b, ec).lexically_normal();
}

// What a reading had to change, as the report box shows it: a summary line, then each note.
QString NotesReport(const std::filesystem::path& path, const std::vector<std::string>& notes) {
    QString text = QCoreApplication::translate(
                       "FreqsPage", "%1 was read with changes; the tree counts as changed, so "
                                    "that you decide whether to save it.")
                       .arg(PathText(path.filename()));
    for (const std::string& note : notes)
        text += QStringLiteral("\n") + QString::fromStdString(note);
    return text;
}

QString CannotRead(const std::filesystem::path& path, const FreqFileReport& report) {
    return QCoreApplication::translate("FreqsPage", "Could not read %1: %2")
        .arg(PathText(path), report.Result == FileOpen::Missing
                                 ? QCoreApplication::translate("FreqsPage", "it is not there")
                                 : QString::fromStdString(report.Problem));
}

QString DefaultRunFileDialog(QFileDialog& dialog) {
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

// A detached root for a file's entries: the tree's own root takes them over.
std::unique_ptr<FreqEntry> NewRoot(const EntryValues& like) {
    auto root = std::make_unique<FreqEntry>();
    root->Store(like.Name, like.MinHz, like.MaxHz, like.StepHz, like.Flags);
    return root;
}

} // namespace

QString PathText(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

void FreqsPage::BuildDialogs() {
    FreqSaveAsDialog = new QFileDialog(this, tr("Save Frequencies As..."));
    FreqSaveAsDialog->setAcceptMode(QFileDialog::AcceptSave);
    FreqSaveAsDialog->setDefaultSuffix(QString::fromLatin1(FreqFileSuffix));
    FreqLoadDialog = new QFileDialog(this, tr("Load Frequencies From..."));
    FreqLoadDialog->setAcceptMode(QFileDialog::AcceptOpen);
    FreqLoadDialog->setFileMode(QFileDialog::ExistingFile);
    for (QFileDialog* d : {FreqSaveAsDialog, FreqLoadDialog}) {
        d->setNameFilter(tr(FreqFileFilter));
        d->setOption(QFileDialog::DontUseNativeDialog);
    }
    RunFileDialog = DefaultRunFileDialog;
    AskFreqQuestion = [this](const QString& text) {
        return static_cast<int>(QMessageBox::question(
            this, tr(MessageTitle), text,
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save));
    };
    ShowFreqMessage = [this](const QString& text) {
        QMessageBox::warning(this, tr(MessageTitle), text);
    };
    AskOverwrite = [this](const QString& text) {
        QMessageBox box(QMessageBox::Warning, tr(MessageTitle), text, QMessageBox::Cancel, this);
        QPushButton* overwrite = box.addButton(tr("Overwrite"), QMessageBox::AcceptRole);
        box.setDefaultButton(QMessageBox::Cancel);
        box.exec();
        return box.clickedButton() == overwrite;
    };
}

QString FreqsPage::Start(const std::filesystem::path& frqPath,
                         const std::filesystem::path& iniPath) {
    FreqPasteMenu->setEnabled(false);
    FreqFilePath = frqPath;
    SettingsPath = iniPath;
    FreqFileName->setText(PathText(frqPath.filename()));
    FreqFileName->setToolTip(PathText(frqPath));
    for (QFileDialog* d : {FreqSaveAsDialog, FreqLoadDialog}) {
        d->setDirectory(PathText(frqPath.parent_path()));
        d->selectFile(PathText(frqPath.filename()));
    }
    ExpandRoot();
    SelectEntry(&Db.Root());
    // A small file is read before the window shows; a large one after, the list filling in.
    QString problem;
    ReadTree(frqPath, tr("Reading %1…"),
             [this, frqPath, generation = Db.Generation(), &problem](FreqRead& r, bool atOnce) {
                 const QString p = FinishStart(frqPath, std::move(r.Tree), r.Report, generation);
                 if (atOnce) { // problem is alive only then: Start has not returned
                     problem = p;
                     return;
                 }
                 FreqList->setEnabled(true);
                 if (!p.isEmpty())
                     Host.ShowProblem(p);
                 else
                     Host.ShowStatus(tr("Read %1 entries from %2")
                                         .arg(Db.EntryCount())
                                         .arg(PathText(frqPath.filename())));
             });
    if (Reading) FreqList->setEnabled(false);
    return problem;
}

void FreqsPage::ReadTree(const std::filesystem::path& path, const QString& doing,
                         std::function<void(FreqRead& read, bool atOnce)> done) {
    auto read = [path, root = ValuesOf(Db.Root())] {
        FreqRead r{NewRoot(root), {}};
        ReadFreqFile(*r.Tree, path, &r.Report); // a missing file leaves the bare root
        return r;
    };
    std::error_code ec;
    if (std::filesystem::file_size(path, ec) < OffThreadBytes || ec) {
        FreqRead r = read();
        done(r, true);
        return;
    }
    Reading = true;
    Host.ShowStatus(doing.arg(PathText(path.filename())), true);
    FileWork.Run<FreqRead>(this, std::move(read), [this, done = std::move(done)](FreqRead& r) {
        Reading = false;
        if (!Destroying) done(r, false);
    });
}

QString FreqsPage::FinishStart(const std::filesystem::path& frqPath,
                               std::unique_ptr<FreqEntry> tree, const FreqFileReport& report,
                               uint64_t generation) {
    // What start-up read is on disk, unless the reading changed it. Anything the tree got
    // while a large file was read (a search's hits) stays one undo away.
    if (Db.Generation() == generation)
        Db.Start(std::move(tree), !report.Notes.empty());
    else
        Db.ReplaceAll(std::move(tree), tr("Read %1").arg(PathText(frqPath.filename())));
    FreqFileStamp = report.Stamp;
    if (!report.Notes.empty()) FreqFileName->setToolTip(NotesReport(frqPath, report.Notes));
    if (report.Result == FileOpen::Refused)
        return CannotRead(frqPath, report) + tr(". The tree starts empty.");
    if (report.Notes.empty()) return {};
    return tr("%1 was read with changes (%2%3); the tree counts as changed. The "
              "file's name on the Freqs page lists them.")
        .arg(PathText(frqPath.filename()), QString::fromStdString(report.Notes.front()),
             report.Notes.size() > 1 ? tr(", and more") : QString());
}

void FreqsPage::SetReadOnly(const QString& why, const std::filesystem::path& folder) {
    ReadOnlyReason = why;
    ReadOnlyFolder = folder;
}

FreqsPage::~FreqsPage() = default;

void FreqsPage::DestroyEntries() {
    if (Destroying) return;
    Destroying = true;
    // The tree's handlers must not run while the window goes.
    FreqList->disconnect(this);
    FreqList->selectionModel()->disconnect(this);
    Db.disconnect(this);
    CompleteSave();              // a save under way ends with the whole new file in place
    FreqList->setModel(nullptr); // the view keeps no index of an entry past this
    SelectedEntry = nullptr;
}

// The lists a file brought are shown at once, not folded away under the root.
void FreqsPage::ExpandRoot() {
    FreqList->expand(FreqTree->IndexOf(&Db.Root()));
}

void FreqsPage::TakeFreqFile(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(path, ec);
    if (ec) full = path;
    FreqFilePath = full;
    FreqFileName->setText(PathText(full.filename()));
    FreqFileName->setToolTip(PathText(full));
    // Quoted, so blanks at either end survive the reader's trimming. A name the settings
    // cannot hold (a line break, beyond the reader's limit) is not remembered: the next start
    // reads the file remembered before, rather than a cut or broken name.
    const std::string text = full.string();
    if (SettingsPath.empty() || !ReadOnlyReason.isEmpty() || text.size() > Limit::FrqFileChars ||
        text.find_first_of("\r\n") != std::string::npos)
        return;
    IniFile(SettingsPath).WriteString(Key::FrqFile, "\"" + text + "\"");
}

// The file's name and folder as the dialog starts with them: the file Save writes.
void FreqsPage::PrepareFileDialog(QFileDialog* dialog) {
    dialog->selectFile(PathText(FreqFilePath.filename()));
}

QString FreqsPage::SaveRefused(const std::filesystem::path& path) {
    std::error_code ec;
    if (!ReadOnlyReason.isEmpty() &&
        std::filesystem::equivalent(std::filesystem::absolute(path, ec).parent_path(),
                                    ReadOnlyFolder, ec))
        return ReadOnlyReason + tr(". Save As to another folder keeps the changes.");
    // Another program's version is replaced only when the user says so.
    if (!SameFile(path, FreqFilePath) || !ChangedSince(path, FreqFileStamp)) return {};
    if (AskOverwrite(tr("%1 was changed by another program since Tunerix read it. "
                        "Overwrite it with this tree, and lose those changes?")
                         .arg(PathText(path))))
        return {};
    return tr("it was changed by another program and is kept as that program left "
              "it. Load it, or Save As another file");
}

bool FreqsPage::LoadFreqs(const std::filesystem::path& path) {
    FreqFileReport report;
    // Looked at first: a file that cannot be read leaves the tree as it is.
    const OpenedFile check = OpenRegularFile(path);
    if (check.Fd >= 0) ::close(check.Fd);
    if (check.Result != FileOpen::Opened) {
        report.Result = check.Result;
        report.Problem = check.Problem;
        Host.ShowStatus(CannotRead(path, report));
        return false;
    }
    if (FileWorkRunning()) {
        Host.ShowProblem(tr("A file is still being read or saved; load %1 once it "
                            "is done")
                             .arg(PathText(path.filename())));
        return false;
    }
    FreqFind->clear(); // the new tree is shown whole
    ReadTree(path, tr("Loading %1…"),
             [this, path](FreqRead& r, bool) { FinishLoad(path, std::move(r.Tree), r.Report); });
    return true;
}

void FreqsPage::FinishLoad(const std::filesystem::path& path, std::unique_ptr<FreqEntry> tree,
                           const FreqFileReport& report) {
    // A load counts as a change until a Save writes it (an undo step).
    // Undone, the tree read before is Save's again, with the file it came from: Save must not
    // write it over the file loaded.
    Db.ReplaceAll(std::move(tree), tr("Load %1").arg(PathText(path.filename())),
                  [this, before = FreqFilePath, beforeStamp = FreqFileStamp, path,
                   stamp = report.Stamp](bool redone) {
                      TakeFreqFile(redone ? path : before);
                      FreqFileStamp = redone ? stamp : beforeStamp;
                  });
    TakeFreqFile(path);
    FreqFileStamp = report.Stamp;
    Host.ShowStatus(tr("Loaded %1 entries from %2").arg(Db.EntryCount()).arg(PathText(path)));
    if (report.Result == FileOpen::Refused) Host.ShowProblem(CannotRead(path, report));
    if (!report.Notes.empty())
        ShowCsvReport(tr("Reading of %1").arg(PathText(path.filename())),
                      NotesReport(path, report.Notes));
}

bool FreqsPage::FreqsSavedOrDiscarded() {
    CompleteSave(); // a save the user began is no question to ask
    if (!Db.IsModified()) return true;
    const int answer =
        AskFreqQuestion(tr(SaveChangesQuestion).arg(PathText(FreqFilePath.filename())));
    // Whatever comes next (a load, the window closing) needs the file written now.
    if (answer == QMessageBox::Save) return SaveNow(FreqFilePath);
    return answer == QMessageBox::Discard;
}

void FreqsPage::FreqSaveMenuClick() {
    SaveFreqs(FreqFilePath);
}

void FreqsPage::FreqSaveAsMenuClick() {
    PrepareFileDialog(FreqSaveAsDialog);
    const QString chosen = RunFileDialog(*FreqSaveAsDialog);
    if (!chosen.isEmpty()) SaveFreqs(chosen.toStdString());
}

void FreqsPage::FreqLoadMenuClick() {
    if (!FreqsSavedOrDiscarded()) return;
    PrepareFileDialog(FreqLoadDialog);
    const QString chosen = RunFileDialog(*FreqLoadDialog);
    if (!chosen.isEmpty()) LoadFreqs(chosen.toStdString());
}
