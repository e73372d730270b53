// Helpers shared by the frequency database tests.
#pragma once

#include "FreqEntry.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

constexpr int32_t MHz = 1000000;
constexpr int32_t kHz = 1000;

// A detached entry with these values, stored as given.
template <typename Entry = FreqEntry>
std::unique_ptr<Entry> MakeEntry(std::string_view name, int32_t minHz, int32_t maxHz,
                                 int32_t stepHz = 25 * kHz, int32_t flags = 0) {
    auto e = std::make_unique<Entry>();
    e->Store(name, minHz, maxHz, stepHz, flags);
    return e;
}

// prefix followed by the number: names for many entries.
inline std::string Numbered(std::string_view prefix, long n) {
    std::string name(prefix);
    name += std::to_string(n);
    return name;
}

// Adds a new child with these values under parent and returns it (null when refused).
inline FreqEntry* AddChild(FreqEntry& parent, std::string_view name, int32_t minHz, int32_t maxHz,
                           int32_t stepHz = 25 * kHz, int32_t flags = 0) {
    std::unique_ptr<FreqEntry> e = parent.New();
    e->Store(name, minHz, maxHz, stepHz, flags);
    FreqEntry* raw = e.get();
    return parent.Adopt(std::move(e)) ? raw : nullptr;
}

inline std::vector<std::string> ChildNames(const FreqEntry& parent) {
    std::vector<std::string> names;
    for (const FreqEntry* c = parent.GetFirstChild(); c; c = c->GetNext())
        names.push_back(c->GetName());
    return names;
}

// The subtree below root, one line per entry, indented by depth, with every stored value.
inline void AddDump(const FreqEntry& parent, int depth, std::string& out) {
    for (const FreqEntry* c = parent.GetFirstChild(); c; c = c->GetNext()) {
        out += std::string(2 * depth, ' ') + c->GetName() + " " + std::to_string(c->GetMinFreq()) +
               ".." + std::to_string(c->GetMaxFreq()) + " step " + std::to_string(c->GetStep()) +
               " flags " + std::to_string(c->GetFlags()) + "\n";
        AddDump(*c, depth + 1, out);
    }
}
inline std::string Dump(const FreqEntry& root) {
    std::string out;
    AddDump(root, 0, out);
    return out;
}
