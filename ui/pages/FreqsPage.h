// The Freqs page: the frequency database's tree, the panel that shows and edits the selected
// entry, the double-click that tunes or searches, the New, Cut, Paste, Delete, Undo, Redo and
// Scan commands, the file commands Load, Save and Save As with the question about unsaved
// changes, the import and export of CHIRP and gqrx CSV files, and the find box that shows only
// the entries matching a name or a frequency. Every change goes through the database.
#pragma once

#include "BackgroundWork.h"
#include "CsvExchange.h"
#include "FreqEntry.h"
#include "FreqFile.h"
#include "FrequencyDatabase.h"
#include "PageCommand.h"
#include "PageHost.h"
#include "RegularFile.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <unordered_set>

class QAction;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QModelIndex;
class QTimer;
class FreqTreeView;
class QVBoxLayout;
class FreqTreeModel;

// Files from this size on are read, and trees from this size on written, off the GUI thread
// (the result joins the tree in one step); a save's text is made this many entries at a time
// between other events.
constexpr std::uintmax_t OffThreadBytes = 256 * 1024;
constexpr std::size_t OffThreadEntries = 5000;
constexpr std::size_t SaveSliceEntries = 20000;

// The find box's wait for a pause in typing, and the size of tree that makes it wait.
constexpr int FindDelayMs = 150;
constexpr int FindDelayItems = 5000;
// The entries whose texts the find box reads in one turn of the event loop.
constexpr std::size_t FindIndexSlice = 100000;
// Trees up to this deep are opened whole ("*") with one layout at the end.
constexpr int ShallowLayoutDepth = 256;

// A path as the page's messages and labels show it.
QString PathText(const std::filesystem::path& path);

class FreqsPage : public QWidget {
    Q_OBJECT
public:
    FreqsPage(PageHost& host, FrequencyDatabase& database, QWidget* parent);
    ~FreqsPage() override;

    // Start-up: frqPath read into the database (a large file after the window shows, the
    // list filling in); the panel shows the root, nothing is unsaved unless the reading had
    // to change something. Each file loaded or saved from then on is remembered in the
    // settings file. Returns what the user must know of a reading done at once (a file
    // refused, lines changed), or nothing; a later one says it on the status bar.
    QString Start(const std::filesystem::path& frqPath, const std::filesystem::path& iniPath);
    // Saves nowhere in folder from now on, saying why.
    void SetReadOnly(const QString& why, const std::filesystem::path& folder);
    // Shut-down: a save under way is finished, the tree's handlers stop.
    void DestroyEntries();
    FreqEntry* RootEntry() const { return &Db.Root(); }
    // The keyboard goes to the tree.
    void FocusList();
    // The keyboard goes to the find box, its text selected.
    void FocusFind();
    // The page's item for an Edit command of the window's menu bar. GUI thread.
    QAction* CommandAction(PageCommand command) const;
    // Load, Save, Save As, Import CSV and Export CSV, for the window's File menu, which
    // carries their keys.
    QList<QAction*> FileActions() const;
    // Asks text with Overwrite and Cancel, as the page's own saves do: true to overwrite.
    bool ConfirmOverwrite(const QString& text) const { return AskOverwrite(text); }

