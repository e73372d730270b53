// The AR8000 page: the receiver's own search ranges and scan banks, downloaded into the tree,
// loaded into the scan list or the search, written back and cleared.
#include "Unit1.h"

#include "FreqEntry.h"
#include "MemoryTransfer.h"
#include "QtTreeView.h"
#include "WinEntry.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <memory>
#include <string>

namespace {

// Download All Ranges, Download All Banks and Clear All Banks cover "A".."J"; the lower-case
// letters are reached one at a time through the boxes.
constexpr int UpperCaseBanks = AR8000::BankCount / 2;
constexpr char IdleText[] = "Ready";
constexpr char SavedRangeTag[] = "Search";
constexpr char SearchRunningCaption[] = "Stop";

// A bold centred heading over a panel's controls.
QVBoxLayout* MakePanel(QWidget* parent, QLayout* into, const char* heading, const char* hint) {
    auto* panel = new QFrame(parent);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setToolTip(QString::fromLatin1(hint));
    into->addWidget(panel);
    auto* column = new QVBoxLayout(panel);
    auto* title = new QLabel(QString::fromLatin1(heading), panel);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setAlignment(Qt::AlignCenter);
    title->setToolTip(panel->toolTip());
    column->addWidget(title);
    return column;
}

QLabel* MakeLabel(QVBoxLayout* column, const char* caption, const char* hint) {
    auto* label = new QLabel(QString::fromLatin1(caption), column->parentWidget());
    label->setToolTip(QString::fromLatin1(hint));
    column->addWidget(label);
    return label;
}

// The 20 letters of the ranges or the banks, item 0 selected.
QComboBox* MakeLetterBox(QVBoxLayout* column, const char* itemPrefix, const char* hint) {
    auto* box = new QComboBox(column->parentWidget());
    for (int i = 0; i < AR8000::BankCount; ++i)
        box->addItem(QString::fromLatin1(itemPrefix) + QChar::fromLatin1(AR8000::BankLetter(i)));
    box->setCurrentIndex(0);
    box->setToolTip(QString::fromLatin1(hint));
    column->addWidget(box);
    return box;
}

QPushButton* MakeButton(QVBoxLayout* column, const char* caption, const char* hint) {
    auto* button = new QPushButton(QString::fromLatin1(caption), column->parentWidget());
    button->setToolTip(QString::fromLatin1(hint));
    column->addWidget(button);
    return button;
}

std::string Timestamped(std::string name) {
    return TMain::AppendTimestamp(name);
}

std::string Named(const char* format, char letter) {
    return QString::asprintf(format, letter).toStdString();
}

// A folder of downloaded entries joins parent when it holds any and parent takes it;
// otherwise it goes, with its node.
void KeepOrDrop(WinEntry* folder, FreqEntry& parent) {
    if (!folder->GetFirstChild() || !parent.Add(folder)) delete folder;
}

bool HasSingleFrequency(const FreqEntry& entry) {
    if (entry.IsSingle()) return true;
    for (const FreqEntry* c = entry.GetFirstChild(); c; c = c->GetNext())
        if (HasSingleFrequency(*c)) return true;
    return false;
}

} // namespace

