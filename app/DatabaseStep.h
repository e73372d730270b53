// One undo step of the frequency database: the primitive changes an operation made, in order,
// undone in reverse. A step refers to entries by pointer: undo and redo run in the stack's
// order, so each finds the tree exactly as it left it. Entries a step holds out of the tree
// belong to the database, never to the step, which never touches an entry when destroyed.
#pragma once

#include "FrequencyDatabase.h"

#include <QUndoCommand>

#include <functional>
#include <unordered_set>
#include <vector>

class DatabaseStep : public QUndoCommand {
public:
    // The steps of one search pass merge into one (id HuntStepId, the same pass).
    static constexpr int HuntStepId = 1;

    DatabaseStep(FrequencyDatabase& database, const QString& text, int id = -1, int pass = 0);
    ~DatabaseStep() override;

    // Each does its change now and records it. entry must be held (out of the tree) for
    // Attach, in the tree for Detach and Store.
    void Attach(FreqEntry& entry, FreqEntry& parent, FreqEntry* before);
    void Detach(FreqEntry& entry);
    void Store(FreqEntry& entry, const EntryValues& before, const EntryValues& after);
    // Swaps the root's children with holder's (holder held).
    void Swap(FreqEntry& holder);
    bool Empty() const { return Changes.empty(); }
    // A Cut: done again, it puts entry on the clipboard again.
    void SetClipped(FreqEntry* entry) { Clipped = entry; }
    // Runs after each undo (false) and redo (true).
    void SetFollow(std::function<void(bool redone)> follow) { Follow = std::move(follow); }

    void undo() override;
    // The first redo is the push onto the stack: the changes are done already.
    void redo() override;
    int id() const override { return Id; }
    bool mergeWith(const QUndoCommand* other) override;
    // Every entry the step may touch again.
    void AddReferences(std::unordered_set<const FreqEntry*>& into) const;

private:
    enum class Kind { Attach, Detach, Store, Swap };
    struct Change {
        Kind What;
        FreqEntry* Entry;
        FreqEntry* Parent = nullptr; // where Attach puts it, where Detach took it from
        FreqEntry* Before = nullptr; // the sibling after it there (null: the last)
        EntryValues Old, New;
    };
    void Do(Change& c);
    void Undo(const Change& c);

    FrequencyDatabase& Db;
    std::vector<Change> Changes;
    int Id;
    int Pass;
    bool Pushed = false;
    FreqEntry* Clipped = nullptr;
    std::function<void(bool redone)> Follow;
};
