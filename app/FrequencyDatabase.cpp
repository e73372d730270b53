/*
 * Keeps the tree of frequency entries, its undo history, and a scan list that has no undo. A
 * command such as Add, Move or Paste checks the tree, describes its work in a DatabaseStep and
 * gives it to Push, whose QUndoStack::push runs the step. Attach, Detach, Store and SwapChildren
 * change the tree, the entry count, the hunt records and the views' signals together. An entry
 * outside the tree belongs to Held until neither a step nor the clipboard refers to it;
 * FreeUnreferenced then moves it to Trash, which is emptied in slices on the GUI thread.
 */
#include "FrequencyDatabase.h"

#include "DatabaseStep.h"
#include "FreqText.h"

#include <QCoreApplication>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <unordered_set>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// "145.95", "144": a frequency in MHz without trailing zeros.
QString Megahertz(int32_t hz) {
    return QString::fromStdString(MegahertzText(hz));
}

// The database's own texts for the user, translated.
QString Tr(const char* text) {
    // A free function has no class to take the context from, so it is spelled out; a text is found
    // only if the translation lists it under this context.
    return QCoreApplication::translate("FrequencyDatabase", text);
}

// Why the tree's Set would refuse values for entry; empty when it would take them.
QString WhySetRefuses(const FreqEntry& entry, const EntryValues& v) {
    const FreqEntry* parent = entry.GetParent();
    const int32_t low = parent ? parent->GetMinFreq() : MinEntryFreq;
    const int32_t high = parent ? parent->GetMaxFreq() : MaxEntryFreq;
    // The asked range is first cut to the folder's. In a folder of 144–146 MHz, 143–145 becomes
    // 144–145, while 150–151 becomes 150 against 146, so nothing is left.
    const int32_t minHz = std::max(v.MinHz, low), maxHz = std::min(v.MaxHz, high);
    if (minHz > maxHz) {
        const QString what = v.MinHz == v.MaxHz
                                 ? Megahertz(v.MinHz) + QStringLiteral(" MHz")
                                 : QStringLiteral("%1–%2 MHz").arg(Megahertz(v.MinHz),
                                                                  Megahertz(v.MaxHz));
        // A range typed the wrong way round, such as 146 to 145, also ends up here and is told
        // apart before the folder's limits are blamed.
        if (v.MinHz > v.MaxHz)
            return QStringLiteral("%1 is no range: From lies above To").arg(what);
        return QStringLiteral("%1 is outside the folder's range %2–%3 MHz")
            .arg(what, Megahertz(low), Megahertz(high));
    }
    // Entries already held widen the range: 144.5 alone, asked for a folder holding 145, gives
    // 144.5–145. It shrinks to one frequency only when the children all lie on the one asked for.
    int32_t lo = minHz, hi = maxHz;
    for (const FreqEntry* c = entry.GetFirstChild(); c; c = c->GetNext()) {
        lo = std::min(lo, c->GetMinFreq());
        hi = std::max(hi, c->GetMaxFreq());
    }
    if (entry.GetFirstChild() && lo == hi)
        return QStringLiteral("A folder that holds entries cannot be a single frequency");
    if (lo == hi && parent) {
        const FreqEntry* same = parent->SingleAt(lo);
        // The entry itself does not count as a duplicate, so a single frequency can keep its place
        // while its name changes. One arg call fills all the markers at once, so a "%1" inside a
        // name stays plain text.
        if (same && same != &entry)
            return QStringLiteral("%1 MHz is already in %2 as «%3»")
                .arg(Megahertz(lo), QString::fromStdString(parent->GetName()),
                     QString::fromStdString(same->GetName()));
    }
    // Empty means that no reason was found here; Edit then gives a general text.
    return {};
}

// Whether e is top or lies below it.
bool Within(const FreqEntry* e, const FreqEntry* top) {
    // Climbs from e, so a null e lies within nothing. The hunt records rely on this when their In
    // or Out is null.
    for (; e; e = e->GetParent())
        if (e == top) return true;
    return false;
}

