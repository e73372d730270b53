// The main window: the frequency display, the seven pages, the status bar and the one timer.
// One class, because the pages share the receiver and its remembered settings; its methods
// live in one source file per page. Members are grouped by page so that each page's
// code can grow its own section.
#pragma once

#include "AR8000.h"
#include "FreqEntry.h"
#include "Win8000.h"

#include <QMainWindow>
#include <QRgb>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QFileDialog;
class QFrame;
class QPlainTextEdit;
class QListWidget;
class QMenu;
class QPainter;
class QRect;
class PaintBox;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollBar;
class QStatusBar;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QtTreeView;
class UpDownPair;
class FreqEntry;
class WinEntry;

// Makes the receiver on a port, at a baud rate, with a line end; box shows its errors.
using ReceiverFactory = std::function<std::unique_ptr<AR8000>(const char* portName, int baudRate,
                                                              const char* lineEnd, ErrorBoxFn box)>;

// Makes the serial-port receiver (the program's default).
std::unique_ptr<AR8000> MakeSerialReceiver(const char* portName, int baudRate, const char* lineEnd,
                                           ErrorBoxFn box);
// The program's error box: modal, without parent, captioned "AR8000 Error".
void ShowReceiverErrorBox(const char* text);

// The compiler's build date ("Jun  6 1998") without its padding blank ("Jun 6 1998").
std::string BuildDate(const char* compilerDate);
// " on Jun 16 1998 at 09:30": the stamp that AppendTimestamp adds, in English month names
// whatever the user's locale, so that names made from it are stable.
std::string FormatTimestamp(const struct tm& localTime);

class TMain : public QMainWindow {
public:
    // Builds the window and runs FormCreate. Both functions default to the real ones.
    explicit TMain(ReceiverFactory factory = MakeSerialReceiver,
                   ErrorBoxFn errorBox = ShowReceiverErrorBox);
    ~TMain() override;

    // ---- Life cycle and settings (Startup.cpp) ----
    void FormCreate();
    void FormShow();
    void FormDestroy();
    void PageControlChange();
    bool IsConnected() const { return CurrentPage != nullptr && CurrentPage != AboutSheet; }
    // Shows a page without the page-change handling (CurrentPage stays).
    void ShowPage(QWidget* sheet);
    // Handlers do nothing while the display is being written or once shut-down has begun.
    bool Ignoring() const { return Updating != 0 || !Receiver || ShuttingDown; }
    // The box the receiver's errors go to; replaceable (tests).
    void SetErrorBox(ErrorBoxFn box) { ErrorBox = std::move(box); }

    // ---- Frame ----
    QLabel* FreqDisplay = nullptr;
    QTabWidget* PageControl = nullptr;
    QStatusBar* StatusBar = nullptr;
    QTimer* SearchTimer = nullptr;
    QWidget* TuneSheet = nullptr;
    QWidget* FreqSheet = nullptr;
    QWidget* ScanSheet = nullptr;
    QWidget* SearchSheet = nullptr;
    QWidget* TermSheet = nullptr;
    QWidget* AboutSheet = nullptr;
    QWidget* ScannerSheet = nullptr;

    std::unique_ptr<AR8000> Receiver;
    std::filesystem::path StartDir; // current directory at start-up
    std::filesystem::path IniPath;
    std::filesystem::path FrqPath;
    QWidget* CurrentPage = nullptr;
    int32_t TuneFreq = 0, TuneStep = 0, TuneFlags = 0;
    int32_t SearchFreq = 0, SearchStep = 0, SearchFlags = 0;
    int32_t Updating = 0;

