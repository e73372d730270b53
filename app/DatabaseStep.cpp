/*
 * Records each primitive change in a list as it carries it out, so the tree is already up to date
 * before the step is pushed. Recording and redo share Do, undo runs the inverse of each change
 * from the last to the first, and both end by telling the database that it changed.
 */
#include "DatabaseStep.h"

DatabaseStep::DatabaseStep(FrequencyDatabase& database, const QString& text, int id, int pass)
    : QUndoCommand(text), Db(database), Id(id), Pass(pass) {}

// Held entries that only this step referred to are freed by the database afterwards.
DatabaseStep::~DatabaseStep() {
    Db.StepsDropped = true;
}

void DatabaseStep::Attach(FreqEntry& entry, FreqEntry& parent, FreqEntry* before) {
    Changes.push_back({Kind::Attach, &entry, &parent, before, {}, {}});
    Do(Changes.back());
}

void DatabaseStep::Detach(FreqEntry& entry) {
    // Parent and sibling stay null here: Do fills them in on the stored record, which is why it
    // takes a reference to it.
    Changes.push_back({Kind::Detach, &entry, nullptr, nullptr, {}, {}});
    Do(Changes.back());
}

void DatabaseStep::Store(FreqEntry& entry, const EntryValues& before, const EntryValues& after) {
    Changes.push_back({Kind::Store, &entry, nullptr, nullptr, before, after});
    Do(Changes.back());
}

void DatabaseStep::Swap(FreqEntry& holder) {
    Changes.push_back({Kind::Swap, &holder, nullptr, nullptr, {}, {}});
    Do(Changes.back());
}

void DatabaseStep::Do(Change& c) {
    switch (c.What) {
    case Kind::Attach:
        Db.Attach(*c.Entry, *c.Parent, c.Before);
        break;
    case Kind::Detach:
        // Where it was, for the undo to put it back.
        c.Parent = c.Entry->GetParent();
        // Read before the detach, while the entry still has its neighbours; null means it was the
        // last child.
        c.Before = c.Entry->GetNext();
        Db.Detach(*c.Entry);
        break;
    case Kind::Store:
        Db.Store(*c.Entry, c.New);
        break;
    case Kind::Swap:
        Db.SwapChildren(*c.Entry);
        break;
    }
}

void DatabaseStep::Undo(const Change& c) {
    switch (c.What) {
    case Kind::Attach:
        Db.Detach(*c.Entry);
        break;
    case Kind::Detach:
        Db.Attach(*c.Entry, *c.Parent, c.Before);
        break;
    case Kind::Store:
        Db.Store(*c.Entry, c.Old);
        break;
    case Kind::Swap:
        // A swap is its own inverse.
        Db.SwapChildren(*c.Entry);
        break;
    }
}

void DatabaseStep::undo() {
    // If A and then its next sibling B were detached, A's record names B, so B must be back first.
    for (auto c = Changes.rbegin(); c != Changes.rend(); ++c)
        Undo(*c);
    if (Follow) Follow(false);
    Db.Changed();
}

void DatabaseStep::redo() {
    // Pushing onto the stack calls redo at once; doing the changes again would apply them twice.
    if (!Pushed) {
        Pushed = true;
        return;
    }
    for (Change& c : Changes)
        Do(c);
    if (Clipped) Db.CutEntry = Clipped;
    if (Follow) Follow(true);
    Db.Changed();
}

bool DatabaseStep::mergeWith(const QUndoCommand* other) {
    const auto* step = dynamic_cast<const DatabaseStep*>(other);
    if (!step || step->Id != Id || step->Pass != Pass) return false;
    // Appended behind this step's own changes, so a reverse undo takes back the later ones first.
    Changes.insert(Changes.end(), step->Changes.begin(), step->Changes.end());
    return true;
}

void DatabaseStep::AddReferences(std::unordered_set<const FreqEntry*>& into) const {
    for (const Change& c : Changes) {
        into.insert(c.Entry);
        if (Clipped) into.insert(Clipped);
        if (c.Parent) into.insert(c.Parent);
        if (c.Before) into.insert(c.Before);
    }
}