// Entries freed in one turn of the event loop.
constexpr std::size_t FreeSliceEntries = 20000;

void CheckGuiThread() {
    Q_ASSERT(!QCoreApplication::instance() ||
             QThread::currentThread() == QCoreApplication::instance()->thread());
}

} // namespace

// Compares what was asked with what entry holds now, one note for each difference; empty when
// everything was taken as asked. From 143 asked in a folder of 144–146 and stored as 144 is noted
// as lying outside the folder's range.
QString WhatSetChanged(const EntryValues& asked, const FreqEntry& entry) {
    const FreqEntry* parent = entry.GetParent();
    const int32_t low = parent ? parent->GetMinFreq() : MinEntryFreq;
    const int32_t high = parent ? parent->GetMaxFreq() : MaxEntryFreq;
    const QString folder = Tr("%1–%2 MHz").arg(Megahertz(low), Megahertz(high));
    QStringList notes;
    const auto edge = [&](const QString& name, int32_t askedHz, int32_t storedHz, bool outside) {
        if (askedHz == storedHz) return;
        const QString what = Tr("%1 %2 MHz").arg(name, Megahertz(askedHz));
        notes << (outside ? Tr("%1 lies outside the folder's range %2: it is %3 MHz")
                                .arg(what, folder, Megahertz(storedHz))
                          : Tr("%1 would leave out entries it holds: it is %2 MHz")
                                .arg(what, Megahertz(storedHz)));
    };
    // When From is asked as 145, within the folder's limits, but 144.5 is stored, the second
    // wording is chosen: the range had to reach an entry it holds.
    edge(Tr("From"), asked.MinHz, entry.GetMinFreq(), asked.MinHz < low);
    edge(Tr("To"), asked.MaxHz, entry.GetMaxFreq(), asked.MaxHz > high);
    if (asked.StepHz != entry.GetStep())
        notes << (parent ? Tr("A step of %1 is outside %2–%3: it is the folder's %4")
                         : Tr("A step of %1 is outside %2–%3: it is %4"))
                     .arg(QString::fromStdString(FreqToText(asked.StepHz)),
                          QString::fromStdString(FreqToText(MinEntryStep)),
                          QString::fromStdString(FreqToText(MaxEntryStep)),
                          QString::fromStdString(FreqToText(entry.GetStep())));
    return notes.join(QStringLiteral("; "));
}

EntryValues ValuesOf(const FreqEntry& e) {
    return {e.GetName(), e.GetMinFreq(), e.GetMaxFreq(), e.GetStep(), e.GetFlags()};
}

FrequencyDatabase::FrequencyDatabase(QObject* parent, std::size_t maxUndoEntries)
    : QObject(parent), RootEntry(std::make_unique<FreqEntry>()),
      ScanRoot(std::make_unique<FreqEntry>()), UndoEntryBound(maxUndoEntries) {
    RootEntry->Store(RootEntryName, MinEntryFreq, MaxEntryFreq, BlankEntryStep, 0);
    // Qt lets the limit be set only while the stack is empty, so this must stay ahead of the first
    // push.
    Steps.setUndoLimit(MaxUndoSteps);
    // Undo and redo that cross the saved state reach Changed through this signal, without a call
    // from Push.
    connect(&Steps, &QUndoStack::cleanChanged, this, [this] { Changed(); });
}

FrequencyDatabase::~FrequencyDatabase() {
    CheckGuiThread();
    // Clearing the stack can emit cleanChanged, which would run Changed and signal listeners from
    // a half-destroyed object.
    Steps.blockSignals(true);
    Steps.clear(); // the steps never touch an entry as they go
    for (auto& [e, size] : Held)
        delete e;
    Held.clear();
    for (FreqEntry* e : Trash)
        delete e;
}