    // ---- About page (AboutPage.cpp) ----
    QLabel* TitleLabel = nullptr;
    QLabel* CompiledOn = nullptr;
    QGroupBox* Panel8 = nullptr; // "Comms"
    QLabel* Label7 = nullptr;
    QComboBox* PortSelect = nullptr;
    QComboBox* SpeedSelect = nullptr;
    QCheckBox* CheckCRLF = nullptr;
    QLabel* Label9 = nullptr;
    QGroupBox* Panel15 = nullptr; // "General"
    QLabel* Label12 = nullptr;
    QLabel* ScanSearchSpeedDisplay = nullptr;
    QScrollBar* ScanSearchSpeed = nullptr;
    QCheckBox* CheckHints = nullptr;
    void CheckHintsClick();
    void ScanSearchSpeedChange();
    // Rewrites the label of bar (ScanSearchSpeed, SearchDecayRate, HuntThreshold), or of all
    // three when bar is null.
    void UpdateSliderLabels(QScrollBar* bar);
    // Selects the item of box equal to text, adding the text as an item when none is.
    static void SelectOrAdd(QComboBox* box, const QString& text);
    // Appends the current local date and time, as FormatTimestamp gives them.
    static std::string& AppendTimestamp(std::string& text);

    // ---- Tune page and frequency display (TunePage.cpp) ----
    QLineEdit* FreqInput = nullptr;
    QPushButton* Tune0Button = nullptr;
    QPushButton* Tune1Button = nullptr;
    QPushButton* Tune2Button = nullptr;
    QPushButton* Tune3Button = nullptr;
    QPushButton* Tune4Button = nullptr;
    QPushButton* Tune5Button = nullptr;
    QPushButton* Tune6Button = nullptr;
    QPushButton* Tune7Button = nullptr;
    QPushButton* Tune8Button = nullptr;
    QPushButton* Tune9Button = nullptr;
    QPushButton* TuneDotButton = nullptr;
    QPushButton* TuneUnitsButton = nullptr;
    QPushButton* TuneClearButton = nullptr;
    QPushButton* TuneEnterButton = nullptr;
    QComboBox* ModeInput = nullptr;
    QComboBox* StepInput = nullptr;
    QCheckBox* CheckAttn = nullptr;
    QCheckBox* CheckAuto = nullptr;
    QCheckBox* CheckMute = nullptr;
    QCheckBox* CheckSquelch = nullptr;
    QProgressBar* LevelGauge = nullptr;
    UpDownPair* UpDown1 = nullptr;
    void UpdateDisplay();
    void EnterKeyText(const char* text);
    void Tune0ButtonClick() { EnterKeyText("0"); }
    void Tune1ButtonClick() { EnterKeyText("1"); }
    void Tune2ButtonClick() { EnterKeyText("2"); }
    void Tune3ButtonClick() { EnterKeyText("3"); }
    void Tune4ButtonClick() { EnterKeyText("4"); }
    void Tune5ButtonClick() { EnterKeyText("5"); }
    void Tune6ButtonClick() { EnterKeyText("6"); }
    void Tune7ButtonClick() { EnterKeyText("7"); }
    void Tune8ButtonClick() { EnterKeyText("8"); }
    void Tune9ButtonClick() { EnterKeyText("9"); }
    void TuneDotButtonClick();
    void TuneUnitsButtonClick();
    void TuneClearButtonClick();
    void TuneEnterButtonClick();
    // Enter in FreqInput does what ENT does.
    void FreqInputKeyPress();
    void UpDownChanging(bool* allowChange);
    void UpDown1Click(int button); // UpDownPair::Up or UpDownPair::Down
    void ModeInputChange(QComboBox* box);
    void StepInputChange(QComboBox* box);
    void CheckAttnClick();
    void CheckAutoClick();
    void CheckMuteClick();
    void CheckSquelchClick();

