// The Freqs page's commands on the selected entry: the double-click that tunes or searches,
// New, Cut, Paste, Delete, Lock out and Scan. Each change is the database's, one undo step.
#include "FreqsPage.h"

#include "FreqText.h"
#include "FreqTreeView.h"
#include "Lockouts.h"

#include <QAction>

#include <algorithm>

namespace {

constexpr const char* NewEntryName = "New Entry";

} // namespace

void FreqsPage::FreqListDblClick() {
    if (!SelectedEntry || Host.Ignoring() || !Host.IsConnected()) return;
    const int32_t minHz = SelectedEntry->GetMinFreq();
    const int32_t maxHz = SelectedEntry->GetMaxFreq();
    const int32_t stepHz = SelectedEntry->GetStep();
    const int32_t flags = SelectedEntry->GetFlags();
    const ReceiverLimits& limits = Host.Engine().Limits();
    if (minHz == maxHz && minHz >= limits.MinFreqHz && minHz <= limits.MaxFreqHz)
        emit TuneRequested(minHz, stepHz, flags);
    else
        emit SearchRequested(minHz, maxHz, stepHz, flags);
}

// What the user hears is what gets kept: the new entry starts from the receiver's frequency,
// modulation and step when it lies in the folder (the switches are the selected entry's, as
// the receiver's mute may be the scan's). Without a receiver, or with one tuned outside the
// folder, it goes in the middle with the selected entry's step and modulation. The status bar
// says which frequency it got, and why when it is not the one started from.
void FreqsPage::FreqNewMenuClick() {
    FreqEntry* at = SelectedEntry;
    if (!at) return;
    FreqEntry* holder = at->IsSingle() ? at->GetParent() : at;
    if (!holder) return;
    const QString folder = QString::fromStdString(holder->GetName());
    int32_t fromHz = MiddleOf(*holder);
    int32_t stepHz = at->GetStep();
    int32_t flags = at->GetFlags();
    int32_t outsideHz = 0; // the receiver's frequency, when the folder does not hold it
    if (Host.IsConnected()) {
        const ReceiverState& rx = Host.Engine().State();
        if (rx.FreqHz >= holder->GetMinFreq() && rx.FreqHz <= holder->GetMaxFreq()) {
            fromHz = rx.FreqHz;
            stepHz = std::clamp(rx.StepHz, MinEntryStep, MaxEntryStep);
            flags = (flags & ~ModulationMask) | (rx.Flags & ModulationMask);
        } else {
            outsideHz = rx.FreqHz;
        }
    }
    const int32_t freq = FreeNewEntryFreq(*holder, stepHz, fromHz);
    FreqEntry* made = nullptr;
    if (freq != 0) {
        auto entry = std::make_unique<FreqEntry>();
        entry->Store(NewEntryName, freq, freq, stepHz, flags);
        made = Db.Add(*holder, std::move(entry), tr("New entry"));
    }
    if (!made) {
        Host.ShowStatus(tr("No free frequency in %1 for a new entry").arg(folder));
        return;
    }
    SelectEntry(made);
    FreqList->setFocus();
    const QString text = QString::fromStdString(FreqToText(freq));
    const QString said = freq == fromHz
                             ? tr("New entry at %1").arg(text)
                             : tr("New entry at %1: %2 is taken in %3")
                                   .arg(text, QString::fromStdString(FreqToText(fromHz)), folder);
    Host.ShowStatus(outsideHz == 0
                        ? said
                        : tr("%1 (the receiver's %2 is outside %3)")
                              .arg(said, QString::fromStdString(FreqToText(outsideHz)), folder));
}

// Undo brings a cut entry back, so nothing is asked first.
void FreqsPage::FreqCutMenuClick() {
    FreqEntry* entry = SelectedEntry;
    if (!entry || entry == &Db.Root()) return;
    Db.Cut(*entry);
    FreqPasteMenu->setEnabled(Db.Clip() != nullptr);
}

void FreqsPage::FreqPasteMenuClick() {
    FreqEntry* target = SelectedEntry;
    if (!target || !Db.Clip()) return;
    FreqEntry* pasted = Db.Paste(*target);
    if (!pasted) return; // still held, Paste still enabled
    FreqPasteMenu->setEnabled(false);
    SelectEntry(pasted);
}

void FreqsPage::FreqDeleteMenuClick() {
    FreqEntry* entry = SelectedEntry;
    if (!entry || entry == &Db.Root()) return;
    const std::size_t below = entry->CountBelow();
    const QString name = QString::fromStdString(entry->GetName());
    Db.Remove({entry}, tr("Delete %1").arg(name));
    Host.ShowStatus(below == 0 ? tr("Deleted %1; Undo brings it back").arg(name)
                               : tr("Deleted %1 and the %2 entries it held; Undo "
                                    "brings them back")
                                     .arg(name)
                                     .arg(below));
}

bool FreqsPage::IsLockedOut(const FreqEntry& e) const {
    const std::vector<LockedRange>& all = Db.LockedOut().Ranges();
    return std::any_of(all.begin(), all.end(), [&](const LockedRange& r) {
        return r.LowHz == e.GetMinFreq() && r.HighHz == e.GetMaxFreq();
    });
}

// The selected entry's frequency or range, locked out under its name, or unlocked again.
void FreqsPage::FreqLockMenuClick() {
    Lockouts* list = &Db.LockedOut();
    const FreqEntry* e = SelectedEntry;
    if (!e || e == &Db.Root()) return;
    bool changed = false;
    if (IsLockedOut(*e)) {
        const auto& all = list->Ranges();
        for (size_t i = all.size(); i-- > 0;)
            if (all[i].LowHz == e->GetMinFreq() && all[i].HighHz == e->GetMaxFreq())
                changed = list->Remove(i) || changed;
    } else {
        changed = list->Add({e->GetMinFreq(), e->GetMaxFreq(), e->GetName()});
    }
    if (changed) Host.LockoutsChanged();
}

void FreqsPage::FreqScanMenuClick() {
    if (!SelectedEntry) return;
    emit ScanRequested(SelectedEntry);
}

void FreqsPage::AddFrequency(const QString& name, int32_t freqHz, int32_t stepHz, int32_t flags) {
    FreqEntry* folder = SelectedFolder();
    const QString text = QString::fromStdString(FreqToText(freqHz));
    const QString folderName = QString::fromStdString(folder->GetName());
    if (freqHz < folder->GetMinFreq() || freqHz > folder->GetMaxFreq()) {
        Host.ShowProblem(tr("%1 is outside the folder %2: select a folder that holds it on the "
                            "Freqs page.")
                             .arg(text, folderName));
        return;
    }
    auto entry = std::make_unique<FreqEntry>();
    entry->Store(name.toStdString(), freqHz, freqHz, std::clamp(stepHz, MinEntryStep, MaxEntryStep),
                 flags);
    FreqEntry* made = Db.Add(*folder, std::move(entry), tr("Add to database"));
    if (!made) return;
    SelectEntry(made);
    Host.ShowStatus(tr("Added %1 to %2").arg(text, folderName));
}
