// The Scan page: the program's own scan list, each line drawn with the channel's level
// history; the popup menu's Cut, Paste, Mute and Clear; the Scan button. The scan runs in
// the receiver engine once started (here or by the Freqs and AR8000 pages' Scan) until
// another page takes the receiver; each of its samples lands in its channel's history here.
#pragma once

#include "FrequencyDatabase.h"
#include "PageCommand.h"
#include "PageHost.h"
#include "ReceiverClient.h"

#include <QRgb>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>

class IniFile;
class QAction;
class QCheckBox;
class QFontMetrics;
class QLabel;
class QScrollBar;
class QSpinBox;
class QListWidget;
class QPushButton;
class QMenu;
class QPainter;
class QLayout;
class QRect;

// What a line of the scan list says besides its graph.
struct ScanLineText {
    QString Caption;      // name, frequency and modulation
    QString Level;        // the channel's last level in percent; empty before its first reading
    bool Sampled = false; // the latest sample was the channel's: the line is marked
    bool Locked = false;  // locked out: skipped, drawn grey
    bool Holding = false; // the scan holds on this channel's signal
};

class ScanPage : public QWidget, public ReceiverClient {
    Q_OBJECT
public:
    ScanPage(PageHost& host, FrequencyDatabase& database, QWidget* parent);
    ~ScanPage() override;

    // ReceiverClient. Enter: nothing (the channels carry their own settings); Replaced: the
    // scan stops; Shown: the list takes the keyboard (and a scan still switched on that does
    // not run, goes on); a sample is a scan step, whose level
    // goes into the channel's history.
    Origin Tag() const override { return Origin::Scan; }
    void Enter() override {}
    void Replaced() override;
    void Shown() override;
    QString Doing() const override;
    ActivityPlan PlanNow() const override;
    void TakeSample(const Sample& sample) override;
    void ReadSettings(const IniFile& ini, const ReceiverState&,
                      const ReceiverLimits& limits) override {
        ReadSettings(ini, limits.MaxLevel);
    }
    void WriteSettings(IniFile& ini) const override;
    void ReadSettings(const IniFile& ini, int32_t maxLevel);
    // What the engine should scan now; false when the list is empty.
    bool Plan(ScanPlan& plan) const;
    // The lockouts changed: the list shows them anew.
    void ShowLockouts();
    // A turn while scanning is not current: the next channel's history gets no sample.
    void MarkGap();
    // Copies the single frequencies under entry into the scan list.
    void AddToScanList(const FreqEntry* entry);
    // The scan takes the receiver and runs over the list; an empty list is refused, saying so.
    void StartScan();
    // The height of every line for the list's font: the text, and below it room for the
    // graph's tallest bar.
    static int LineHeight(const QFontMetrics& metrics);
    // What line index says; empty without a channel there.
    ScanLineText LineText(int index) const;
    // Empties the scan list (its Clear command does the same).
    void ClearList() { ScanClearMenuClick(); }
    // Enter in the list: tunes to its channel.
    void ScanListKeyPress(int key);
    // A key or a click on the list while the scan holds: it moves on at once.
    void ResumeHold();
    // The page's item for an Edit command of the window's menu bar; none for what the list
    // does not do. GUI thread.
    QAction* CommandAction(PageCommand command) const;
    // The Scan/Stop button pressed.
    void ClickScan();
    // While the scan holds on a channel it moves on; otherwise Hold on signal is switched.
    void HoldOrResume();

signals:
    void TuneRequested(int32_t freqHz, int32_t stepHz, int32_t flags);
    void LockoutsWanted();

private:
    friend struct ScanPageProbe; // the tests' view of the list's state and its painting
    // Draws line index of ScanList into rect (right and bottom exclusive, as width and height
    // give them); focused: the line has the keyboard focus.
    void ScanListDrawItem(QPainter& canvas, int index, const QRect& rect, bool focused);
    // The history graph of one line; text and grey are the pen colours.
    void DrawHistory(QPainter& canvas, const int32_t* levels, const QRect& line, QRgb text,
                     QRgb grey);
    void ScanListDblClick();
    void ScanCutMenuClick();
    void ScanPasteMenuClick();
    void ScanMuteMenuClick();
    void ScanLockMenuClick();
    void ScanClearMenuClick();

    // The controls; each has an accessible name (the menu's items: their captions), which
    // tests find it by.
    QListWidget* ScanList = nullptr;
    QMenu* ScanMenu = nullptr;
    QAction* ScanCutMenu = nullptr;
    QAction* ScanPasteMenu = nullptr;
    QAction* ScanMuteMenu = nullptr;
    QAction* ScanClearMenu = nullptr;
    QAction* ScanLockMenu = nullptr; // "Lock out" or "Unlock" the selected channel
    QAction* ScanLockoutsMenu = nullptr;
    QCheckBox* HoldBox = nullptr;
    QScrollBar* HoldThreshold = nullptr; // on the hunt's scale: level + 1
    QLabel* HoldThresholdDisplay = nullptr;
    QSpinBox* ResumeInput = nullptr;
    QPushButton* ScanButton = nullptr; // "Scan", while scanning "Stop"
    bool Scanning = false;
    QStringList Sources;  // the names of what was put into the list since it was last empty
    int32_t HeldPos = -1; // the channel the scan holds on, -1 while it moves
    int32_t ScanPos = 0;  // index of the channel of the last scan step
    // Index of the channel the latest sample was for; -1 before one and after the list
    // changes, until the next.
    int32_t SampledPos = -1;

    void BuildMenu();
    void BuildHoldControls(QLayout* column);
    void UpdateHoldLabel();
    void ScanButtonClick();
    void SetScanning(bool on);
    bool IsLocked(const FreqEntry& channel) const;
    void RebuildScanList();
    void UpdateLine(int index);
    FreqEntry* Root() const { return &Db.ScanList(); }

    PageHost& Host;
    FrequencyDatabase& Db;
    int32_t LevelsPlusOne = 64; // the AR8000's 0..63 until the receiver says
};
