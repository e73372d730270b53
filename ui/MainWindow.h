// The main window: the frame (the frequency display, the page control, the status bar and
// the display timer), the connection to the receiver, and the wiring between the pages and
// the engine. Each page owns its controls and its state; the window holds which client the
// receiver works for (Current: the page the user last started something on, never merely
// the page shown), routes the receiver's state and samples to it, says what the receiver
// does, runs the start-up and shut-down, and shows the receiver's errors.
#pragma once

#include "AppFolders.h"
#include "Connection.h"
#include "FolderLock.h"
#include "FrequencyDatabase.h"
#include "Lockouts.h"
#include "PageCommand.h"
#include "PageHost.h"
#include "ReceiverEngine.h"
#include "RigctlServer.h"
#include "ScanListFile.h"
#include "Win8000.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class QDialog;
class QLabel;
class QTextBrowser;
class QStatusBar;
class QTabWidget;
class QTimer;
class IniFile;
class TunePage;
class FreqsPage;
class ScanPage;
class SearchPage;
class ConsolePage;
class AboutPage;
class MemoryPage;
class ActivityPage;
class LockoutDialog;
class ReceiverClient;

// Makes the receiver on a port, at a baud rate, with a line end; box shows its errors.
using ReceiverFactory = std::function<std::unique_ptr<AR8000>(const char* portName, int baudRate,
                                                              const char* lineEnd, ErrorBoxFn box)>;

// Makes the serial-port receiver (the program's default).
std::unique_ptr<AR8000> MakeSerialReceiver(const char* portName, int baudRate, const char* lineEnd,
                                           ErrorBoxFn box);
// The program's error box: modal, without parent, captioned "AR8000 Error".
void ShowReceiverErrorBox(const char* text);

class MainWindow : public QMainWindow, public PageHost {
    Q_OBJECT
public:
    // Builds the window and runs FormCreate. Both functions default to the real ones. The
    // factory runs on the engine thread.
    // configDir: the command line's --config-dir, the one folder for every file; empty for
    // the usual folders.
    explicit MainWindow(ReceiverFactory factory = MakeSerialReceiver,
                        ErrorBoxFn errorBox = ShowReceiverErrorBox,
                        std::filesystem::path configDir = {});
    ~MainWindow() override;

    void FormCreate();
    void FormShow();
    void FormDestroy();
    void PageControlChange();
    // The display timer: fading, repainting and the gauge once per display period.
    void SearchTimerTimer();
    // The box the receiver's errors go to; replaceable (tests).
    void SetErrorBox(ErrorBoxFn box) { ErrorBox = std::move(box); }
    // Delivers what the engine sent back until it has nothing more to do (tests).
    void Settle();
    // Sweeps and scans step only when asked (tests): no pacing by the speed setting.
    void StepByHand();
    // The display timer never runs, now or once connected: its ticks are the caller's
    // (SearchTimerTimer; tests).
    void TickByHand();
    // The rigctld-compatible server on the About page's address and port, or closed when it
    // is off there; ServeRigctlOn is the command line's --rigctl-port.
    void ServeRigctl();
    void ServeRigctlOn(int port);

    // PageHost
    ReceiverEngine& Engine() override { return Link.Engine(); }
    Origin CurrentOrigin() const override;
    void MakeCurrent(PageId page) override;
    void TakeFor(PageId page) override;
    void ShowPage(PageId page) override;
    PageId ShownPage() const override;
    bool IsConnected() const override;
    bool Ignoring() const override { return !Link.Engine().IsOpen() || ShuttingDown; }
    void ShowStatus(const QString& text, bool repaintNow = false) override;
    void ShowProblem(const QString& text) override;
    void ShowProgress(const QString& text) override;
    void ActivityChanged() override;
    void LockoutsChanged() override;

    QLabel* FreqDisplay = nullptr;
    QLabel* DoingDisplay = nullptr; // under the frequency: what the receiver does ("Tuned")
    QTabWidget* PageControl = nullptr;
    QStatusBar* StatusBar = nullptr;
    QTimer* SearchTimer = nullptr;
    QLabel* ProgressDisplay = nullptr; // the status bar's corner for the search or scan
    QString ProblemShown;              // the status bar's text while it is red
    TunePage* TuneSheet = nullptr;
    FreqsPage* FreqSheet = nullptr;
    ScanPage* ScanSheet = nullptr;
    SearchPage* SearchSheet = nullptr;
    ConsolePage* TermSheet = nullptr;
    ActivityPage* ActivitySheet = nullptr;
    AboutPage* AboutSheet = nullptr;
    MemoryPage* ScannerSheet = nullptr;
    ReceiverClient* Current = nullptr; // the client the receiver works for; none: not taken
    PageId LastPage = PageId::Tune;    // the page last shown while connected; kept in the settings

