// Arbitrary receiver output through an in-memory link, one answer per command.
#include "AR8000.h"
#include "FuzzChecks.h"
#include "FuzzUtil.h"
#include "MemoryTransfer.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Longer than any answer buffer, so that cut answers and their drained rest are reached.
constexpr size_t MaxAnswerBytes = 400;
constexpr uint8_t CrOnlyBit = 0x01;
constexpr int OrderShift = 1;
constexpr int MaxLevelReading = 63;
constexpr int MaxModeIndex = 5;
constexpr int ModeShift = 4;

// Each command written up to its line end releases the next answer.
class ScriptedReceiver : public AR8000 {
public:
    ScriptedReceiver(const char* lineEnd, std::vector<std::string> answers)
        : AR8000(lineEnd), Answers(std::move(answers)) {}

    char ReadChar() override { return At < Input.size() ? Input[At++] : 0; }

    bool WriteChar(char c) override {
        Pending += c;
        const std::string_view end = GetLineEnd();
        if (Pending.size() >= end.size() && std::string_view(Pending).ends_with(end)) {
            Pending.clear();
            Input.erase(0, At);
            At = 0;
            if (Next < Answers.size()) Input += Answers[Next++];
        }
        return true;
    }

private:
    std::vector<std::string> Answers;
    size_t Next = 0;
    std::string Input;
    size_t At = 0;
    std::string Pending;
};

using Operation = std::function<std::string(ScriptedReceiver&, char letter)>;

std::string CheckGroup(const FreqEntry& group, int most, bool single, const char* what) {
    int count = 0;
    for (const FreqEntry* c = group.GetFirstChild(); c; c = c->GetNext()) {
        ++count;
        if (single && !c->IsSingle()) return std::string(what) + " made a range";
    }
    if (count > most) return std::string(what) + " made too many entries";
    std::string broken = TreeRuleBroken(group);
    return broken.empty() ? broken : std::string(what) + ": " + broken;
}

const Operation Operations[] = {
    [](ScriptedReceiver& r, char) -> std::string {
        r.Refresh();
        const int mode = (r.GetFlags() & ModeMask) >> ModeShift;
        return mode <= MaxModeIndex ? "" : "Refresh stored an unknown mode";
    },
    [](ScriptedReceiver& r, char) -> std::string {
        const int level = r.GetLevel();
        return level >= -1 && level <= MaxLevelReading ? "" : "GetLevel out of range";
    },
    [](ScriptedReceiver& r, char) -> std::string {
        r.SetFrequency(r.GetFrequency() == 145500000 ? 145525000 : 145500000);
        r.SetStep(r.GetStep() == 12500 ? 25000 : 12500);
        r.SetFlags(r.GetFlags() ^ (FlagAttn | FlagMute | 1));
        return {};
    },
    [](ScriptedReceiver& r, char) -> std::string {
        char answer[AR8000::ConsoleAnswerSize];
        const int n = r.Command("RX", answer, AR8000::ConsoleAnswerSize);
        if (n < 0 || n >= AR8000::ConsoleAnswerSize) return "Command length out of range";
        return int(std::strlen(answer)) == n ? "" : "Command length differs from the answer";
    },
    [](ScriptedReceiver& r, char letter) -> std::string {
        std::string broken = EntryRuleBroken(DownloadSearchRange(r, letter));
        return broken.empty() ? broken : "DownloadSearchRange: " + broken;
    },
    [](ScriptedReceiver& r, char) -> std::string {
        auto group = DownloadSearchRanges(r);
        return CheckGroup(*group, AR8000::BankCount / 2, false, "DownloadSearchRanges");
    },
    [](ScriptedReceiver& r, char letter) -> std::string {
        auto group = DownloadScanBank(r, letter);
        return CheckGroup(*group, AR8000::ChannelsPerBank, true, "DownloadScanBank");
    },
    [](ScriptedReceiver& r, char letter) -> std::string {
        ClearScanBank(r, letter);
        return {};
    },
};
constexpr int OperationCount = int(sizeof(Operations) / sizeof(Operations[0]));

// Splits as libFuzzer's random-length strings do: a backslash and any other byte end an
// answer, two backslashes stand for one; no answer is longer than MaxAnswerBytes.
std::vector<std::string> SplitAnswers(const uint8_t* data, size_t size) {
    std::vector<std::string> answers(1);
    for (size_t i = 0; i < size; ++i) {
        char c = char(data[i]);
        if (c == '\\' && i + 1 < size) {
            c = char(data[++i]);
            if (c != '\\') {
                answers.emplace_back();
                continue;
            }
        }
        if (answers.back().size() == MaxAnswerBytes) answers.emplace_back();
        answers.back() += c;
    }
    return answers;
}

} // namespace

std::string CheckReceiverAnswers(const uint8_t* data, size_t size) {
    if (size == 0) return {};
    const uint8_t options = data[0];
    ScriptedReceiver receiver(options & CrOnlyBit ? "\r" : "\r\n",
                              SplitAnswers(data + 1, size - 1));
    const int first = (options >> OrderShift) % OperationCount;
    for (int i = 0; i < OperationCount; ++i) {
        const char letter = AR8000::BankLetter(options + i);
        std::string failed = Operations[(first + i) % OperationCount](receiver, letter);
        if (!failed.empty()) return failed;
        if (receiver.IsBusy())
            return "the receiver stayed busy after operation " +
                   std::to_string((first + i) % OperationCount);
    }
    return {};
}
