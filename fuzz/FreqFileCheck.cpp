// Arbitrary frequency files: read, written, read again.
#include "FreqFile.h"
#include "FuzzChecks.h"
#include "FuzzUtil.h"

#include <memory>
#include <string_view>

namespace {

// A root like the main window's: the whole range, mode WFM, the blank step.
std::unique_ptr<FreqEntry> NewRoot() {
    auto root = std::make_unique<FreqEntry>();
    root->Store("All Frequencies", MinEntryFreq, MaxEntryFreq, BlankEntryStep, 0);
    return root;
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
    return {};
}
