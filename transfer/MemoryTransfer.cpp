// The receiver's own memory: search ranges and scan banks read into frequency entries and
// written back from them.
#include "MemoryTransfer.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Commands are built here; with the entry limits the longest is 60 characters.
constexpr int CommandSize = 80;
// The answer to a write: an empty line, or "?" for a refusal.
constexpr int AckAnswerSize = 12;
constexpr char RefusedAnswer[] = "?";
constexpr int LettersPerCase = AR8000::BankCount / 2;
constexpr int TagChars = AR8000::NameSize - 1;
// Stands in for every character of a name that the receiver's display cannot show.
constexpr char TagSubstitute = '_';
// Frequencies and steps go out in whole multiples of this.
constexpr int32_t FreqGridHz = 50;
// Bit of a channel's flags written as its MP field.
constexpr int32_t FlagChannelProtect = 0x1000;
constexpr int ModeShift = 4;
// Shortest answers worth parsing: "SR" and the letter and a field; "MXA00" and three more
// characters; "MX" and the letter.
constexpr int RangeAnswerMin = 5;
constexpr int ChannelLineMin = 7;
constexpr int SelectAnswerMin = 3;
// Characters 5 to 7 of the listing line that ends a bank.
constexpr std::string_view ListingEndMark = "---";
constexpr int ListingEndAt = 4;

constexpr char ReadRangeFormat[] = "SR%c";
constexpr char ListBankFormat[] = "MA%c";
constexpr char SelectBankFormat[] = "MR%c00";
constexpr char ClearBankCommand[] = "MQ%%"; // sent as these four characters
constexpr char WriteRangeFormat[] = "SE%c SL%010d SU%010d AU%c ST%06d MD%c AT%c TT%s";
constexpr char WriteChannelFormat[] = "MX%c%02d MP%c RF%010d ST%06d AU%c MD%c AT%c TM%s";

constexpr char RangesGroupName[] = "AR8000 Search Ranges";
constexpr char BankGroupFormat[] = "AR8000 Scan Bank #%c";
constexpr char SingleRangeFormat[] = "Bank #%c (%s)";
constexpr char UntaggedRange[] = "?";
constexpr char RangeNameFormat[] = "Bank #%c";
constexpr char ChannelNameFormat[] = "Chn #%02d";

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A command or a name from a format with one letter or number in it.
std::string Format(const char* format, auto... args) {
    char text[CommandSize];
    std::snprintf(text, sizeof(text), format, args...);
    return text;
}

bool Begins(const char* line, int length, const char* key, char letter, int minLength) {
    return length >= minLength && line[0] == key[0] && line[1] == key[1] && line[2] == letter;
}

bool IsChannelLine(const char* line, int length, char letter) {
    return Begins(line, length, "MX", letter, ChannelLineMin) &&
           std::string_view(line + ListingEndAt, ListingEndMark.size()) != ListingEndMark;
}

// The first 7 characters of the name, each one that is not printable ASCII (a UTF-8
// character counts once) replaced, so that a command stays one line the receiver can show.
std::string ReceiverTag(std::string_view name) {
    std::string tag;
    for (size_t i = 0; i < name.size() && int(tag.size()) < TagChars; ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if ((c & 0xC0) == 0x80) continue; // the rest of a character already replaced
        tag += c >= ' ' && c < 0x7F ? char(c) : TagSubstitute;
    }
    return tag;
}

// A write is acknowledged by a complete line that is not a refusal.
bool Acknowledged(const AR8000& receiver, const char* answer) {
    return receiver.LastAnswerComplete() && std::strcmp(answer, RefusedAnswer) != 0;
}

bool IsRefusal(const AR8000& receiver, const char* answer) {
    return receiver.LastAnswerComplete() && std::strcmp(answer, RefusedAnswer) == 0;
}

int32_t OnGrid(int32_t hz) {
    return hz / FreqGridHz * FreqGridHz;
}

char Switch(int32_t flags, int32_t bit) {
    return flags & bit ? '1' : '0';
}

char ModulationDigit(int32_t flags) {
    return char('0' + (flags & ModulationMask));
}