    void ShowFreqEntry();
    void ApplyFreqPanel();
    void FreqListChange(const QModelIndex& current);
    void FreqListDblClick();
    void FreqListEdited(const QString& text);
    void FreqMinFreqChange();
    void FreqMinFreqKeyPress() { ApplyFreqPanel(); } // Enter
    void FreqMaxFreqKeyPress() { ApplyFreqPanel(); } // Enter
    void FreqModnChange();
    void FreqStepChange();  // an item picked
    void FreqStepEdited();  // typed text, on Enter or when the box loses the focus
    void FreqSwitchClick(); // any of the four switches
    void FreqAttnClick() { FreqSwitchClick(); }
    void FreqAutoClick() { FreqSwitchClick(); }
    void FreqMuteClick() { FreqSwitchClick(); }
    void FreqSquelchClick() { FreqSwitchClick(); }
    void FreqRangeClick();
    void FreqNewMenuClick();
    // A single frequency named name into the selected folder (a single frequency's folder;
    // the root when nothing is selected), as one undo step; told on the status bar, and
    // refused when the folder's range does not hold it.
    void AddFrequency(const QString& name, int32_t freqHz, int32_t stepHz, int32_t flags);
    void FreqCutMenuClick();
    void FreqPasteMenuClick();
    void FreqScanMenuClick();
    void FreqDeleteMenuClick();
    void FreqLockMenuClick();
    void FreqLoadMenuClick();
    void FreqSaveMenuClick();
    void FreqSaveAsMenuClick();
    void FreqImportMenuClick();
    void FreqExportMenuClick();
    void ExpandRoot();
    // Opens the folder and every folder below it, or closes them, walking the entries itself:
    // Qt lays a tree out in one recursion per open level, which a tree of 50,000 levels
    // overflows. A deep tree is opened from the top down, each folder laid out one level at
    // a time.
    void ExpandAll(const QModelIndex& folder);
    void CollapseAll(const QModelIndex& folder);
    // The find box's text changed: the tree shows what matches it, at once or once typing
    // pauses (FreqFindTimer).
    void FreqFindChange(const QString& text);
    // The find box's text applied to the tree now.
    void ApplyFreqFind();
    // Reads the tree's texts for the find box, a slice at a time, once it has the focus.
    void PrepareFind();
    // Writes the tree to path: true when written (for a large tree: when begun, the text made
    // between events and written off the GUI thread; a save asked for meanwhile follows it);
    // a failure is shown in a box.
    bool SaveFreqs(const std::filesystem::path& path);
    // Replaces the tree by the file's entries: false (tree unchanged) when it cannot be read.
    // A large file is read off the GUI thread and joins the tree when read.
    bool LoadFreqs(const std::filesystem::path& path);
    // Reading or writing a file off the GUI thread, or making a save's text, is under way.
    bool FileWorkRunning() const { return FileWork.Busy() || Saving != nullptr; }
    // Ends a save under way now: its text made and written, on the GUI thread; then waits
    // for the file work off the GUI thread.
    void CompleteSave();
    // Asks whether to save unsaved changes: false when the user cancels or the save fails.
    bool FreqsSavedOrDiscarded();
    // Reads the CSV file's channels into a new folder named after it, under the selected
    // entry (a single frequency's folder; the root when nothing is selected), and shows the
    // report. False, the tree unchanged, when nothing could be imported; a box says why. A
    // large file is read off the GUI thread (true: begun) and its folder joins when read.
    bool ImportCsvFile(const std::filesystem::path& path);
    // Writes the channels below from to path in format (written whole or not at all); the
    // ranges left out are shown in the report box. False, with a box, when nothing is written.
    bool ExportCsvFile(const FreqEntry& from, const std::filesystem::path& path, CsvFormat format);

signals:
    void TuneRequested(int32_t freqHz, int32_t stepHz, int32_t flags);
    void SearchRequested(int32_t fromHz, int32_t toHz, int32_t stepHz, int32_t flags);
    void ScanRequested(const FreqEntry* entry);

protected:
    // Escape in the find box, and the box taking the focus.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend struct FreqsPageProbe; // the tests' view of the tree's state and the modal parts
    // The controls; each has an accessible name (the menu's items: their captions), which
    // tests find it by.
    QLineEdit* FreqFind = nullptr; // filters the tree; Escape empties it
    // On a tree of FindDelayItems entries or more the find box waits until typing pauses
    // for FindDelayMs, so that a word typed fast costs one filter; Enter filters at once.
    QTimer* FreqFindTimer = nullptr;
    QLabel* FreqFileName = nullptr; // the name of the file Save writes
    FreqTreeView* FreqList = nullptr;
    FreqTreeModel* FreqTree = nullptr; // the database as FreqList shows it
    // The entry the panel shows: the tree's current one, kept while the find box hides it.
    FreqEntry* SelectedEntry = nullptr;
    // The folders open while the find box is empty, opened again when it is emptied.
    std::unordered_set<const FreqEntry*> OpenFolders;
    QFrame* Panel7 = nullptr;
    QLabel* Label17 = nullptr; // "From"
    QLineEdit* FreqMinFreq = nullptr;
    QLabel* Label18 = nullptr; // "To"
    QLineEdit* FreqMaxFreq = nullptr;
    QLabel* Label15 = nullptr; // "Modulation"
    QComboBox* FreqModn = nullptr;
    QLabel* Label16 = nullptr; // "Step"
    QComboBox* FreqStep = nullptr;
    QCheckBox* FreqAttn = nullptr;
    QCheckBox* FreqAuto = nullptr;
    QCheckBox* FreqMute = nullptr;
    QCheckBox* FreqSquelch = nullptr;
    QCheckBox* FreqRange = nullptr;
    QMenu* FreqMenu = nullptr;
    QAction* FreqNewMenu = nullptr;
    QAction* FreqCutMenu = nullptr;
    QAction* FreqPasteMenu = nullptr;
    QAction* FreqScanMenu = nullptr;
    QAction* FreqDeleteMenu = nullptr;
    QAction* FreqUndoMenu = nullptr; // "Undo " and the step's name
    QAction* FreqRedoMenu = nullptr;
    QAction* FreqLoadMenu = nullptr;
    QAction* FreqSaveMenu = nullptr;
    QAction* FreqSaveAsMenu = nullptr;
    QAction* FreqLockMenu = nullptr; // "Lock out" or "Unlock" the selected entry
    QAction* FreqImportMenu = nullptr;
    QAction* FreqExportMenu = nullptr;
    QFileDialog* FreqSaveAsDialog = nullptr;
    QFileDialog* FreqLoadDialog = nullptr;
    QFileDialog* FreqImportDialog = nullptr;
    QFileDialog* FreqExportDialog = nullptr; // its name filter chosen picks the format
    std::filesystem::path FreqFilePath;      // what Save writes: the file last loaded or saved
    std::filesystem::path SettingsPath;      // where that file is remembered for the next start
    FileStamp FreqFileStamp;                 // FreqFilePath as last read or saved
    // The modal parts, replaceable (tests). Runs a file dialog: the chosen path, or empty.
    std::function<QString(QFileDialog& dialog)> RunFileDialog;
    // Asks text with Save, Discard and Cancel: the QMessageBox button chosen.
    std::function<int(const QString& text)> AskFreqQuestion;
    // Tells the user text in a modal box.
    std::function<void(const QString& text)> ShowFreqMessage;
    // Asks text with Overwrite and Cancel: true to overwrite.
    std::function<bool(const QString& text)> AskOverwrite;
    // Shows the report of an import or export (a summary line, then one line per row or
    // range) in a box whose text can be copied.
    std::function<void(const QString& title, const QString& report)> ShowCsvReport;