bool FrequencyDatabase::InTree(const FreqEntry* entry) const {
    for (const FreqEntry* e = entry; e; e = e->GetParent())
        if (e == RootEntry.get()) return true;
    return false;
}

// Puts entry into the tree and takes it, with everything below it, out of Held: a folder counted
// there as 5 adds 5 to Entries. From then on the tree owns it.
void FrequencyDatabase::Attach(FreqEntry& entry, FreqEntry& parent, FreqEntry* before) {
    // Each attach is checked before it is first done, and redone on the tree it left.
    if (!parent.Insert(&entry, before)) return;
    if (auto held = Held.find(&entry); held != Held.end()) {
        Entries += held->second;
        Held.erase(held);
    }
    if (&entry == CutEntry) CutEntry = nullptr; // back in the tree: no longer on the clipboard
    // A record points to its folder through In while that is in the tree and through Out while it
    // is not. The folder may return inside a larger one, hence Within and not a plain comparison.
    for (HuntRecord& r : HuntFolders)
        if (!r.In && Within(r.Out, &entry)) r.In = std::exchange(r.Out, nullptr);
    ++Changes;
    emit EntryAdded(&entry);
}

// The first signal goes out while entry still has its parent and neighbours, so a listener can
// still find its place. Held then owns it: with 12 entries in the tree, removing a folder that
// holds 4 puts 5 in Held and leaves Entries at 7.
void FrequencyDatabase::Detach(FreqEntry& entry) {
    emit EntryAboutToBeRemoved(&entry);
    for (HuntRecord& r : HuntFolders)
        if (Within(r.In, &entry)) r.Out = std::exchange(r.In, nullptr);
    entry.Unlink();
    Hold(&entry);
    Entries -= Held[&entry];
    ++Changes;
    emit EntryRemoved(&entry);
}

void FrequencyDatabase::Store(FreqEntry& entry, const EntryValues& v) {
    entry.Store(v.Name, v.MinHz, v.MaxHz, v.StepHz, v.Flags);
    // A hunt folder whose values are stored anew loses its mark but stays the hunt's folder, so
    // IsHuntFolder still accepts it when IsMarkedHuntFolder no longer does.
    for (HuntRecord& r : HuntFolders)
        if (&entry == r.In) r.Marked = false;
    ++Changes;
    emit EntryChanged(&entry);
}

// Exchanges all of the root's children with the holder's; the root itself stays, so pointers to it
// remain good. Doing it a second time restores the former tree, so one operation serves both undo
// and redo.
void FrequencyDatabase::SwapChildren(FreqEntry& holder) {
    emit AboutToReplaceAll();
    std::vector<bool> back;
    for (HuntRecord& r : HuntFolders) {
        // Noted before the swap, while "below holder" still means "about to come in". Afterwards
        // the same test would pick the folders that have just left.
        back.push_back(!r.In && Within(r.Out, &holder));
        if (r.In) r.Out = std::exchange(r.In, nullptr);
    }
    RootEntry->SwapChildren(holder);
    for (std::size_t i = 0; i < HuntFolders.size(); ++i)
        if (back[i]) HuntFolders[i].In = std::exchange(HuntFolders[i].Out, nullptr);
    // The holder's count leaves out the holder itself, so the two numbers can simply change
    // places: 50 entries replaced by 200 leave Entries at 200 and 50 held.
    std::swap(Entries, Held[&holder]);
    ++Changes;
    emit ReplacedAll();
}

void FrequencyDatabase::Changed() {
    // Compared with the last state told, so listeners hear only of a real change and this may be
    // called after any operation.
    const bool now = IsModified();
    if (now != WasModified) {
        WasModified = now;
        emit ModifiedChanged(now);
    }
}

void FrequencyDatabase::Hold(FreqEntry* entry) {
    Held[entry] = 1 + entry->CountBelow();
}

