#include "FuzzUtil.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

constexpr const char* MemoryFolder = "/dev/shm";
std::filesystem::path Folder;

void RemoveFolder() {
    std::error_code ec;
    std::filesystem::remove_all(Folder, ec);
}

std::string Describe(const FreqEntry& e) {
    std::ostringstream s;
    s << '"' << e.GetName() << "\" " << e.GetMinFreq() << '-' << e.GetMaxFreq() << " step "
      << e.GetStep() << " flags " << e.GetFlags();
    return s.str();
}

// The next entry in pre-order below root, or null.
const FreqEntry* NextInTree(const FreqEntry* e, const FreqEntry& root) {
    if (e->GetFirstChild()) return e->GetFirstChild();
    while (e != &root && !e->GetNext())
        e = e->GetParent();
    return e == &root ? nullptr : e->GetNext();
}

} // namespace

std::filesystem::path ScratchFile(std::string_view name) {
    if (Folder.empty()) {
        // Memory-backed when the system has it: every save syncs, and a disk makes that slow.
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::is_directory(MemoryFolder, ec)
                                               ? std::filesystem::path(MemoryFolder)
                                               : std::filesystem::temp_directory_path();
        std::string pattern = base / "tunerix-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data())) {
            Folder = pattern;
            std::atexit(RemoveFolder);
        } else {
            Folder = base;
        }
    }
    return Folder / name;
}

bool WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bool(out.flush());
}

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string TreeDifference(const FreqEntry& a, const FreqEntry& b) {
    const FreqEntry* x = a.GetFirstChild();
    const FreqEntry* y = b.GetFirstChild();
    for (int n = 0; x || y; ++n) {
        if (!x || !y) return "entry " + std::to_string(n) + " is missing on one side";
        if (Describe(*x) != Describe(*y))
            return "entry " + std::to_string(n) + ": " + Describe(*x) + " vs " + Describe(*y);
        if ((x->GetFirstChild() == nullptr) != (y->GetFirstChild() == nullptr) ||
            (x->GetNext() == nullptr) != (y->GetNext() == nullptr))
            return "entry " + std::to_string(n) + " sits differently: " + Describe(*x);
        x = NextInTree(x, a);
        y = NextInTree(y, b);
    }
    return {};
}

std::string EntryRuleBroken(const FreqEntry& e) {
    if (e.GetMinFreq() > e.GetMaxFreq() || e.GetMinFreq() < MinEntryFreq ||
        e.GetMaxFreq() > MaxEntryFreq)
        return "range breaks the rules: " + Describe(e);
    if (e.GetStep() < MinEntryStep || e.GetStep() > MaxEntryStep)
        return "step breaks the rules: " + Describe(e);
    if (e.GetName().size() > MaxNameBytes) return "name too long: " + Describe(e);
    return {};
}

std::string TreeRuleBroken(const FreqEntry& root) {
    for (const FreqEntry* e = root.GetFirstChild(); e; e = NextInTree(e, root)) {
        std::string broken = EntryRuleBroken(*e);
        if (!broken.empty()) return broken;
        const FreqEntry* p = e->GetParent();
        if (!p || e->GetMinFreq() < p->GetMinFreq() || e->GetMaxFreq() > p->GetMaxFreq())
            return "range outside its parent: " + Describe(*e);
    }
    return {};
}