void TMain::BuildScannerPage() {
    auto* row = new QHBoxLayout(ScannerSheet);
    auto* left = new QVBoxLayout;
    row->addLayout(left, 1);

    QVBoxLayout* ranges = MakePanel(ScannerSheet, left, "Search Ranges",
                                    "Commands that work on scanner search ranges");
    MakeLabel(ranges, "Current Search Range", "Current search range");
    CurrentSearchRange = MakeLetterBox(ranges, "Range #", "Current search range");
    ARSaveSearchRange =
        MakeButton(ranges, "Save Search To This Range", "Save search parameters to selected range");
    ARSetSearchRange =
        MakeButton(ranges, "Set This Range To Search", "Start searching through selected range");
    ARDLAllSearchRanges = MakeButton(ranges, "Download All Ranges", "Download all search ranges");
    ranges->addStretch(1);

    const char* lockedHint = "Commands that work on scanner locked-out ranges";
    QVBoxLayout* locked = MakePanel(ScannerSheet, left, "Locked Out Ranges", lockedHint);
    MakeLabel(locked, "Not implemented yet", lockedHint)->setAlignment(Qt::AlignCenter);
    locked->addStretch(1);

    QVBoxLayout* banks =
        MakePanel(ScannerSheet, row, "Scan Banks", "Commands that work on scanner scan banks");
    MakeLabel(banks, "Current Scan Bank", "Current scan bank");
    CurrentScanBank = MakeLetterBox(banks, "Bank #", "Current scan bank");
    ARSaveScanBank =
        MakeButton(banks, "Save Scan To This Bank", "Save scanned frequencies to selected bank");
    ARSetScanBank =
        MakeButton(banks, "Set This Bank To Scan", "Scan frequencies from selected bank");
    ARAddScanBank =
        MakeButton(banks, "Add This Bank To Scan", "Add frequencies from selected bank to scan");
    ARDLScanBank = MakeButton(banks, "Download This Bank", "Download contents of selected bank");
    ARClearScanBank = MakeButton(banks, "Clear This Bank", "Clear selected bank");
    ARDLAllScanBanks =
        MakeButton(banks, "Download All Banks", "Download all banks (takes long time!)");
    ARClearAllScanBanks = MakeButton(banks, "Clear All Banks", "Clear all banks");
    banks->addStretch(1);

    const struct {
        QPushButton* Button;
        void (TMain::*Handler)();
    } handlers[] = {
        {ARSaveSearchRange, &TMain::ARSaveSearchRangeClick},
        {ARSetSearchRange, &TMain::ARSetSearchRangeClick},
        {ARDLAllSearchRanges, &TMain::ARDLAllSearchRangesClick},
        {ARSaveScanBank, &TMain::ARSaveScanBankClick},
        {ARSetScanBank, &TMain::ARSetScanBankClick},
        {ARAddScanBank, &TMain::ARAddScanBankClick},
        {ARDLScanBank, &TMain::ARDLScanBankClick},
        {ARClearScanBank, &TMain::ARClearScanBankClick},
        {ARDLAllScanBanks, &TMain::ARDLAllScanBanksClick},
        {ARClearAllScanBanks, &TMain::ARClearAllScanBanksClick},
    };
    for (const auto& h : handlers)
        connect(h.Button, &QPushButton::clicked, this, h.Handler);
}

void TMain::ShowStatus(const QString& text) {
    StatusBar->showMessage(text);
    StatusBar->repaint();
}

void TMain::ARDLAllSearchRangesClick() {
    if (!RootEntry || Ignoring()) return;
    ShowStatus(QStringLiteral("Downloading search ranges..."));
    auto* folder = new WinEntry(Timestamped("Search Ranges"), *FreqTree);
    DownloadSearchRanges(*Receiver, *folder);
    KeepOrDrop(folder, *RootEntry);
    ShowStatus(QString::fromLatin1(IdleText));
}

void TMain::ARDLScanBankClick() {
    const int index = CurrentScanBank->currentIndex();
    if (!RootEntry || Ignoring() || index < 0) return;
    const char letter = AR8000::BankLetter(index);
    auto* folder = new WinEntry(Timestamped(Named("Scan Bank #%c", letter)), *FreqTree);
    ShowStatus(QString::asprintf("Downloading scan bank #%c...", letter));
    DownloadScanBank(*Receiver, letter, *folder);
    KeepOrDrop(folder, *RootEntry);
    ShowStatus(QString::fromLatin1(IdleText));
}

void TMain::ARDLAllScanBanksClick() {
    if (!RootEntry || Ignoring()) return;
    auto* top = new WinEntry(Timestamped("Scan Banks"), *FreqTree);
    for (int i = 0; i < UpperCaseBanks; ++i) {
        const char letter = AR8000::BankLetter(i);
        auto* bank = new WinEntry(Named("Bank #%c", letter), *FreqTree);
        ShowStatus(QString::asprintf("Downloading scan bank #%c...", letter));
        DownloadScanBank(*Receiver, letter, *bank);
        KeepOrDrop(bank, *top);
    }
    KeepOrDrop(top, *RootEntry);
    ShowStatus(QString::fromLatin1(IdleText));
}