std::size_t FrequencyDatabase::HeldEntries() const {
    std::size_t count = 0;
    for (const auto& [e, size] : Held)
        count += size;
    return count;
}

void FrequencyDatabase::Push(std::unique_ptr<DatabaseStep> step) {
    if (step->Empty()) return;
    // A large step (a Load of a large file) would keep too much: the older steps go first.
    if (HeldEntries() > UndoEntryBound && Steps.count() > 0) {
        // Clearing makes the stack clean, which would pass unsaved changes off as saved. If it was
        // clean before, that is right: the state just before the new step is the saved one, and
        // undoing the step returns to it.
        const bool cleanBefore = Steps.isClean();
        Steps.clear();
        if (!cleanBefore) Steps.resetClean();
    }
    Steps.push(step.release());
    // Must follow the push, so that what the new step refers to counts as used. The push itself
    // may delete steps: undone ones, and the oldest beyond the limit.
    FreeUnreferenced();
    Changed();
}

void FrequencyDatabase::FreeUnreferenced() {
    if (!std::exchange(StepsDropped, false)) return;
    CheckGuiThread();
    std::unordered_set<const FreqEntry*> used;
    for (int i = 0; i < Steps.count(); ++i)
        if (const auto* s = dynamic_cast<const DatabaseStep*>(Steps.command(i)))
            s->AddReferences(used);
    if (CutEntry) used.insert(CutEntry);
    for (auto i = Held.begin(); i != Held.end();) {
        if (used.count(i->first)) {
            ++i;
            continue;
        }
        // A record must not keep pointing into what is about to be deleted. One left with neither
        // In nor Out is erased below.
        for (HuntRecord& r : HuntFolders)
            if (Within(r.Out, i->first)) r.Out = nullptr;
        Trash.push_back(i->first);
        i = Held.erase(i);
    }
    std::erase_if(HuntFolders, [](const HuntRecord& r) { return !r.In && !r.Out; });
    FreeSomeTrash();
}

// From the bottom up, so that no delete recurses: an entry goes once its children have.
void FrequencyDatabase::FreeSomeTrash() {
    CheckGuiThread();
    // Unlinking a child and deleting a childless entry each use one unit, so a folder with three
    // leaves takes 3 + 4 = 7. A parent waits in Trash beneath its child and comes up again once
    // that is gone.
    for (std::size_t budget = FreeSliceEntries; !Trash.empty() && budget > 0; --budget) {
        FreqEntry* e = Trash.back();
        if (FreqEntry* child = e->GetFirstChild()) {
            child->Unlink();
            Trash.push_back(child);
            continue;
        }
        Trash.pop_back();
        delete e;
    }
    // The rest waits for the next turn of the event loop, so a large tree does not block the
    // window. The destructor deletes whatever is still waiting.
    if (!Trash.empty()) QTimer::singleShot(0, this, &FrequencyDatabase::FreeSomeTrash);
}

FreqEntry* FrequencyDatabase::Add(FreqEntry& parent, std::unique_ptr<FreqEntry> entry,
                                  const QString& what) {
    // Ownership is released only after these checks; a refused entry is freed with its unique_ptr.
    if (!entry || !InTree(&parent) || !parent.Takes(*entry)) return nullptr;
    FreqEntry* e = entry.release();
    Hold(e);
    auto step = std::make_unique<DatabaseStep>(*this, what);
    // A single frequency replaces one already at the same frequency and takes its place in the
    // list. The neighbour is read first, because a detached entry no longer has one.
    FreqEntry* same = e->IsSingle() ? parent.SingleAt(e->GetMinFreq()) : nullptr;
    FreqEntry* before = same ? same->GetNext() : nullptr;
    if (same) step->Detach(*same);
    step->Attach(*e, parent, before);
    Push(std::move(step));
    return e;
}

