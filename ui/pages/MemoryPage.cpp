// The AR8000 page: the receiver's own search ranges and scan banks, downloaded into the tree,
// loaded into the scan list or the search, written back and cleared.
#include "MemoryPage.h"

#include "FreqEntry.h"
#include "LockoutDialog.h"
#include "MemoryTransfer.h"
#include "Timestamp.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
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

// A bold centred heading over a panel's controls.
QVBoxLayout* MakePanel(QWidget* parent, QLayout* into, const char* heading, const QString& hint) {
    auto* panel = new QFrame(parent);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setToolTip(hint);
    into->addWidget(panel);
    auto* column = new QVBoxLayout(panel);
    auto* title = new QLabel(QCoreApplication::translate("MemoryPage", heading), panel);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setAlignment(Qt::AlignCenter);
    title->setToolTip(panel->toolTip());
    column->addWidget(title);
    return column;
}

QLabel* MakeLabel(QVBoxLayout* column, const char* caption, const char* hint) {
    auto* label =
        new QLabel(QCoreApplication::translate("MemoryPage", caption), column->parentWidget());
    label->setToolTip(QCoreApplication::translate("MemoryPage", hint));
    column->addWidget(label);
    return label;
}

// The 20 letters of the ranges or the banks, item 0 selected.
QComboBox* MakeLetterBox(QVBoxLayout* column, const char* name, const char* itemPrefix,
                         const char* hint) {
    auto* box = new QComboBox(column->parentWidget());
    box->setAccessibleName(QCoreApplication::translate("MemoryPage", name));
    for (int i = 0; i < AR8000::BankCount; ++i)
        box->addItem(QCoreApplication::translate("MemoryPage", itemPrefix) +
                     QChar::fromLatin1(AR8000::BankLetter(i)));
    box->setCurrentIndex(0);
    box->setToolTip(QCoreApplication::translate("MemoryPage", hint));
    column->addWidget(box);
    return box;
}

QPushButton* MakeButton(QVBoxLayout* column, const char* caption, const char* hint) {
    auto* button =
        new QPushButton(QCoreApplication::translate("MemoryPage", caption), column->parentWidget());
    button->setAccessibleName(button->text());
    button->setToolTip(QCoreApplication::translate("MemoryPage", hint));
    column->addWidget(button);
    return button;
}

std::string Timestamped(std::string name) {
    return AppendTimestamp(name);
}

std::string Named(const char* format, char letter) {
    return QString::asprintf(format, letter).toStdString();
}

// Copies of the entries under from, made by to's own New so that they show in its tree.
// A plain copy of the scan list's channels, for the engine thread.
std::shared_ptr<FreqEntry> PlainCopy(const FreqEntry& list) {
    auto copy = std::make_shared<FreqEntry>();
    list.FlattenInto(*copy);
    return copy;
}

bool HasSingleFrequency(const FreqEntry& entry) {
    for (const FreqEntry* e = &entry; e; e = FreqEntry::NextInTree(e, &entry))
        if (e->IsSingle()) return true;
    return false;
}

} // namespace

MemoryPage::MemoryPage(PageHost& host, FrequencyDatabase& database, QWidget* parent)
    : QWidget(parent), Host(host), Db(database) {
    auto* row = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    row->addLayout(left, 1);

    QVBoxLayout* ranges =
        MakePanel(this, left, "Search Ranges", tr("Commands that work on scanner search ranges"));
    MakeLabel(ranges, "Current Search Range", "Current search range");
    CurrentSearchRange =
        MakeLetterBox(ranges, "Current Search Range", "Range #", "Current search range");
    ARSaveSearchRange =
        MakeButton(ranges, "Save Search To This Range", "Save search parameters to selected range");
    ARSetSearchRange =
        MakeButton(ranges, "Set This Range To Search", "Start searching through selected range");
    ARDLAllSearchRanges = MakeButton(ranges, "Download All Ranges", "Download all search ranges");
    ranges->addStretch(1);

    // The program's lockouts: the receiver's own pass frequencies are not read.
    QVBoxLayout* locked =
        MakePanel(this, left, "Locked Out Ranges",
                  tr("The frequencies and ranges that the search steps over and the scan skips"));
    LockoutList = new QListWidget(this);
    LockoutList->setAccessibleName(tr("Lockouts"));
    LockoutList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LockoutList->setToolTip(
        tr("Locked out on the Search, Scan and Freqs pages; select the ones to unlock"));
    locked->addWidget(LockoutList, 1);
    ARUnlock = new QPushButton(tr("Unlock"), this);
    ARUnlock->setAccessibleName(ARUnlock->text());
    ARUnlock->setToolTip(tr("The search and the scan take the selected ones again"));
    ARUnlock->setEnabled(false);
    locked->addWidget(ARUnlock);
    connect(LockoutList, &QListWidget::itemSelectionChanged, this,
            [this] { ARUnlock->setEnabled(!LockoutList->selectedItems().isEmpty()); });

    QVBoxLayout* banks =
        MakePanel(this, row, "Scan Banks", tr("Commands that work on scanner scan banks"));
    MakeLabel(banks, "Current Scan Bank", "Current scan bank");
    CurrentScanBank = MakeLetterBox(banks, "Current Scan Bank", "Bank #", "Current scan bank");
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
        void (MemoryPage::*Handler)();
    } handlers[] = {
        {ARSaveSearchRange, &MemoryPage::ARSaveSearchRangeClick},
        {ARSetSearchRange, &MemoryPage::ARSetSearchRangeClick},
        {ARDLAllSearchRanges, &MemoryPage::ARDLAllSearchRangesClick},
        {ARSaveScanBank, &MemoryPage::ARSaveScanBankClick},
        {ARSetScanBank, &MemoryPage::ARSetScanBankClick},
        {ARAddScanBank, &MemoryPage::ARAddScanBankClick},
        {ARDLScanBank, &MemoryPage::ARDLScanBankClick},
        {ARClearScanBank, &MemoryPage::ARClearScanBankClick},
        {ARDLAllScanBanks, &MemoryPage::ARDLAllScanBanksClick},
        {ARClearAllScanBanks, &MemoryPage::ARClearAllScanBanksClick},
        {ARUnlock, &MemoryPage::ARUnlockClick},
    };
    for (const auto& h : handlers)
        connect(h.Button, &QPushButton::clicked, this, h.Handler);
}

