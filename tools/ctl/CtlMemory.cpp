// The memory commands of tunerix-ctl: the receiver's search ranges and scan banks to and from
// frequency files.
#include "AR8000.h"
#include "Ctl.h"
#include "FreqEntry.h"
#include "FreqFile.h"
#include "MemoryTransfer.h"

#include <memory>

namespace {

struct MemoryCommand {
    const char* Name;
    bool TakesFile;
};

constexpr MemoryCommand MemoryCommands[] = {
    {"download-ranges", false}, {"download-bank", false}, {"upload-bank", true},
    {"upload-range", true},     {"clear-bank", false},
};

const MemoryCommand* FindMemoryCommand(const std::string& name) {
    for (const auto& c : MemoryCommands)
        if (name == c.Name) return &c;
    return nullptr;
}

bool IsLetter(const std::string& text) {
    return text.size() == 1 &&
           ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
}

// The group and its children as the lines of a frequency file (the group a folder holding
// them), without the last line end; nothing for a group without children.
std::string FileLines(const FreqEntry& group) {
    if (!group.GetFirstChild()) return "";
    std::string text = FreqFileLine(group, 0);
    for (const FreqEntry* c = group.GetFirstChild(); c; c = c->GetNext())
        text += FreqFileLine(*c, 1);
    text.pop_back();
    return text;
}

// The file's entries under a blank root; false with the reason in output when it has none.
bool ReadEntries(const std::string& path, FreqEntry& root, std::string& output) {
    if (ReadFreqFile(root, path) > 0) return true;
    output = path + ": no frequency entries (missing, unreadable or empty)";
    return false;
}

} // namespace

bool IsMemoryCommand(const std::string& name) {
    return FindMemoryCommand(name) != nullptr;
}

bool MemoryArgumentsValid(const CtlOptions& options) {
    const MemoryCommand* command = FindMemoryCommand(options.Command);
    return command && IsLetter(options.Argument) && command->TakesFile == !options.File.empty();
}

bool RunMemoryCommand(AR8000& receiver, const CtlOptions& options, std::string& output) {
    const std::string& cmd = options.Command;
    const char letter = options.Argument.empty() ? 0 : options.Argument[0];
    if (cmd == "download-ranges") {
        output = FileLines(*DownloadSearchRanges(receiver));
        return true;
    }
    if (cmd == "download-bank") {
        bool refused = false;
        std::unique_ptr<FreqEntry> bank = DownloadScanBank(receiver, letter, &refused);
        if (!bank || refused) {
            output = "download-bank: bank #" + options.Argument + " refused by the receiver";
            return false;
        }
        output = FileLines(*bank);
        return true;
    }
    if (cmd == "clear-bank") {
        const bool cleared = ClearScanBank(receiver, letter);
        output = cleared ? "cleared=" + options.Argument
                         : "the scanner did not clear bank #" + options.Argument;
        return cleared;
    }
    FreqEntry root;
    if (!ReadEntries(options.File, root, output)) return false;
    if (cmd == "upload-bank") {
        int refused = 0;
        const int sent = UploadScanBank(receiver, letter, root, &refused);
        output = refused == 0 ? "channels=" + std::to_string(sent)
                              : "upload-bank: " + std::to_string(refused) + " of " +
                                    std::to_string(sent) + " channels refused by the receiver; " +
                                    std::to_string(sent - refused) + " written";
        return refused == 0;
    }
    const bool saved = UploadSearchRange(receiver, letter, *root.GetFirstChild());
    output =
        saved ? "saved=" + options.Argument : "the scanner did not take range #" + options.Argument;
    return saved;
}