    // ---- Freqs page ----
    QTreeWidget* FreqList = nullptr;
    std::unique_ptr<QtTreeView> FreqTree; // the database's view of FreqList
    QAction* FreqPasteMenu = nullptr;
    WinEntry* RootEntry = nullptr;
    FreqEntry* CutEntry = nullptr;
    FreqEntry* SelectedEntry = nullptr;
    // --- Freqs page: panel, menu and file commands (FreqsPage.cpp, FreqsPageFile.cpp) ---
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
    QAction* FreqScanMenu = nullptr;
    QAction* FreqLoadMenu = nullptr;
    QAction* FreqSaveMenu = nullptr;
    QAction* FreqSaveAsMenu = nullptr;
    QFileDialog* FreqSaveAsDialog = nullptr;
    QFileDialog* FreqLoadDialog = nullptr;
    std::filesystem::path FreqFilePath; // what Save writes: the file last loaded or saved
    bool FreqsChanged = false;          // the tree has changes that no Save has written
    // The modal parts, replaceable (tests). Runs a file dialog: the chosen path, or empty.
    std::function<QString(QFileDialog& dialog)> RunFileDialog;
    // Asks text with Save, Discard and Cancel: the QMessageBox button chosen.
    std::function<int(const QString& text)> AskFreqQuestion;
    // Tells the user text in a modal box.
    std::function<void(const QString& text)> ShowFreqMessage;
    void ShowFreqEntry();
    void ApplyFreqPanel();
    void FreqListChange() { ShowFreqEntry(); }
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
    void FreqCutMenuClick();
    void FreqPasteMenuClick();
    void FreqScanMenuClick();
    void FreqLoadMenuClick();
    void FreqSaveMenuClick();
    void FreqSaveAsMenuClick();
    // Start-up, once the default file is read: the panel shows the root, nothing is unsaved.
    void FreqPageStart();
    void ExpandRoot();
    // Writes the tree to path: true when written; a failure is shown in a box.
    bool SaveFreqs(const std::filesystem::path& path);
    // Replaces the tree by the file's entries: false (tree unchanged) when it cannot be read.
    bool LoadFreqs(const std::filesystem::path& path);
    // Asks whether to save unsaved changes: false when the user cancels or the save fails.
    bool FreqsSavedOrDiscarded();
    // The close of the window waits for FreqsSavedOrDiscarded.
    bool FreqsMayClose();
    void BuildFreqPanel(class QHBoxLayout* row);
    void BuildFreqMenu();
    void BuildFreqDialogs();
    void PrepareFileDialog(QFileDialog* dialog);
    bool FillingFreqPanel = false; // ShowFreqEntry is writing into the panel
    bool ReselectingFreqNode = false;
    // Forgets SelectedEntry and CutEntry when their entry is destroyed, however that happens.
    void ForgetFreqEntry(const FreqEntry* gone);
    EntryDestroyHook FreqEntryWatch{[this](const FreqEntry* gone) { ForgetFreqEntry(gone); }};

    // ---- Scan page (ScanPage.cpp, ScanListDelegate.h) ----
    QListWidget* ScanList = nullptr;
    QMenu* ScanMenu = nullptr;
    QAction* ScanCutMenu = nullptr;
    QAction* ScanPasteMenu = nullptr;
    QAction* ScanMuteMenu = nullptr;
    QAction* ScanClearMenu = nullptr;
    FreqEntry* ScanRoot = nullptr;
    FreqEntry* ScanClip = nullptr;
    int32_t ScanPos = 0; // index of the channel of the last scan step
    // Copies the single frequencies under entry into the scan list; refused (nothing
    // happens) while a scan step holds the list.
    void AddToScanList(const FreqEntry* entry);
    void ScanTick();
    // Draws line index of ScanList into rect (right and bottom exclusive, as width and height
    // give them); focused: the line has the keyboard focus.
    void ScanListDrawItem(QPainter& canvas, int index, const QRect& rect, bool focused);
    // The history graph of one line; text and grey are the pen colours.
    void DrawHistory(QPainter& canvas, const int32_t* levels, const QRect& line, QRgb text,
                     QRgb grey);
    void ScanListDblClick();
    void ScanListKeyPress(int key);
    void ScanCutMenuClick();
    void ScanPasteMenuClick();
    void ScanMuteMenuClick();
    void ScanClearMenuClick();

