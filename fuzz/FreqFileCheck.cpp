// Arbitrary frequency files: read, written, read again.
#include "FreqFile.h"
#include "FuzzChecks.h"
#include "FuzzUtil.h"
#include "Lockouts.h"

#include <memory>
#include <string_view>
#include <vector>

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

// The input without its control bytes, as if they had never been typed: line feeds and tabs
// stay, every other byte below 32 goes.
std::string WithoutControlBytes(std::string_view text) {
    std::string clean;
    for (char c : text)
        if (!IsControl(c) || c == '\n' || c == '\t') clean += c;
    return clean;
}

// Whether text is well-formed UTF-8 (by the lengths its lead bytes give).
bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = c < 0x80                ? 1
                                   : c >= 0xC2 && c < 0xE0 ? 2
                                   : c >= 0xE0 && c < 0xF0 ? 3
                                   : c >= 0xF0 && c < 0xF5 ? 4
                                                           : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

// Whether a name read from a line with control bytes is the name read without them, but for
// the marks put in their place, and for the end that a longer name lost to the length limit
// (cut never inside a UTF-8 character: in a name that is no UTF-8 either cut may fall
// anywhere).
bool SameButMarks(std::string_view marked, std::string_view plain) {
    const std::size_t n = marked.size(), m = plain.size();
    const bool utf8 = IsUtf8(plain);
    const bool mayBeCut = n + 4 > MaxNameBytes || !utf8;
    // can[i * (m + 1) + j]: marked from i matches plain from j; 2 is not known yet.
    std::vector<char> can((n + 1) * (m + 1), 2);
    const auto match = [&](auto& self, std::size_t i, std::size_t j) -> bool {
        char& known = can[i * (m + 1) + j];
        if (known != 2) return known;
        bool ok;
        if (i == n)
            ok = j == m || mayBeCut;
        else if (j == m && !utf8)
            ok = true; // the plain name was cut the shorter
        else
            ok = (marked.substr(i, ControlByteMark.size()) == ControlByteMark &&
                  self(self, i + ControlByteMark.size(), j)) ||
                 (j < m && marked[i] == plain[j] && self(self, i + 1, j + 1));
        known = ok;
        return ok;
    };
    return match(match, 0, 0);
}

// Control bytes never change the tree's shape: the entries are those of the same text without
// them, each with the same values and the same name but for the marks.
std::string CheckControlBytes(const FreqEntry& read, std::string_view text) {
    auto plain = NewRoot();
    ReadFreqText(*plain, WithoutControlBytes(text));
    const FreqEntry* x = read.GetFirstChild();
    const FreqEntry* y = plain->GetFirstChild();
    for (int n = 0; x || y; ++n) {
        const std::string at = "entry " + std::to_string(n);
        if (!x || !y) return "control bytes: " + at + " is missing on one side";
        if (x->GetMinFreq() != y->GetMinFreq() || x->GetMaxFreq() != y->GetMaxFreq() ||
            x->GetStep() != y->GetStep() || x->GetFlags() != y->GetFlags())
            return "control bytes changed the values of " + at;
        if (!SameButMarks(x->GetName(), y->GetName()))
            return "control bytes changed the name of " + at + ": " + x->GetName() + " vs " +
                   y->GetName();
        if ((x->GetFirstChild() == nullptr) != (y->GetFirstChild() == nullptr) ||
            (x->GetNext() == nullptr) != (y->GetNext() == nullptr))
            return "control bytes moved " + at;
        x = FreqEntry::NextInTree(x, &read);
        y = FreqEntry::NextInTree(y, plain.get());
    }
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
    failed = CheckControlBytes(*fromFile, text);
    if (!failed.empty()) return failed;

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
