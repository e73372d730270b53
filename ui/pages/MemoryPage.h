// The AR8000 page: the receiver's own search ranges and scan banks, downloaded into the tree,
// loaded into the scan list or the search, written back and cleared; and the program's
// lockouts, to unlock from. Every transfer runs in the receiver engine; what it read comes
// back as plain entries, which join the tree here.
#pragma once

#include "FrequencyDatabase.h"
#include "PageHost.h"

#include <QWidget>

#include <memory>
#include <string>

class QComboBox;
class QListWidget;
class QPushButton;

class MemoryPage : public QWidget {
    Q_OBJECT
public:
    MemoryPage(PageHost& host, FrequencyDatabase& database, QWidget* parent);

    // The lockouts changed: the panel lists them anew.
    void ShowLockouts();

signals:
    // A downloaded bank for the scan list, which then becomes current.
    void ScanRequested(const FreqEntry* bank);
    void ScanClearRequested();
    // A downloaded range for the search.
    void SearchRequested(int32_t fromHz, int32_t toHz, int32_t stepHz, int32_t flags);
    // The Search page's range, step and flags as they stand, for Save Search To This Range.
    void SearchSettingsWanted(FreqEntry& into);

private:
    // The controls; each has an accessible name (its caption), which tests find it by.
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
    QListWidget* LockoutList = nullptr; // the program's lockouts, as the lockouts box lists them
    QPushButton* ARUnlock = nullptr;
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
    void ARUnlockClick();

    // A folder named name with copies of plain's entries joins the tree when it holds any.
    void AddDownload(const std::string& name, const FreqEntry* plain);
    void DownloadBankOfAll(int index, std::shared_ptr<FreqEntry> banks, std::string name);
    void ClearBankOfAll(int index);

    PageHost& Host;
    FrequencyDatabase& Db;
};
