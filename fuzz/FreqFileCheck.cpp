// Arbitrary frequency files: read, written, read again.
#include "FreqFile.h"
#include "FuzzChecks.h"
#include "FuzzUtil.h"
#include "Lockouts.h"

#include <memory>
#include <string_view>

namespace {

// A root like the main window's: the whole range, mode WFM, the blank step.
std::unique_ptr<FreqEntry> NewRoot() {
    auto root = std::make_unique<FreqEntry>();
    root->Store("All Frequencies", MinEntryFreq, MaxEntryFreq, BlankEntryStep, 0);
    return root;
}

// The same file as a lockout list, which reads the lines its own way (no entries): each
// lockout a sound range, the list in order, and saved it reads back as the same list.
std::string CheckLockoutFile(const std::filesystem::path& input,
                             const std::filesystem::path& saved) {
    Lockouts read(input);
    read.Load();
    const auto& list = read.Ranges();
    for (size_t i = 0; i < list.size(); ++i) {
        const LockedRange& r = list[i];
        if (r.LowHz < MinEntryFreq || r.HighHz > MaxEntryFreq || r.LowHz > r.HighHz)
            return "a lockout outside the receiver's range";
        if (r.Name != CutName(r.Name)) return "a lockout's name the file could not hold";
        if (i > 0 && list[i - 1].LowHz > r.LowHz) return "the lockouts are out of order";
    }
    Lockouts copy(saved);
    for (const LockedRange& r : list)
        copy.Add(r);
    if (copy.Ranges() != list) return "adding the lockouts again changed them";
    if (!copy.Save()) return "the lockouts could not be saved";
    Lockouts again(saved);
    again.Load();
    if (again.Ranges() != list) return "the saved lockouts read back differently";
    return {};
}

} // namespace

std::string CheckFreqFile(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto input = ScratchFile("input.frq");
    const auto saved = ScratchFile("saved.frq");
    if (!WriteBytes(input, text)) return {}; // no scratch space: nothing to learn
    auto fromFile = NewRoot();
    auto fromText = NewRoot();
    const int count = ReadFreqFile(*fromFile, input);
    if (ReadFreqText(*fromText, text) != count) return "the two readers count differently";
    std::string failed = TreeDifference(*fromFile, *fromText);
    if (!failed.empty()) return "the two readers differ: " + failed;
    failed = TreeRuleBroken(*fromFile);
    if (!failed.empty()) return "read: " + failed;

    if (WriteFreqFile(*fromFile, saved) != 1) return "WriteFreqFile failed";
    const std::string written = ReadBytes(saved);
    auto reread = NewRoot();
    // Counts may differ: an entry that a later equal single frequency replaced was counted.
    ReadFreqFile(*reread, saved);
    failed = TreeDifference(*fromFile, *reread);
    if (!failed.empty()) return "the saved file reads differently: " + failed;
    if (WriteFreqFile(*reread, saved) != 1) return "the second WriteFreqFile failed";
    if (ReadBytes(saved) != written) return "the second save wrote other bytes";
    return CheckLockoutFile(input, saved);
}