// The scan runs from the next tick on, behind this page, which stays shown; the tree is not
// touched. An empty bank adds nothing but still makes scanning current.
void TMain::ARAddScanBankClick() {
    const int index = CurrentScanBank->currentIndex();
    if (Ignoring() || index < 0) return;
    const char letter = AR8000::BankLetter(index);
    ShowStatus(QString::asprintf("Downloading scan bank #%c...", letter));
    if (std::unique_ptr<FreqEntry> bank = DownloadScanBank(*Receiver, letter)) {
        AddToScanList(bank.get());
        CurrentPage = ScanSheet;
    }
    ShowStatus(QString::fromLatin1(IdleText));
}

void TMain::ARSetScanBankClick() {
    if (Ignoring()) return;
    ScanClearMenuClick();
    ARAddScanBankClick();
}

// The edges are aligned first to the search step in force, then, once the range's own step
// is applied, again to that step (as the step boxes do): otherwise a 9 kHz range would be
// swept on a 12.5 kHz grid the receiver cannot reach.
void TMain::ARSetSearchRangeClick() {
    const int index = CurrentSearchRange->currentIndex();
    if (Ignoring() || index < 0) return;
    const FreqEntry range = DownloadSearchRange(*Receiver, index);
    if (!SetSearchRange(range.GetMinFreq(), range.GetMaxFreq())) return;
    SearchEnabled = 0;
    CurrentPage = SearchSheet;
    Receiver->SetFlags(range.GetFlags());
    Receiver->SetStep(range.GetStep());
    UpdateDisplay();
    SetSearchRange(SearchMin, SearchMax);
    SearchStart->setText(QString::fromLatin1(SearchRunningCaption));
    SearchEnabled = 1;
}

// The Search page's parameters as they stand; the page has no name field, so the tag says
// where the range came from.
void TMain::ARSaveSearchRangeClick() {
    const int index = CurrentSearchRange->currentIndex();
    if (Ignoring() || index < 0) return;
    const char letter = AR8000::BankLetter(index);
    FreqEntry search;
    // Stored as they are: the receiver's steps reach beyond an entry's limit.
    search.Store(SavedRangeTag, SearchMin, SearchMax, SearchStep, SearchFlags);
    if (UploadSearchRange(*Receiver, letter, search))
        ShowStatus(QString::asprintf("Saved search to range #%c", letter));
    else
        ShowStatus(
            QString::asprintf("Range #%c was not saved: the scanner did not answer", letter));
}

// Without a single frequency to write the upload would only wipe the bank.
void TMain::ARSaveScanBankClick() {
    const int index = CurrentScanBank->currentIndex();
    if (Ignoring() || index < 0) return;
    const char letter = AR8000::BankLetter(index);
    if (!ScanRoot || !HasSingleFrequency(*ScanRoot)) {
        ShowStatus(QStringLiteral("The scan list is empty"));
        return;
    }
    ShowStatus(QString::asprintf("Saving scan bank #%c...", letter));
    const int sent = UploadScanBank(*Receiver, letter, *ScanRoot);
    ShowStatus(QString::asprintf("Saved %d channels to bank #%c", sent, letter));
}

void TMain::ARClearScanBankClick() {
    const int index = CurrentScanBank->currentIndex();
    if (Ignoring() || index < 0) return;
    ClearScanBank(*Receiver, index);
}

// No question first: the hint says what the button does.
void TMain::ARClearAllScanBanksClick() {
    if (Ignoring()) return;
    for (int i = 0; i < UpperCaseBanks; ++i) {
        const char letter = AR8000::BankLetter(i);
        ShowStatus(QString::asprintf("Clearing scan bank #%c...", letter));
        ClearScanBank(*Receiver, letter);
    }
    ShowStatus(QString::fromLatin1(IdleText));
}
