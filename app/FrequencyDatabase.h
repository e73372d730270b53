// The frequency database: the one owner of the entry tree, the scan list and the lockouts.
// Every change of the tree goes through its operations, each one undo step, and the views
// learn of it from its signals. It lives on the GUI thread and is used only there; the engine
// gets value copies (plain entries it owns alone) and hands results back as values.
#pragma once

#include "FreqEntry.h"
#include "Lockouts.h"

#include <QObject>
#include <QString>
#include <QUndoStack>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class DatabaseStep;

// An entry's values as the panel and the file give them.
struct EntryValues {
    std::string Name;
    int32_t MinHz = 0;
    int32_t MaxHz = 0;
    int32_t StepHz = 0;
    int32_t Flags = 0;
    bool operator==(const EntryValues&) const = default;
};
EntryValues ValuesOf(const FreqEntry& entry);
// The tree's Set takes what it can and stores other values where the rules say so (an edge
// inside the folder's range, a range widened over the entries it holds, the folder's step for
// one outside the steps an entry may have). After an Edit of entry that asked for values:
// what was stored otherwise and why, for the user; empty when stored as asked.
QString WhatSetChanged(const EntryValues& asked, const FreqEntry& entry);

// The undo history keeps at most this many steps, and the entries its steps hold (removed or
// replaced ones) up to this many in all: a step that would pass it drops the older steps.
constexpr int MaxUndoSteps = 100;
constexpr std::size_t MaxUndoEntries = 2'000'000;

constexpr const char* RootEntryName = "All Frequencies";

class FrequencyDatabase : public QObject {
    Q_OBJECT
public:
    // maxUndoEntries: the bound on the entries the steps hold (tests give a small one).
    explicit FrequencyDatabase(QObject* parent = nullptr,
                               std::size_t maxUndoEntries = MaxUndoEntries);
    ~FrequencyDatabase() override;

    FreqEntry& Root() const { return *RootEntry; }
    // The channels the scan runs through: a flat list of copies, no part of the tree.
    FreqEntry& ScanList() const { return *ScanRoot; }
    Lockouts& LockedOut() { return Locks; }
    const Lockouts& LockedOut() const { return Locks; }
    QUndoStack& History() { return Steps; }

    // Whether entry is the root or lies below it. Walks up from entry, which must be alive.
    bool InTree(const FreqEntry* entry) const;
    // How many entries lie below the root, kept as the tree changes.
    std::size_t EntryCount() const { return Entries; }

    // The user's changes; each is one undo step named what. They refuse (null, false, or a
    // reason) and change nothing where the tree's rules refuse.
    //
    // entry under parent, replacing a single frequency equal to it (as the tree's Add does).
    FreqEntry* Add(FreqEntry& parent, std::unique_ptr<FreqEntry> entry, const QString& what);
    // Removes entries (with their subtrees); those below another of them go with it.
    bool Remove(const std::vector<FreqEntry*>& entries, const QString& what);
    // The tree's Set, as one step: empty when done (or nothing changed), else why not, for
    // the user ("145.95 MHz is outside the folder's range 144–146 MHz").
    QString Edit(FreqEntry& entry, const EntryValues& values, const QString& what);
    // entry to under parent (Add's rules: an equal single frequency there is replaced), or
    // when parent refuses it, under parent's own parent; false when neither takes it, or when
    // it is in that folder already.
    bool Move(FreqEntry& entry, FreqEntry& parent, const QString& what);
    // Cut takes the entry out of the tree and holds it for Paste, which puts it under target
    // (or target's parent); both are undo steps.
    bool Cut(FreqEntry& entry);
    FreqEntry* Paste(FreqEntry& target);
    // The cut entry, while it is held out of the tree; else null.
    const FreqEntry* Clip() const;
    // The tree's entries replaced by tree's children (a Load), or by nothing (Clear).
    // follow, when given, runs after each undo (false) and redo (true) of the step: what goes
    // with the tree (the file a Load read) goes back and forth with it.
    void ReplaceAll(std::unique_ptr<FreqEntry> tree, const QString& what,
                    std::function<void(bool redone)> follow = {});