bool FrequencyDatabase::Remove(const std::vector<FreqEntry*>& entries, const QString& what) {
    std::unordered_set<const FreqEntry*> chosen(entries.begin(), entries.end());
    std::vector<FreqEntry*> tops;
    for (FreqEntry* e : entries) {
        if (!e || e == RootEntry.get() || !InTree(e)) continue;
        bool below = false;
        // An entry below another chosen one leaves with it, so only the topmost are detached.
        // Choosing a folder and an entry inside it detaches just the folder; an entry named twice
        // is also taken once.
        for (const FreqEntry* p = e->GetParent(); p && !below; p = p->GetParent())
            below = chosen.count(p) != 0;
        if (!below && std::find(tops.begin(), tops.end(), e) == tops.end()) tops.push_back(e);
    }
    if (tops.empty()) return false;
    auto step = std::make_unique<DatabaseStep>(*this, what);
    for (FreqEntry* e : tops)
        step->Detach(*e);
    Push(std::move(step));
    return true;
}

// Gives an empty text on success, also when nothing changed and no step was made; otherwise the
// reason for the refusal.
QString FrequencyDatabase::Edit(FreqEntry& entry, const EntryValues& values, const QString& what) {
    if (!InTree(&entry)) return QStringLiteral("The entry is no longer in the tree");
    const EntryValues before = ValuesOf(entry);
    if (entry.Set(values.Name, values.MinHz, values.MaxHz, values.StepHz, values.Flags) == 0) {
        const QString why = WhySetRefuses(entry, values);
        return why.isEmpty() ? QStringLiteral("The tree does not take these values") : why;
    }
    // Read back from the entry because Set may have adjusted the values asked for; the step must
    // record what was really stored.
    const EntryValues after = ValuesOf(entry);
    if (after == before) return {};
    // Set has already changed it: undone quietly, then done again as the step's change.
    entry.Store(before.Name, before.MinHz, before.MaxHz, before.StepHz, before.Flags);
    auto step = std::make_unique<DatabaseStep>(*this, what);
    step->Store(entry, before, after);
    Push(std::move(step));
    return {};
}

bool FrequencyDatabase::Move(FreqEntry& entry, FreqEntry& parent, const QString& what) {
    if (&entry == RootEntry.get() || !InTree(&entry) || !InTree(&parent)) return false;
    FreqEntry* into = &parent;
    // When parent itself does not take the entry, the folder above it is tried, so the entry lands
    // beside parent.
    if (!into->Takes(entry)) into = parent.GetParent();
    // Already there: taken out and put back it would only go to the end of the file's list.
    if (!into || into == entry.GetParent() || !into->Takes(entry)) return false;
    auto step = std::make_unique<DatabaseStep>(*this, what);
    FreqEntry* same = entry.IsSingle() ? into->SingleAt(entry.GetMinFreq()) : nullptr;
    FreqEntry* before = same ? same->GetNext() : nullptr;
    if (same) step->Detach(*same);
    step->Detach(entry);
    if (before == &entry) before = nullptr;
    step->Attach(entry, *into, before);
    Push(std::move(step));
    return true;
}

bool FrequencyDatabase::Cut(FreqEntry& entry) {
    if (&entry == RootEntry.get() || !InTree(&entry)) return false;
    auto step = std::make_unique<DatabaseStep>(
        *this, QStringLiteral("Cut %1").arg(QString::fromStdString(entry.GetName())));
    step->Detach(entry);
    step->SetClipped(&entry);
    // Set before the push, so that clean-up after it finds the entry on the clipboard and keeps
    // it.
    CutEntry = &entry;
    Push(std::move(step));
    return true;
}

const FreqEntry* FrequencyDatabase::Clip() const {
    // The cut entry counts only while it is out of the tree; undoing the cut or pasting attaches
    // it again and empties the clipboard.
    return CutEntry && Held.count(CutEntry) ? CutEntry : nullptr;
}