// Makes an entry of the group's own class from an answer line, named name unless the line
// carries a tag, and adds it to the group. An entry whose range Set refuses is dropped, not
// offered as a nameless blank range; so is one the group's Add refuses.
void AddFromLine(AR8000& receiver, FreqEntry& group, char* line, const std::string& name,
                 bool single) {
    std::unique_ptr<FreqEntry> child = group.New();
    int low = child->GetMinFreq();
    int high = child->GetMaxFreq();
    int step = child->GetStep();
    int flags = child->GetFlags();
    char tag[AR8000::NameSize] = "";
    if (single) {
        // Half the blank range's width, not its middle: where an RF-less channel lands.
        low = (high - low) / 2;
        receiver.ParseFields(line, &low, &low, &step, &flags, tag);
        high = low;
    } else {
        receiver.ParseFields(line, &low, &high, &step, &flags, tag);
    }
    if (!child->Set(tag[0] ? std::string(tag) : name, low, high, step, flags)) return;
    group.Adopt(std::move(child));
}

} // namespace

FreqEntry DownloadSearchRange(AR8000& receiver, int index) {
    return DownloadSearchRange(receiver, AR8000::BankLetter(index));
}

FreqEntry DownloadSearchRange(AR8000& receiver, char letter) {
    FreqEntry range;
    if (!IsLetter(letter)) return range;
    char answer[AR8000::ListingAnswerSize];
    int r = receiver.Command(Format(ReadRangeFormat, letter).c_str(), answer,
                             AR8000::ListingAnswerSize);
    if (!receiver.LastAnswerComplete() || !Begins(answer, r, "SR", letter, RangeAnswerMin))
        return range;
    int low = range.GetMinFreq();
    int high = range.GetMaxFreq();
    int step = range.GetStep();
    int flags = range.GetFlags();
    char tag[AR8000::NameSize] = "";
    receiver.ParseFields(answer, &low, &high, &step, &flags, tag);
    range.Set(Format(SingleRangeFormat, letter, tag[0] ? tag : UntaggedRange), low, high, step,
              flags);
    return range;
}

std::unique_ptr<FreqEntry> DownloadSearchRanges(AR8000& receiver) {
    auto group = std::make_unique<FreqEntry>();
    group->Set(RangesGroupName, receiver.MinFrequency(), receiver.MaxFrequency(),
               (receiver.MaxStep() - receiver.MinStep()) / 2, 0);
    DownloadSearchRanges(receiver, *group);
    return group;
}

// Only "A".."J": the lower-case ranges are reached one at a time.
FreqEntry& DownloadSearchRanges(AR8000& receiver, FreqEntry& group) {
    receiver.Lock();
    for (int i = 0; i < LettersPerCase && !receiver.StopRequested(); ++i) {
        const char letter = AR8000::BankLetter(i);
        char answer[AR8000::ListingAnswerSize];
        int r = receiver.Send(Format(ReadRangeFormat, letter).c_str(), answer,
                              AR8000::ListingAnswerSize);
        if (receiver.LastAnswerComplete() && Begins(answer, r, "SR", letter, RangeAnswerMin))
            AddFromLine(receiver, group, answer, Format(RangeNameFormat, letter), false);
    }
    receiver.Unlock();
    return group;
}

std::unique_ptr<FreqEntry> DownloadScanBank(AR8000& receiver, char letter, bool* refused) {
    if (refused) *refused = false;
    if (!IsLetter(letter)) return nullptr;
    auto group = std::make_unique<FreqEntry>();
    group->Set(Format(BankGroupFormat, letter), receiver.MinFrequency(), receiver.MaxFrequency(),
               (receiver.MaxStep() - receiver.MinStep()) / 2, 0);
    DownloadScanBank(receiver, letter, *group, refused);
    return group;
}

