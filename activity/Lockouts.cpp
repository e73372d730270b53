#include "Lockouts.h"

#include "FreqEntry.h"
#include "FreqFile.h"
#include "FreqText.h"

#include <algorithm>
#include <memory>
#include <tuple>

namespace {

// "145.5125MHz" as "145.5125 MHz"; the unit after the number with a blank, as people write it.
std::string Spaced(int32_t hz) {
    std::string text = FreqToText(hz);
    const size_t unit = text.find_first_not_of("-0123456789.");
    if (unit != std::string::npos) text.insert(unit, 1, ' ');
    return text;
}

// The number of a frequency without its unit, where two share one: "145.5".
std::string Number(int32_t hz) {
    const std::string text = Spaced(hz);
    return text.substr(0, text.find(' '));
}

} // namespace

Lockouts::Lockouts() = default;
Lockouts::Lockouts(std::filesystem::path file) : File(std::move(file)) {}
Lockouts::~Lockouts() = default;
Lockouts::Lockouts(Lockouts&&) noexcept = default;
Lockouts& Lockouts::operator=(Lockouts&&) noexcept = default;

std::string LockoutCaption(int32_t lowHz, int32_t highHz) {
    if (lowHz == highHz) return "Lock out " + Spaced(lowHz);
    const std::string low = Spaced(lowHz), high = Spaced(highHz);
    const bool sameUnit = low.substr(low.find(' ')) == high.substr(high.find(' '));
    return "Lock out " + (sameUnit ? Number(lowHz) : low) + " - " + high;
}

// Read line by line, without entries: an entry's end would tell whoever watches entries go
// (the pages) of entries that were never theirs.
void Lockouts::Load() {
    List.clear();
    Why.clear();
    std::string bytes, problem;
    if (ReadRegularFile(File, bytes, &problem, &Stamp) == FileOpen::Refused)
        Why = "The lockouts could not be read from " + File.string() + ": " + problem + ".";
    std::vector<FreqLine> lines;
    std::vector<std::string> names;
    std::string cleaned;
    for (std::string_view rest = bytes; !rest.empty();) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        const std::string_view text = CleanFreqLine(rest.substr(0, end), cleaned, nullptr);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        const std::optional<FreqLine> line = ParseFreqLine(text);
        if (!line) continue;
        lines.push_back(*line);
        names.emplace_back(line->Name);
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        const FreqLine& l = lines[i];
        // A line with lines below it is a folder, made by hand to group them.
        if (i + 1 < lines.size() && lines[i + 1].Depth > l.Depth) continue;
        if (l.LowerHz < MinEntryFreq || l.UpperHz > MaxEntryFreq || l.LowerHz > l.UpperHz) continue;
        List.push_back(Normal({l.LowerHz, l.UpperHz, names[i]}));
    }
    Sort();
    List.erase(std::unique(List.begin(), List.end()), List.end());
}

bool Lockouts::ChangedOnDisk() const {
    return ChangedSince(File, Stamp);
}

bool Lockouts::Save() {
    if (!ReadOnly.empty()) {
        Why = "The lockouts were not saved to " + File.string() + ": " + ReadOnly;
        return false;
    }
    if (!Line) Line = std::make_unique<FreqEntry>();
    std::string text;
    for (const LockedRange& r : List) {
        Line->Store(r.Name, r.LowHz, r.HighHz, BlankEntryStep, 0);
        text += FreqFileLine(*Line, 0);
    }
    std::string why;
    if (WriteFileAtomically(File, text, &why)) {
        Why.clear();
        Stamp = StampOf(File);
        return true;
    }
    Why = "The lockouts could not be saved to " + File.string() + ": " + why;
    return false;
}

bool Lockouts::Contains(int32_t freqHz) const {
    return Overlaps(freqHz, freqHz);
}

bool Lockouts::Overlaps(int32_t lowHz, int32_t highHz) const {
    // Sorted by the lower edge: only those starting at or below highHz can overlap.
    const auto end =
        std::upper_bound(List.begin(), List.end(), highHz,
                         [](int32_t hz, const LockedRange& r) { return hz < r.LowHz; });
    return std::any_of(List.begin(), end, [&](const LockedRange& r) { return r.HighHz >= lowHz; });
}

LockedRange Lockouts::Normal(LockedRange range) {
    if (range.LowHz > range.HighHz) std::swap(range.LowHz, range.HighHz);
    range.LowHz = std::clamp(range.LowHz, MinEntryFreq, MaxEntryFreq);
    range.HighHz = std::clamp(range.HighHz, MinEntryFreq, MaxEntryFreq);
    if (range.Name.empty()) range.Name = LockoutCaption(range.LowHz, range.HighHz).substr(9);
    range.Name = CutName(range.Name);
    return range;
}

bool Lockouts::Add(LockedRange range) {
    range = Normal(std::move(range));
    if (std::find(List.begin(), List.end(), range) != List.end()) return false;
    List.push_back(std::move(range));
    Sort();
    return true;
}

bool Lockouts::RemoveAt(int32_t freqHz) {
    const size_t before = List.size();
    std::erase_if(List,
                  [&](const LockedRange& r) { return r.LowHz <= freqHz && freqHz <= r.HighHz; });
    return List.size() != before;
}

bool Lockouts::Remove(size_t index) {
    if (index >= List.size()) return false;
    List.erase(List.begin() + std::ptrdiff_t(index));
    return true;
}

void Lockouts::Sort() {
    // Equal ones side by side, so that a list read from a file keeps one of each.
    std::sort(List.begin(), List.end(), [](const LockedRange& a, const LockedRange& b) {
        return std::tie(a.LowHz, a.HighHz, a.Name) < std::tie(b.LowHz, b.HighHz, b.Name);
    });
}