    // The hits of a search go into a folder of that search's, shown with a picture of its
    // own, and the hits of one pass make one undo step. HuntFor names the search hunted now
    // (its range and modulation, say): a search named again finds its folder again while
    // that is still in the tree. Hunt adds hit under the folder of the search hunted now
    // (folder, made when it has none yet) as part of the step of pass; hit replaces the
    // folder's single frequencies from coverLowHz to coverHighHz (the steps of the same
    // station) and the one at its own frequency, and changes nothing when it is the one
    // there already. The folder returned is the one the hits went into, or null.
    void HuntFor(const std::string& search);
    FreqEntry* HuntFolder() const;
    // Whether folder is a hunt folder while it shows as one (its picture, its hits by
    // frequency): until the user first edits it, when it shows as the range it is.
    bool IsMarkedHuntFolder(const FreqEntry* folder) const;
    bool IsHuntFolder(const FreqEntry* folder) const;
    FreqEntry* Hunt(std::unique_ptr<FreqEntry> folder, std::unique_ptr<FreqEntry> hit, int pass,
                    int32_t coverLowHz = 0, int32_t coverHighHz = -1);

    // Start-up: the tree's entries are tree's children, with no undo step; nothing is unsaved
    // unless changed is set (the reading had to change something).
    void Start(std::unique_ptr<FreqEntry> tree, bool changed);
    // The scan list's changes (no undo steps: the list is no part of the file). Copies of the
    // single frequencies below entry join it; a channel is cut out to be pasted at the end
    // (the one held before is discarded, also when index names no channel).
    void SetScanList(std::unique_ptr<FreqEntry> list);
    void AddToScanList(const FreqEntry& entry);
    bool CutScanChannel(int index);
    bool PasteScanChannel();
    bool HasScanClip() const { return ScanClip != nullptr; }
    void ClearScanList();

    // Whether the tree differs from what was last read or saved.
    bool IsModified() const { return ChangedUnsaved || !Steps.isClean(); }
    void MarkSaved();
    // A save that was counted as done failed after all.
    void MarkUnsaved();
    // How many times the tree has changed: a saved snapshot is out of date when it moved.
    uint64_t Generation() const { return Changes; }

signals:
    // entry (with its subtree) has just been linked under its parent.
    void EntryAdded(FreqEntry* entry);
    // entry and its subtree are about to leave the tree (still linked), and have left it.
    void EntryAboutToBeRemoved(FreqEntry* entry);
    void EntryRemoved(const FreqEntry* entry);
    // entry's values have changed.
    void EntryChanged(FreqEntry* entry);
    // The root's children are about to be replaced, and have been.
    void AboutToReplaceAll();
    void ReplacedAll();
    void ModifiedChanged(bool modified);
    // The scan list was replaced.
    void ScanListChanged();

private:
    friend class DatabaseStep;
    // The steps' primitive changes, which also tell the views.
    void Attach(FreqEntry& entry, FreqEntry& parent, FreqEntry* before);
    void Detach(FreqEntry& entry);
    void Store(FreqEntry& entry, const EntryValues& values);
    void SwapChildren(FreqEntry& holder);
    // Pushes step (done as it is pushed); drops older steps beyond the bounds; frees the held
    // entries no step refers to any more.
    void Push(std::unique_ptr<DatabaseStep> step);
    void Changed();
    // Frees what no step refers to: on the GUI thread only (checked in debug builds), a slice
    // at a time between events, so that a large tree dropped from the history stalls nothing.
    void FreeUnreferenced();
    void FreeSomeTrash();
    std::size_t HeldEntries() const;
    // entry (with its subtree) is held out of the tree from now on.
    void Hold(FreqEntry* entry);

    std::unique_ptr<FreqEntry> RootEntry;
    std::unique_ptr<FreqEntry> ScanRoot;
    std::unique_ptr<FreqEntry> ScanClip;
    Lockouts Locks;
    QUndoStack Steps;
    // The tops of the subtrees that steps hold out of the tree, owned here until no step
    // refers to them.
    std::unordered_map<FreqEntry*, std::size_t> Held; // with the entries each holds
    std::vector<FreqEntry*> Trash;                    // freed a slice at a time
    std::size_t Entries = 0;
    bool StepsDropped = false; // a step was deleted: Held may hold what none refers to
    FreqEntry* CutEntry = nullptr;
    // A search's hunt folder. Out: while a step holds it out of the tree; a redo that puts it
    // back makes it the search's folder again, so that the next hit does not start a second.
    struct HuntRecord {
        std::string Search;
        FreqEntry* In = nullptr;
        FreqEntry* Out = nullptr;
        bool Marked = false; // it shows as a hunt folder (until the user edits it)
    };
    std::vector<HuntRecord> HuntFolders;
    std::string HuntedNow; // the search hunted now
    HuntRecord* HuntedRecord();
    const HuntRecord* HuntedRecord() const;
    const std::size_t UndoEntryBound;
    bool ChangedUnsaved = false;
    bool WasModified = false;
    uint64_t Changes = 0;
};