    // A lockout of exactly the entry's frequency or range exists.
    bool IsLockedOut(const FreqEntry& entry) const;
    void BuildFind(QVBoxLayout* column);
    void BuildPanel(QHBoxLayout* row);
    void BuildMenu();
    void BuildDialogs();
    void BuildCsvDialogs();
    // Where Import puts its folder, and what Export writes: the selected folder (a single
    // frequency's folder), the root when nothing is selected.
    FreqEntry* SelectedFolder() const;
    void PrepareFileDialog(QFileDialog* dialog);
    // path becomes the file Save writes: named on the page and in the settings.
    void TakeFreqFile(const std::filesystem::path& path);
    // Why the tree may not be written to path now (read-only, or the user kept the changes
    // another program made); empty to go on.
    QString SaveRefused(const std::filesystem::path& path);
    // A frequency file as read: its entries under a detached root, and the reading's report.
    struct FreqRead {
        std::unique_ptr<FreqEntry> Tree;
        FreqFileReport Report;
    };
    // Reads path into a detached tree, then done(read, atOnce): at once for a small file, else
    // off the GUI thread (Reading meanwhile, the status bar saying doing, "%1" the file).
    void ReadTree(const std::filesystem::path& path, const QString& doing,
                  std::function<void(FreqRead& read, bool atOnce)> done);
    // The tail of a Load, once the file is read.
    void FinishLoad(const std::filesystem::path& path, std::unique_ptr<FreqEntry> tree,
                    const FreqFileReport& report);
    // The start-up's reading joins the tree; what the user must know of it, or nothing.
    QString FinishStart(const std::filesystem::path& path, std::unique_ptr<FreqEntry> tree,
                        const FreqFileReport& report, uint64_t generation);
    // Writes the tree to path at once, on the GUI thread.
    bool SaveNow(const std::filesystem::path& path);
    // Makes the next slice of a large save's text; once whole it is written off the thread.
    void SaveSlice();
    void FinishSave(const std::filesystem::path& path, bool saved, const std::string& why,
                    std::size_t entries);
    // Says why the tree may not be saved to path now (a box); true to go on.
    bool SaveAllowed(const std::filesystem::path& path);
    // path holds the tree now: it is the file Save writes, the status bar says so.
    void SavedTo(const std::filesystem::path& path, std::size_t entries);
    // A CSV file as read (off the GUI thread when large): why not, or its channels.
    struct CsvRead {
        std::string Why;
        ImportResult Result;
    };
    // The CSV file's channels join the tree under into; a box says why when they cannot.
    bool FinishImport(const std::filesystem::path& path, CsvRead& read, FreqEntry* into);
    // Selects entry in the tree (revealing it under the find box) and shows it in the panel.
    void SelectEntry(const FreqEntry* entry);
    // Forgets what is held of entries leaving the tree: the panel goes to their folder.
    void EntriesLeaving(const FreqEntry* top);

    PageHost& Host;
    FrequencyDatabase& Db;
    // Not empty while another Tunerix owns the folder ReadOnlyFolder: why nothing is saved
    // there (the settings included).
    QString ReadOnlyReason;
    std::filesystem::path ReadOnlyFolder;
    bool FillingFreqPanel = false; // ShowFreqEntry is writing into the panel
    bool ReselectingFreqNode = false;
    bool Destroying = false;
    bool Closing = false; // CollapseAll runs
    // The selected entry is leaving the tree: the panel goes to LeavingFolder once it has.
    bool Leaving = false;
    FreqEntry* LeavingFolder = nullptr;
    // A large save in the making: its text so far, started again when the tree changes.
    struct SaveRun {
        std::filesystem::path Path;
        FreqTextSlicer Slicer;
        std::string Text;
        uint64_t Generation;
        std::size_t Entries = 0;
    };
    std::unique_ptr<SaveRun> Saving;
    // The text made so far is thrown away when the tree has changed since it began.
    void RestartIfChanged(SaveRun& run);
    std::filesystem::path SaveNext;  // a save asked for while one ran
    bool Reading = false;            // a file is being read off the GUI thread
    FreqEntry* ImportInto = nullptr; // where the CSV file being read goes
    // Last: its threads are waited for before anything else of the page goes.
    BackgroundWork FileWork;
};
