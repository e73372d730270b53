// The Freqs page's file commands: Load, Save and Save As, with their dialogs, and the
// question about unsaved changes that Load and the closing of the window ask. The file last
// loaded or saved is remembered in the settings, so the next start reads it.
#include "FreqsPage.h"

#include "FreqFile.h"
#include "IniFile.h"
#include "QtTreeView.h"
#include "Settings.h"
#include "WinEntry.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTreeWidget>

#include <fstream>

namespace {

constexpr const char* FreqFileFilter = "Frequency Files (*.frq);;All Files (*)";
constexpr const char* FreqFileSuffix = "frq";
constexpr const char* SaveChangesQuestion = "Save changes to «%1»?";
constexpr const char* MessageTitle = "Tunerix";
constexpr const char* RootEntryName = "All Frequencies";

// A regular file that opens for reading (tests run as root, so permissions say little).
bool Readable(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) && std::ifstream(path).is_open();
}

QString DefaultRunFileDialog(QFileDialog& dialog) {
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

} // namespace

QString PathText(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

void FreqsPage::BuildDialogs() {
    FreqSaveAsDialog = new QFileDialog(this, QStringLiteral("Save Frequencies As..."));
    FreqSaveAsDialog->setAcceptMode(QFileDialog::AcceptSave);
    FreqSaveAsDialog->setDefaultSuffix(QString::fromLatin1(FreqFileSuffix));
    FreqLoadDialog = new QFileDialog(this, QStringLiteral("Load Frequencies From..."));
    FreqLoadDialog->setAcceptMode(QFileDialog::AcceptOpen);
    FreqLoadDialog->setFileMode(QFileDialog::ExistingFile);
    for (QFileDialog* d : {FreqSaveAsDialog, FreqLoadDialog}) {
        d->setNameFilter(QString::fromLatin1(FreqFileFilter));
        d->setOption(QFileDialog::DontUseNativeDialog);
    }
    RunFileDialog = DefaultRunFileDialog;
    AskFreqQuestion = [this](const QString& text) {
        return static_cast<int>(QMessageBox::question(
            this, QString::fromLatin1(MessageTitle), text,
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save));
    };
    ShowFreqMessage = [this](const QString& text) {
        QMessageBox::warning(this, QString::fromLatin1(MessageTitle), text);
    };
}

void FreqsPage::Start(const std::filesystem::path& frqPath, const std::filesystem::path& iniPath) {
    Entries.RootEntry = new WinEntry(RootEntryName, *FreqTree);
    ReadFreqFile(*Entries.RootEntry, frqPath); // a missing file leaves the bare root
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
    ShowFreqEntry();
    FreqsChanged = false; // what start-up read is on disk
}

FreqsPage::~FreqsPage() = default;

void FreqsPage::DestroyEntries() {
    if (Destroying) return;
    Destroying = true;
    // The tree's handlers must not run on entries that are being destroyed.
    FreqList->disconnect(this);
    FreqList->selectionModel()->disconnect(this);
    FreqList->model()->disconnect(this);
    SelectedEntry = nullptr;
    delete Entries.RootEntry;
    Entries.RootEntry = nullptr;
    delete CutEntry;
    CutEntry = nullptr;
}

// The lists a file brought are shown at once, not folded away under the root.
void FreqsPage::ExpandRoot() {
    if (QTreeWidgetItem* top = FreqList->topLevelItem(0)) top->setExpanded(true);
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
    if (SettingsPath.empty() || text.size() > Limit::FrqFileChars ||
        text.find_first_of("\r\n") != std::string::npos)
        return;
    IniFile(SettingsPath).WriteString(Key::FrqFile, "\"" + text + "\"");
}

// The file's name and folder as the dialog starts with them: the file Save writes.
void FreqsPage::PrepareFileDialog(QFileDialog* dialog) {
    dialog->selectFile(PathText(FreqFilePath.filename()));
}

bool FreqsPage::SaveFreqs(const std::filesystem::path& path) {
    if (!Entries.RootEntry) return false;
    std::string why;
    if (!WriteFreqFile(*Entries.RootEntry, path, &why)) {
        ShowFreqMessage(QStringLiteral("Could not save the frequency database to %1: %2")
                            .arg(PathText(path), QString::fromStdString(why)));
        return false;
    }
    TakeFreqFile(path);
    FreqsChanged = false;
    Host.ShowStatus(QStringLiteral("Saved %1 entries to %2")
                        .arg(Entries.RootEntry->CountBelow())
                        .arg(PathText(path)));
    return true;
}

bool FreqsPage::LoadFreqs(const std::filesystem::path& path) {
    if (!Entries.RootEntry) return false;
    if (!Readable(path)) {
        Host.ShowStatus(QStringLiteral("Could not read %1").arg(PathText(path)));
        return false;
    }
    FreqFind->clear(); // the new tree is shown whole
    {
        // One selection change at the end rather than one per destroyed node.
        QSignalBlocker quietTree(FreqList);
        QSignalBlocker quietSelection(FreqList->selectionModel());
        Entries.RootEntry->FreeChildren();
        ReadFreqFile(*Entries.RootEntry, path);
    }
    TakeFreqFile(path);
    FreqsChanged = true; // a load counts as a change until a Save writes it
    ExpandRoot();
    Entries.RootEntry->SelectNode();
    ShowFreqEntry();
    Host.ShowStatus(QStringLiteral("Loaded %1 entries from %2")
                        .arg(Entries.RootEntry->CountBelow())
                        .arg(PathText(path)));
    return true;
}

bool FreqsPage::FreqsSavedOrDiscarded() {
    if (!FreqsChanged || !Entries.RootEntry) return true;
    const int answer = AskFreqQuestion(
        QString::fromUtf8(SaveChangesQuestion).arg(PathText(FreqFilePath.filename())));
    if (answer == QMessageBox::Save) return SaveFreqs(FreqFilePath);
    return answer == QMessageBox::Discard;
}

void FreqsPage::FreqSaveMenuClick() {
    SaveFreqs(FreqFilePath);
}

void FreqsPage::FreqSaveAsMenuClick() {
    if (!Entries.RootEntry) return;
    PrepareFileDialog(FreqSaveAsDialog);
    const QString chosen = RunFileDialog(*FreqSaveAsDialog);
    if (!chosen.isEmpty()) SaveFreqs(chosen.toStdString());
}

void FreqsPage::FreqLoadMenuClick() {
    if (!Entries.RootEntry || !FreqsSavedOrDiscarded()) return;
    PrepareFileDialog(FreqLoadDialog);
    const QString chosen = RunFileDialog(*FreqLoadDialog);
    if (!chosen.isEmpty()) LoadFreqs(chosen.toStdString());
}