void MemoryPage::ShowLockouts() {
    ShowLockoutLines(*LockoutList, Db.LockedOut()); // nothing selected: Unlock greys
}

// As the lockouts box does: the window saves them, and every view follows.
void MemoryPage::ARUnlockClick() {
    if (UnlockSelected(*LockoutList, Db.LockedOut())) Host.LockoutsChanged();
}

void MemoryPage::AddDownload(const std::string& name, const FreqEntry* plain) {
    if (!plain || !plain->GetFirstChild()) return;
    // The engine's list stays the engine's: the tree gets a copy of its own.
    auto folder = std::make_unique<FreqEntry>();
    folder->Store(name, MinEntryFreq, MaxEntryFreq, BlankEntryStep, 0);
    folder->CopyChildren(*plain);
    if (folder->GetFirstChild())
        Db.Add(Db.Root(), std::move(folder), tr("Download %1").arg(QString::fromStdString(name)));
}

void MemoryPage::ARDLAllSearchRangesClick() {
    if (Host.Ignoring()) return;
    Host.ShowStatus(tr("Downloading search ranges..."), true);
    Host.Engine().Ask<std::shared_ptr<FreqEntry>>(
        Origin::Memory,
        [](AR8000& r) {
            auto group = std::make_shared<FreqEntry>();
            DownloadSearchRanges(r, *group);
            return group;
        },
        [this, name = Timestamped("Search Ranges")](std::shared_ptr<FreqEntry> group) {
            AddDownload(name, group.get());
            Host.ShowStatus(tr(IdleText));
        });
}

void MemoryPage::ARDLScanBankClick() {
    const int index = CurrentScanBank->currentIndex();
    if (Host.Ignoring() || index < 0) return;
    const char letter = AR8000::BankLetter(index);
    Host.ShowStatus(QString::asprintf("Downloading scan bank #%c...", letter), true);
    Host.Engine().Ask<std::shared_ptr<FreqEntry>>(
        Origin::Memory,
        [letter](AR8000& r) {
            auto group = std::make_shared<FreqEntry>();
            DownloadScanBank(r, letter, *group);
            return group;
        },
        [this, name = Timestamped(Named("Scan Bank #%c", letter))](std::shared_ptr<FreqEntry> g) {
            AddDownload(name, g.get());
            Host.ShowStatus(tr(IdleText));
        });
}

// One request per bank, so that closing the window meanwhile waits for one bank at most;
// the banks that hold channels join the tree together once the last one is read.
void MemoryPage::ARDLAllScanBanksClick() {
    if (Host.Ignoring()) return;
    DownloadBankOfAll(0, std::make_shared<FreqEntry>(), Timestamped("Scan Banks"));
}

void MemoryPage::DownloadBankOfAll(int index, std::shared_ptr<FreqEntry> banks, std::string name) {
    if (index == UpperCaseBanks) {
        AddDownload(name, banks.get());
        Host.ShowStatus(tr(IdleText));
        return;
    }
    const char letter = AR8000::BankLetter(index);
    Host.ShowStatus(QString::asprintf("Downloading scan bank #%c...", letter), true);
    Host.Engine().Ask<std::shared_ptr<FreqEntry>>(
        Origin::Memory,
        [letter](AR8000& r) {
            auto bank = std::make_shared<FreqEntry>();
            bank->Store(Named("Bank #%c", letter), MinEntryFreq, MaxEntryFreq, BlankEntryStep, 0);
            DownloadScanBank(r, letter, *bank);
            return bank;
        },
        [this, index, banks, name](std::shared_ptr<FreqEntry> bank) {
            if (bank->GetFirstChild()) {
                auto copy = std::make_unique<FreqEntry>(*bank);
                copy->CopyChildren(*bank);
                banks->Adopt(std::move(copy));
            }
            DownloadBankOfAll(index + 1, banks, name);
        });
}