    Connection Link; // the receiver's engine and its life cycle
    RigctlServer* Network = nullptr;
    // The tree, the scan list and the lockouts. The engine's jobs hold copies of their own, so
    // it may go before the connection does.
    FrequencyDatabase Db;
    Lockouts& LockedOut = Db.LockedOut();
    ScanListFile ScanKept{Db}; // the scan list's own file, rewritten as the list changes
    LockoutDialog* LockoutBox = nullptr;
    QLabel* LockoutWarning = nullptr; // in the status bar while the lockouts are not saved
    QDialog* HelpBox = nullptr;       // the Help menu's texts, made when first asked for
    QTextBrowser* HelpText = nullptr;
    std::filesystem::path StartDir;  // current directory at start-up
    std::filesystem::path ConfigDir; // --config-dir, if given
    AppFolders Folders;
    std::filesystem::path IniPath;
    std::filesystem::path FrqPath;
    // Not empty when another Tunerix holds the folders: why this one saves nothing there.
    QString ReadOnlyReason;
    bool QuitAtStart = false; // the user chose to quit rather than share the folders
    // Says what the user must know before the window closes (settings not written); a box
    // by default, replaceable (tests).
    std::function<void(const QString& text)> TellBeforeClosing;
    int32_t TickTime = 0; // ms of timer interval towards the next display period

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The About page's Connect: closes the link there is, then opens the chosen port at the
    // chosen speed and line end without waiting; while connected the button disconnects.
    void ConnectClick();
    void Disconnect();

private:
    void BuildFrame();
    // The menu bar; its File items are the Freqs page's own, with their keys.
    void BuildMenus();
    // An Edit command: the text box with the focus does it, else the page shown.
    void EditCommand(PageCommand command);
    void HoldOrResume();
    // The help box, shown (not modal) with title and html.
    void ShowHelp(const QString& title, const QString& html);
    // What F1 shows on page.
    QString PageHelp(PageId page) const;
    // Every key of the menu bar and of the pages' lists, as a table.
    QString ShortcutsText() const;
    void WireEngine();
    void WirePages();
    // The window's place, size and splitter as the settings file has them, on a screen.
    void RestoreWindow(const IniFile& ini);
    void WriteWindowSettings(IniFile& ini) const;
    // Makes the receiver on the engine thread, at the port, speed and line end given.
    ReceiverEngine::Factory ReceiverOn(const std::string& port, int baud, bool lineFeed) const;
    // The receiver was read, at start-up or after Connect.
    void ReceiverOpened(bool answered);
    // Start-up's part once the receiver was read: what depends on what it can do.
    void FinishStartup(bool answered);
    // The receiver answered: its state becomes the Tune settings (and, the first time, the
    // search's defaults); the Tune page is current, the last page shown, and the display
    // timer runs.
    void TakeReceiver(const std::string& port);
    void ConnectFailed(const std::string& port);
    // What the window says while no port is chosen: what to do.
    static QString NoPortText();
    void ReceiverLost(const QString& device);
    void ReceiverBack();
    void SilenceLinkErrors();
    void ShowWhatTheReceiverCan(const ReceiverLimits& limits);
    ReceiverEngine::Work TuneSettingsBack() const;
    // Writes every page's settings; why they could not be written, or nothing.
    QString WriteSettings();
    // The lockouts, the scan list, the console's history and the activity log's daily files,
    // in the data folder; what could not be read of the scan list and the history.
    QStringList StartKeptFiles(const IniFile& ini);
    // Chooses and makes the folders of the files; tells a problem with them.
    void FindFolders();
    // Locks the folders, or asks a second Tunerix on them whether to go on read-only; false
    // when the user chose to quit. Then removes what killed saves left there.
    bool TakeFolders();
    void ShowLockouts();
    void ShowLockoutProblem();
    // The rows of the search or the scan end when it no longer runs.
    void EndActivityRows(bool sweeping, bool scanning);
    QWidget* Sheet(PageId page) const;
    // The pages that drive the receiver, in the order they tick.
    std::array<ReceiverClient*, 3> Clients() const;
    // The page's client, or none for a page that does not drive the receiver.
    ReceiverClient* ClientOf(PageId page) const;
    // Current becomes client; what the other clients ran stops.
    void SetCurrent(ReceiverClient* client);
    // A page came into view (a tab, or the last page at start-up): its keyboard focus, and
    // whatever it does on being shown; remembered as the last page.
    void PageShown(PageId page);
    // Once connected: the last page shown, as a tab shows it.
    void ShowLastPage();
    // The frequency display's second line, the status bar's corner when nothing runs, and the
    // mark on the tab of the page the receiver works for.
    void ShowDoing();
    // The receiver's state after an exchange: the display, and the triple and the controls of
    // the page the exchange served.
    void ShowReceiverState(Origin origin, const ReceiverState& state);
    void TakeSweepSample(const Sample& sample);
    void TakeScanSample(const Sample& sample);
    void SetSpeed(int stepsPerSecond);
    void StartDisplayTimer();
    // The receiver's error boxes: one at a time, the same text never queued twice.
    void ReceiverErrorBox(const std::string& text);
    // What the server reads and does: the last known state and level, and a network client's
    // tune or modulation, carried out as one made on the Tune page.
    RigctlRadio NetworkRadio();
    Rigctl::Description DescribeReceiver() const;
    Rigctl::Reading ReadReceiver() const;
    void NetworkTune(const QString& client, int32_t freqHz, int32_t flags, RigctlRadio::Done done);

    ReceiverFactory MakeReceiver;
    ErrorBoxFn ErrorBox;
    FolderLock Lock;
    QString SettingsProblem;   // why the settings could not be written at shut-down
    uint64_t Activity = 0;     // the sweep or scan whose samples count
    bool Created = false;      // FormCreate has run to its end
    bool ShuttingDown = false; // FormDestroy has begun
    bool Destroyed = false;    // FormDestroy has run
    bool Shown = false;        // FormShow has run
    bool LinkDown() const { return Link.Now() == Connection::State::Reconnecting; }
    QString LostDevice;
    bool StartupDone = false;         // the first receiver was read
    bool TicksByHand = false;         // the display timer is not started
    bool StepsByHand = false;         // every engine steps only when asked
    std::string ConnectPort;          // the port Connect opens
    QString FrqGone;                  // start-up: the remembered frequency file is not there
    bool EverConnected = false;       // the search has taken a receiver's defaults
    int ErrorBoxMask = -1;            // codes whose errors show a box
    int BoxDepth = 0;                 // error boxes open now
    std::string OpenBox;              // the text of the box open now
    std::deque<std::string> BoxQueue; // texts waiting for the open box to go
    bool ClosePending = false;        // a close arrived while a box was open
};