    // ---- Search page (the modulation, step and switch set: SearchPanel.cpp) ----
    QComboBox* ModeInput2 = nullptr;
    QComboBox* StepInput2 = nullptr;
    QCheckBox* CheckAttn2 = nullptr;
    QCheckBox* CheckAuto2 = nullptr;
    QCheckBox* CheckMute2 = nullptr;
    QCheckBox* CheckSquelch2 = nullptr;
    QLineEdit* MinFreqInput = nullptr;
    QLineEdit* MaxFreqInput = nullptr;
    QPushButton* SearchStart = nullptr;
    QScrollBar* SearchDecayRate = nullptr;
    QScrollBar* HuntThreshold = nullptr;
    QLabel* DecayRateDisplay = nullptr;
    QLabel* HuntThresholdDisplay = nullptr;
    int32_t SearchMin = 0, SearchMax = 0;
    int32_t SearchEnabled = 0;
    int32_t DecayRate = 0;
    int32_t HuntLevel = 0;
    const char* SearchDirection = nullptr;
    std::vector<int32_t> SearchLevels;
    int32_t SearchCursor = -1;
    WinEntry* SearchFolder = nullptr;
    void SearchDecayRateChange();
    void HuntThresholdChange();
    // Aligns the range to SearchStep and clamps it to the receiver; false (nothing changed)
    // when it is not a range of more than four steps.
    bool SetSearchRange(int32_t fromHz, int32_t toHz);
    void ClearSearch();
    // --- Search page: the signal display, the sweep and the timer (SearchPage.cpp) ---
    PaintBox* SearchDisplay = nullptr;
    QPushButton* SearchDown = nullptr;
    QPushButton* SearchTune = nullptr;
    QPushButton* SearchUp = nullptr;
    QPushButton* Button1 = nullptr; // "Clear"
    QPushButton* Button2 = nullptr; // "Zoom +"
    QPushButton* Button3 = nullptr; // "Zoom -"
    int32_t TickTime = 0;           // ms of timer interval towards the next display period
    void SearchTimerTimer();
    void SearchTick();
    void PaintSearchDisplay();
    void DrawSearchCursor(int32_t cell);
    void SearchDisplayPaint() { PaintSearchDisplay(); }
    void SearchDisplayMouseDown(Qt::MouseButton button, int x);
    void SearchDownClick();
    void SearchUpClick();
    void SearchStartClick();
    void SearchTuneClick();
    void MinFreqInputKeyPress() { SetSearchRangeFromInputs(); }
    void MaxFreqInputKeyPress() { SetSearchRangeFromInputs(); }
    void Button1Click() { ClearSearch(); }
    void Button2Click();
    void Button3Click();
    // The cell 0..999 that frequency falls into on the current range.
    int32_t SearchCellOf(int64_t freqHz) const;
    // A range computed in 64 bits, clamped to the receiver's limits, then SetSearchRange.
    bool SetSearchRange64(int64_t fromHz, int64_t toHz);
    void SetSearchRangeFromInputs();
    void FadeSearchCells();
    // Logs the station just measured (level + 1 = v) into SearchFolder, made on the first hit.
    void HuntStation(int32_t v);
    void BuildSearchDisplay(class QVBoxLayout* column);
    void BuildSearchButtons(class QGridLayout* grid, QWidget* panel);
    void BuildScanList();
    void RebuildScanList();
    // The scan step on one channel, once the list is held.
    void ScanStep(FreqEntry& channel);
    // After a receiver call (which may have shown a box): the scan still owns the receiver.
    bool StillScanning() const { return CurrentPage == ScanSheet && !ShuttingDown; }
    bool TickRunning = false; // a tick is under way (perhaps inside a message box)
    // Forgets SearchFolder when that entry is destroyed, however it left the tree.
    void ForgetDestroyed(const FreqEntry* gone);
    EntryDestroyHook DestroyWatch{[this](const FreqEntry* gone) { ForgetDestroyed(gone); }};