// The scan runs behind this page, which stays shown; the tree is not touched. An empty bank
// adds nothing but still makes scanning current.
void MemoryPage::ARAddScanBankClick() {
    const int index = CurrentScanBank->currentIndex();
    if (Host.Ignoring() || index < 0) return;
    const char letter = AR8000::BankLetter(index);
    Host.ShowStatus(QString::asprintf("Downloading scan bank #%c...", letter), true);
    Host.Engine().Ask<std::shared_ptr<FreqEntry>>(
        Origin::Memory,
        [letter](AR8000& r) -> std::shared_ptr<FreqEntry> { return DownloadScanBank(r, letter); },
        [this](std::shared_ptr<FreqEntry> bank) {
            if (bank) emit ScanRequested(bank.get());
            Host.ShowStatus(tr(IdleText));
        });
}

void MemoryPage::ARSetScanBankClick() {
    if (Host.Ignoring()) return;
    emit ScanClearRequested();
    ARAddScanBankClick();
}

// The range goes to the search as a tree entry would: edges on the search step, then on the
// range's own step once applied, which the sweep can reach.
void MemoryPage::ARSetSearchRangeClick() {
    const int index = CurrentSearchRange->currentIndex();
    if (Host.Ignoring() || index < 0) return;
    Host.Engine().Ask<std::shared_ptr<FreqEntry>>(
        Origin::Memory,
        [index](AR8000& r) { return std::make_shared<FreqEntry>(DownloadSearchRange(r, index)); },
        [this](std::shared_ptr<FreqEntry> range) {
            emit SearchRequested(range->GetMinFreq(), range->GetMaxFreq(), range->GetStep(),
                                 range->GetFlags());
        });
}

// The Search page's parameters as they stand; the page has no name field, so the tag says
// where the range came from.
void MemoryPage::ARSaveSearchRangeClick() {
    const int index = CurrentSearchRange->currentIndex();
    if (Host.Ignoring() || index < 0) return;
    const char letter = AR8000::BankLetter(index);
    auto search = std::make_shared<FreqEntry>();
    emit SearchSettingsWanted(*search);
    // Stored as they are: the receiver's steps reach beyond an entry's limit.
    search->Store(SavedRangeTag, search->GetMinFreq(), search->GetMaxFreq(), search->GetStep(),
                  search->GetFlags());
    Host.Engine().Ask<bool>(
        Origin::Memory,
        [letter, search](AR8000& r) { return UploadSearchRange(r, letter, *search); },
        [this, letter](bool saved) {
            if (saved)
                Host.ShowStatus(QString::asprintf("Saved search to range #%c", letter), true);
            else
                Host.ShowStatus(QString::asprintf(
                                    "Range #%c was not saved: the scanner did not answer", letter),
                                true);
        });
}

// Without a single frequency to write the upload would only wipe the bank.
void MemoryPage::ARSaveScanBankClick() {
    const int index = CurrentScanBank->currentIndex();
    if (Host.Ignoring() || index < 0) return;
    const char letter = AR8000::BankLetter(index);
    if (!HasSingleFrequency(Db.ScanList())) {
        Host.ShowStatus(tr("The scan list is empty"), true);
        return;
    }
    Host.ShowStatus(QString::asprintf("Saving scan bank #%c...", letter), true);
    Host.Engine().Ask<int>(
        Origin::Memory,
        [letter, list = PlainCopy(Db.ScanList())](AR8000& r) {
            return UploadScanBank(r, letter, *list);
        },
        [this, letter](int sent) {
            Host.ShowStatus(QString::asprintf("Saved %d channels to bank #%c", sent, letter), true);
        });
}

void MemoryPage::ARClearScanBankClick() {
    const int index = CurrentScanBank->currentIndex();
    if (Host.Ignoring() || index < 0) return;
    Host.Engine().Post(Origin::Memory, [index](AR8000& r) { ClearScanBank(r, index); });
}

// No question first: the hint says what the button does.
void MemoryPage::ARClearAllScanBanksClick() {
    if (Host.Ignoring()) return;
    ClearBankOfAll(0);
}

void MemoryPage::ClearBankOfAll(int index) {
    if (index == UpperCaseBanks) {
        Host.ShowStatus(tr(IdleText));
        return;
    }
    const char letter = AR8000::BankLetter(index);
    Host.ShowStatus(QString::asprintf("Clearing scan bank #%c...", letter), true);
    Host.Engine().Post(
        Origin::Memory, [letter](AR8000& r) { ClearScanBank(r, letter); },
        [this, index] { ClearBankOfAll(index + 1); });
}