// The listing is one line per channel; the channel number in a line is not read, channels
// are numbered by their order. A bank holds at most 50, so a receiver that keeps talking
// cannot hold the caller for ever.
FreqEntry& DownloadScanBank(AR8000& receiver, char letter, FreqEntry& group, bool* refused) {
    if (refused) *refused = false;
    if (!IsLetter(letter)) return group;
    receiver.Lock();
    char line[AR8000::ListingAnswerSize];
    int r = receiver.Send(Format(ListBankFormat, letter).c_str(), line, AR8000::ListingAnswerSize);
    for (int n = 1; n <= AR8000::ChannelsPerBank && receiver.LastAnswerComplete() &&
                    IsChannelLine(line, r, letter) && !receiver.StopRequested();
         ++n) {
        AddFromLine(receiver, group, line, Format(ChannelNameFormat, n), true);
        r = receiver.ReadAnswer(line, AR8000::ListingAnswerSize);
    }
    if (refused) *refused = IsRefusal(receiver, line);
    receiver.Unlock();
    return group;
}

// A real receiver acknowledges a write with a bare line end and refuses it with "?";
// silence, or a line cut off by it, is failure.
bool UploadSearchRange(AR8000& receiver, char letter, const FreqEntry& range) {
    if (!IsLetter(letter)) return false;
    const int32_t flags = range.GetFlags();
    const std::string cmd =
        Format(WriteRangeFormat, letter, OnGrid(range.GetMinFreq()), OnGrid(range.GetMaxFreq()),
               Switch(flags, FlagAuto), OnGrid(range.GetStep()), ModulationDigit(flags),
               Switch(flags, FlagAttn), ReceiverTag(range.GetName()).c_str());
    char answer[AckAnswerSize];
    receiver.Command(cmd.c_str(), answer, AckAnswerSize);
    return Acknowledged(receiver, answer);
}

bool ClearScanBank(AR8000& receiver, int index) {
    return ClearScanBank(receiver, AR8000::BankLetter(index));
}

// The bank is cleared by selecting its first channel, which puts the receiver into a memory
// mode; the mode it was in is restored afterwards with the command SetFlags uses.
bool ClearScanBank(AR8000& receiver, char letter) {
    if (!IsLetter(letter)) return false;
    receiver.Refresh();
    const int mode = (receiver.GetFlags() & ModeMask) >> ModeShift;
    receiver.Lock();
    char answer[AR8000::SelectAnswerSize];
    int r =
        receiver.Send(Format(SelectBankFormat, letter).c_str(), answer, AR8000::SelectAnswerSize);
    if (!Begins(answer, r, "MX", letter, SelectAnswerMin)) {
        receiver.Unlock();
        return false;
    }
    char ack[AckAnswerSize];
    receiver.Send(ClearBankCommand, ack, AckAnswerSize);
    const bool cleared = Acknowledged(receiver, ack);
    receiver.Send(AR8000::ModeCommand(mode), nullptr, 0);
    receiver.Unlock();
    receiver.Refresh();
    return cleared;
}

// The channels are written even when the clear failed; channels beyond the list stay as the
// clear left them. MaxFreq is not sent: a single frequency's is its MinFreq.
int UploadScanBank(AR8000& receiver, char letter, const FreqEntry& source, int* refused) {
    if (refused) *refused = 0;
    if (!IsLetter(letter)) return 0;
    std::unique_ptr<FreqEntry> list = source.Flatten();
    ClearScanBank(receiver, letter);
    receiver.Lock();
    int count = 0;
    for (const FreqEntry* c = list->GetFirstChild();
         c && count < AR8000::ChannelsPerBank && !receiver.StopRequested(); c = c->GetNext()) {
        const int32_t flags = c->GetFlags();
        const std::string cmd = Format(
            WriteChannelFormat, letter, count, Switch(flags, FlagChannelProtect),
            OnGrid(c->GetMinFreq()), OnGrid(c->GetStep()), Switch(flags, FlagAuto),
            ModulationDigit(flags), Switch(flags, FlagAttn), ReceiverTag(c->GetName()).c_str());
        char ack[AckAnswerSize];
        receiver.Send(cmd.c_str(), ack, AckAnswerSize);
        if (refused && !Acknowledged(receiver, ack)) ++*refused;
        ++count;
    }
    receiver.Unlock();
    return count;
}
