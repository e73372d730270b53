// Helpers shared by the checks: a scratch folder for file round trips and tree comparison.
#pragma once

#include "FreqEntry.h"

#include <filesystem>
#include <string>
#include <string_view>

// A file of this name in a folder of the process's own, removed when the process ends.
std::filesystem::path ScratchFile(std::string_view name);
bool WriteBytes(const std::filesystem::path& path, std::string_view bytes);
std::string ReadBytes(const std::filesystem::path& path);

// The first difference between the trees below a and b (names, ranges, steps, flags and
// shape), or an empty text when they are the same.
std::string TreeDifference(const FreqEntry& a, const FreqEntry& b);
// What in the entry breaks the rules of every entry: a range inverted or outside the entry
// limits, a step outside the limits, a name too long; empty when nothing does.
std::string EntryRuleBroken(const FreqEntry& entry);
// The first entry below root that breaks the tree's rules: a range inverted or outside the
// entry limits or its parent, a step outside the limits, a name too long.
std::string TreeRuleBroken(const FreqEntry& root);