    // ---- Console page (ConsolePage.cpp) ----
    QPlainTextEdit* TermOutput = nullptr;
    QLineEdit* TermInput = nullptr;
    void TermInputKeyPress(); // Enter: sends the line as typed and logs the answer
    void TermSheetEnter();

    // ---- AR8000 page (ScannerPage.cpp) ----
    QComboBox* CurrentSearchRange = nullptr;
    QPushButton* ARSaveSearchRange = nullptr;
    QPushButton* ARSetSearchRange = nullptr;
    QPushButton* ARDLAllSearchRanges = nullptr;
    QComboBox* CurrentScanBank = nullptr;
    QPushButton* ARSaveScanBank = nullptr;
    QPushButton* ARSetScanBank = nullptr;
    QPushButton* ARAddScanBank = nullptr;
    QPushButton* ARDLScanBank = nullptr;
    QPushButton* ARClearScanBank = nullptr;
    QPushButton* ARDLAllScanBanks = nullptr;
    QPushButton* ARClearAllScanBanks = nullptr;
    void ARSaveSearchRangeClick();
    void ARSetSearchRangeClick();
    void ARDLAllSearchRangesClick();
    void ARSaveScanBankClick();
    void ARSetScanBankClick();
    void ARAddScanBankClick();
    void ARDLScanBankClick();
    void ARClearScanBankClick();
    void ARDLAllScanBanksClick();
    void ARClearAllScanBanksClick();
    // Puts text on the status bar and repaints it at once, before a blocking exchange.
    void ShowStatus(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildFrame();
    void BuildTunePage();
    void BuildAboutPage();
    void BuildSearchPanel();
    void BuildFreqPage();
    void BuildScanPage();
    void BuildTermPage();
    void BuildScannerPage();
    void DestroyEntries();
    void ReadGeneralSettings(const class IniFile& ini);
    void ReadSearchSettings(const class IniFile& ini);
    void WriteSettings();
    // Puts a remembered setting on the receiver: flags, then step, then frequency, so the
    // frequency is rounded to its own step.
    void ApplySettings(int32_t freqHz, int32_t stepHz, int32_t flags);
    // The receiver's error boxes go through here: while one is open, a close is postponed.
    void ReceiverErrorBox(const char* text);
    // Shows the modulation, step and switches of G on one page's set of controls.
    void ShowSet(QComboBox* mode, QComboBox* step, QCheckBox* attn, QCheckBox* autoMode,
                 QCheckBox* mute, QCheckBox* squelch, int32_t stepHz, int32_t flags);
    void ToggleFlags(int32_t toggle, int32_t clear);
    // The shared construction of a modulation box, a step box and the four switches.
    void MakeSet(QWidget* parent, const char* modeHint, const char* stepHint, QComboBox** mode,
                 QComboBox** step, QCheckBox** attn, QCheckBox** autoMode, QCheckBox** mute,
                 QCheckBox** squelch);
    // A typed step applies on Enter or when the box loses the focus, and only when it differs.
    void StepInputEdited(QComboBox* box);

    ReceiverFactory MakeReceiver;
    ErrorBoxFn ErrorBox;
    // Settings read before the receiver exists, kept for the About page and the exit.
    int32_t ConfiguredSpeed = 0;
    std::string ConfiguredPort;
    bool Created = false;      // FormCreate has run to its end
    bool ShuttingDown = false; // FormDestroy has begun
    bool Destroyed = false;    // FormDestroy has run
    bool Shown = false;        // FormShow has run
    int ErrorBoxMask = -1;     // codes whose errors show a box
    int BoxDepth = 0;          // error boxes open now
    bool ClosePending = false; // a close arrived while a box was open
};

// The modulation names, indexed by the flags' modulation field.
extern const char* const ModulationName[6];
// The items of every step box of the window.
extern const char* const StepItemText[17];