FreqEntry* FrequencyDatabase::Paste(FreqEntry& target) {
    FreqEntry* entry = CutEntry && Held.count(CutEntry) ? CutEntry : nullptr;
    if (!entry || !InTree(&target)) return nullptr;
    FreqEntry* into = &target;
    if (!into->Takes(*entry)) into = target.GetParent();
    if (!into || !into->Takes(*entry)) return nullptr;
    auto step = std::make_unique<DatabaseStep>(
        *this, QStringLiteral("Paste %1").arg(QString::fromStdString(entry->GetName())));
    FreqEntry* same = entry->IsSingle() ? into->SingleAt(entry->GetMinFreq()) : nullptr;
    FreqEntry* before = same ? same->GetNext() : nullptr;
    if (same) step->Detach(*same);
    step->Attach(*entry, *into, before);
    Push(std::move(step));
    return entry;
}

// Replaces the whole tree as one undoable step; a null tree empties the database. The holder stays
// in Held with whichever children are not in use, until its step is dropped.
void FrequencyDatabase::ReplaceAll(std::unique_ptr<FreqEntry> tree, const QString& what,
                                   std::function<void(bool redone)> follow) {
    FreqEntry* holder = tree ? tree.release() : new FreqEntry;
    Hold(holder);
    Held[holder] -= 1; // the holder itself is no entry of the tree
    auto step = std::make_unique<DatabaseStep>(*this, what);
    step->Swap(*holder);
    step->SetFollow(std::move(follow));
    Push(std::move(step));
}

// Only chooses the search; its record and folder are made by Hunt when first needed.
void FrequencyDatabase::HuntFor(const std::string& search) {
    HuntedNow = search;
}

const FrequencyDatabase::HuntRecord* FrequencyDatabase::HuntedRecord() const {
    for (const HuntRecord& r : HuntFolders)
        if (r.Search == HuntedNow) return &r;
    return nullptr;
}

FrequencyDatabase::HuntRecord* FrequencyDatabase::HuntedRecord() {
    return const_cast<HuntRecord*>(std::as_const(*this).HuntedRecord());
}

FreqEntry* FrequencyDatabase::HuntFolder() const {
    const HuntRecord* r = HuntedRecord();
    return r ? r->In : nullptr;
}

bool FrequencyDatabase::IsMarkedHuntFolder(const FreqEntry* folder) const {
    return folder && std::any_of(HuntFolders.begin(), HuntFolders.end(),
                                 [&](const HuntRecord& r) { return r.In == folder && r.Marked; });
}

bool FrequencyDatabase::IsHuntFolder(const FreqEntry* folder) const {
    return folder && std::any_of(HuntFolders.begin(), HuntFolders.end(),
                                 [&](const HuntRecord& r) { return r.In == folder; });
}

// Adds a search hit to the current search's folder, making the folder first if it is not in the
// tree. Gives that folder, or null when it is needed but missing or the root does not take it.
FreqEntry* FrequencyDatabase::Hunt(std::unique_ptr<FreqEntry> folder,
                                   std::unique_ptr<FreqEntry> hit, int pass, int32_t coverLowHz,
                                   int32_t coverHighHz) {
    auto step = std::make_unique<DatabaseStep>(*this, QStringLiteral("Search hits"),
                                               DatabaseStep::HuntStepId, pass);
    HuntRecord* record = HuntedRecord();
    if (!record || !record->In) {
        if (!folder || !RootEntry->Takes(*folder)) return nullptr;
        if (!record) record = &HuntFolders.emplace_back(HuntRecord{HuntedNow});
        FreqEntry* f = folder.release();
        Hold(f);
        // So that the views show it as the hunt's folder from the start.
        record->In = f;
        record->Marked = true;
        step->Attach(*f, *RootEntry, nullptr);
    }
    // Kept apart from record, because the clean-up in Push may erase records and leave that
    // pointer dangling.
    FreqEntry* into = record->In;
    if (hit && into->Takes(*hit)) {
        const int32_t hz = hit->GetMinFreq();
        std::vector<FreqEntry*> same; // the station's hits so far, in the folder's order
        for (FreqEntry* c = into->GetFirstChild(); c; c = c->GetNext())
            if (c->IsSingle() && (c->GetMinFreq() == hz || (c->GetMinFreq() >= coverLowHz &&
                                                            c->GetMinFreq() <= coverHighHz)))
                same.push_back(c);
        // One earlier hit with equal values leaves nothing to do, and Push drops an empty step.
        // Otherwise every earlier hit at this frequency or within the cover range gives way: with
        // a cover of 145.49–145.51, hits at 145.495 and 145.505 are both replaced by one at 145.5.
        if (same.size() != 1 || ValuesOf(*same[0]) != ValuesOf(*hit)) {
            FreqEntry* h = hit.release();
            Hold(h);
            // The last match's neighbour cannot itself be a match, so it stays in the folder and
            // marks the place for the new hit.
            FreqEntry* before = same.empty() ? nullptr : same.back()->GetNext();
            for (FreqEntry* e : same)
                step->Detach(*e);
            step->Attach(*h, *into, before);
        }
    }
    Push(std::move(step));
    return into;
}

