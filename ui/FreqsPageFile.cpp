// The Freqs page's file commands: Load, Save and Save As, with their dialogs, and the
// question about unsaved changes that Load and the closing of the window ask.
#include "Unit1.h"

#include "FreqFile.h"
#include "QtTreeView.h"
#include "WinEntry.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTreeWidget>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace {

constexpr const char* FreqFileFilter = "Frequency Files (*.frq);;All Files (*)";
constexpr const char* FreqFileSuffix = "frq";
constexpr const char* SaveChangesQuestion = "Save changes to the frequency database?";
constexpr const char* MessageTitle = "Tunerix";

// Holds the window's close until the unsaved-changes question is answered.
class CloseQuestion : public QObject {
public:
    CloseQuestion(QObject* parent, std::function<bool()> mayClose)
        : QObject(parent), MayClose(std::move(mayClose)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Close || MayClose())
            return QObject::eventFilter(watched, event);
        event->ignore();
        return true;
    }

private:
    std::function<bool()> MayClose;
};

QString PathText(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

int CountBelow(const FreqEntry& entry) {
    int count = 0;
    for (const FreqEntry* c = entry.GetFirstChild(); c; c = c->GetNext())
        count += 1 + CountBelow(*c);
    return count;
}

// A regular file that opens for reading (tests run as root, so permissions say little).
bool Readable(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) && std::ifstream(path).is_open();
}

QString DefaultRunFileDialog(QFileDialog& dialog) {
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

} // namespace

void TMain::BuildFreqDialogs() {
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
    installEventFilter(new CloseQuestion(this, [this] { return FreqsMayClose(); }));
}

void TMain::FreqPageStart() {
    FreqFilePath = FrqPath;
    for (QFileDialog* d : {FreqSaveAsDialog, FreqLoadDialog}) {
        d->setDirectory(PathText(StartDir));
        d->selectFile(PathText(FrqPath.filename()));
    }
    ExpandRoot();
    ShowFreqEntry();
    FreqsChanged = false; // what start-up read is on disk
}

// The lists a file brought are shown at once, not folded away under the root.
void TMain::ExpandRoot() {
    if (QTreeWidgetItem* top = FreqList->topLevelItem(0)) top->setExpanded(true);
}

// The file's name and folder as the dialog starts with them: the file Save writes.
void TMain::PrepareFileDialog(QFileDialog* dialog) {
    dialog->selectFile(PathText(FreqFilePath.filename()));
}

bool TMain::SaveFreqs(const std::filesystem::path& path) {
    if (!RootEntry) return false;
    errno = 0;
    if (!WriteFreqFile(*RootEntry, path)) {
        const int error = errno;
        const QString reason = error ? QString::fromLocal8Bit(std::strerror(error))
                                     : QStringLiteral("the file could not be written");
        ShowFreqMessage(QStringLiteral("Could not save the frequency database to %1: %2.")
                            .arg(PathText(path), reason));
        return false;
    }
    FreqFilePath = path;
    FreqsChanged = false;
    StatusBar->showMessage(
        QStringLiteral("Saved %1 entries to %2").arg(CountBelow(*RootEntry)).arg(PathText(path)));
    return true;
}

bool TMain::LoadFreqs(const std::filesystem::path& path) {
    if (!RootEntry) return false;
    if (!Readable(path)) {
        StatusBar->showMessage(QStringLiteral("Could not read %1").arg(PathText(path)));
        return false;
    }
    {
        // One selection change at the end rather than one per destroyed node.
        QSignalBlocker quietTree(FreqList);
        QSignalBlocker quietSelection(FreqList->selectionModel());
        SearchFolder = nullptr;
        RootEntry->FreeChildren();
        ReadFreqFile(*RootEntry, path);
    }
    FreqFilePath = path;
    FreqsChanged = true; // a load counts as a change until a Save writes it
    ExpandRoot();
    RootEntry->SelectNode();
    ShowFreqEntry();
    StatusBar->showMessage(QStringLiteral("Loaded %1 entries from %2")
                               .arg(CountBelow(*RootEntry))
                               .arg(PathText(path)));
    return true;
}

bool TMain::FreqsSavedOrDiscarded() {
    if (!FreqsChanged || !RootEntry) return true;
    const int answer = AskFreqQuestion(QString::fromLatin1(SaveChangesQuestion));
    if (answer == QMessageBox::Save) return SaveFreqs(FreqFilePath);
    return answer == QMessageBox::Discard;
}

bool TMain::FreqsMayClose() {
    // While a receiver box is open, or during start-up or shut-down, the window's own close
    // handling decides (and postpones); the question comes when the close really happens.
    if (BoxDepth > 0 || !Created || ShuttingDown) return true;
    return FreqsSavedOrDiscarded();
}

void TMain::FreqSaveMenuClick() {
    SaveFreqs(FreqFilePath);
}

void TMain::FreqSaveAsMenuClick() {
    if (!RootEntry) return;
    PrepareFileDialog(FreqSaveAsDialog);
    const QString chosen = RunFileDialog(*FreqSaveAsDialog);
    if (!chosen.isEmpty()) SaveFreqs(chosen.toStdString());
}

void TMain::FreqLoadMenuClick() {
    if (!RootEntry || !FreqsSavedOrDiscarded()) return;
    PrepareFileDialog(FreqLoadDialog);
    const QString chosen = RunFileDialog(*FreqLoadDialog);
    if (!chosen.isEmpty()) LoadFreqs(chosen.toStdString());
}