// Sets the starting state without an undo step: the history goes, and changed says whether the
// state counts as unsaved. With a null tree the present entries stay.
void FrequencyDatabase::Start(std::unique_ptr<FreqEntry> tree, bool changed) {
    if (tree) {
        emit AboutToReplaceAll();
        // The old children are freed below with tree, so no record may go on pointing to them.
        HuntFolders.clear();
        RootEntry->SwapChildren(*tree);
        Entries = RootEntry->CountBelow();
        ++Changes;
        emit ReplacedAll();
        CheckGuiThread();
        tree.reset(); // the bare root's children, if any
    }
    Steps.clear();
    FreeUnreferenced();
    ChangedUnsaved = changed;
    Changed();
}

// The scan list is separate from the tree: changing it makes no undo step and does not mark the
// database modified. A null list empties it.
void FrequencyDatabase::SetScanList(std::unique_ptr<FreqEntry> list) {
    CheckGuiThread();
    ScanRoot = list ? std::move(list) : std::make_unique<FreqEntry>();
    emit ScanListChanged();
}

void FrequencyDatabase::AddToScanList(const FreqEntry& entry) {
    entry.FlattenInto(*ScanRoot);
    emit ScanListChanged();
}

bool FrequencyDatabase::CutScanChannel(int index) {
    CheckGuiThread();
    ScanClip.reset(); // a cut discards the channel held before, even one that cuts nothing
    FreqEntry* channel = ScanRoot->GetChild(index);
    if (!channel) return false;
    channel->Unlink();
    // Unlink takes the channel out of the list without freeing it, so ScanClip must become its
    // owner here.
    ScanClip.reset(channel);
    emit ScanListChanged();
    return true;
}

bool FrequencyDatabase::PasteScanChannel() {
    if (!ScanClip || !ScanRoot->Add(ScanClip.get())) return false; // the channel stays held
    // The list owns the channel now; reset instead of release would delete it there. The clip is
    // empty afterwards, so a cut channel can be pasted once.
    ScanClip.release();
    emit ScanListChanged();
    return true;
}

void FrequencyDatabase::ClearScanList() {
    CheckGuiThread();
    ScanRoot->FreeChildren();
    emit ScanListChanged();
}

void FrequencyDatabase::MarkUnsaved() {
    ChangedUnsaved = true;
    // The stack forgets its clean state, so undoing back to the last save does not make it clean
    // again.
    Steps.resetClean();
    Changed();
}

void FrequencyDatabase::MarkSaved() {
    ChangedUnsaved = false;
    // The present position becomes the clean one: undoing from here makes the stack unclean, and
    // redoing back to it makes it clean again.
    Steps.setClean();
    Changed();
}
