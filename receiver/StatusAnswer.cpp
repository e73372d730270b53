#include "StatusAnswer.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace {

constexpr auto None = std::string_view::npos;

// The shape of a field's value: 'D' a decimal digit, 'B' a bank letter.
struct FieldShape {
    std::string_view Tag;
    std::string_view Value;
};

constexpr std::string_view Frequency = "DDDDDDDDDD";
constexpr FieldShape Shapes[] = {
    {"RF", Frequency}, {"VA", Frequency}, {"VB", Frequency}, {"ST", "DDDDDD"}, {"MD", "D"},
    {"AU", "D"},       {"AT", "D"},       {"MP", "D"},       {"MX", "BDD"},
};

// The bit of a field of Shapes in a set of them.
constexpr unsigned FieldBit(std::string_view tag) {
    for (size_t i = 0; i < std::size(Shapes); ++i)
        if (Shapes[i].Tag == tag) return 1u << i;
    return 0;
}
// Besides the frequency and the step, every status carries these.
constexpr unsigned SwitchFields = FieldBit("MD") | FieldBit("AU") | FieldBit("AT");

// Every status begins with the tag of its operating mode.
constexpr std::string_view ModeTags[] = {"DD", "VF", "MR", "MS", "SM", "SS"};
// A memory channel that holds nothing.
constexpr std::string_view EmptyChannel = "---";
constexpr int MaxModulation = 5;
constexpr int LevelValueWidth = 2;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsUpper(char c) {
    return c >= 'A' && c <= 'Z';
}

bool IsBankLetter(char c) {
    return (c >= 'A' && c <= 'J') || (c >= 'a' && c <= 'j');
}

bool Fits(std::string_view value, std::string_view shape) {
    if (value.size() != shape.size()) return false;
    for (size_t i = 0; i < value.size(); ++i)
        if (shape[i] == 'D' ? !IsDigit(value[i]) : !IsBankLetter(value[i])) return false;
    return true;
}

// A field as the receiver writes one: two capital letters, then a value of letters and digits.
bool IsFieldWord(std::string_view word) {
    if (word == EmptyChannel) return true;
    if (word.size() < 3 || !IsUpper(word[0]) || !IsUpper(word[1])) return false;
    return std::all_of(word.begin() + 2, word.end(),
                       [](char c) { return IsDigit(c) || IsUpper(c) || (c >= 'a' && c <= 'z'); });
}

int64_t Decimal(std::string_view digits) {
    int64_t value = 0;
    for (char c : digits)
        value = value * 10 + (c - '0');
    return value;
}

// A one-digit switch: its value when 0..most, else -1 (a setting this program does not know).
int Switch(std::string_view digit, int most) {
    const int v = digit[0] - '0';
    return v <= most ? v : -1;
}

int HexDigit(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

} // namespace

std::string_view AnswerFields(std::string_view answer) {
    const size_t tag = std::min(answer.find("TT"), answer.find("TM"));
    return tag != None && tag > 0 ? answer.substr(0, tag - 1) : answer;
}

std::optional<StatusAnswer> ParseStatusAnswer(std::string_view answer) {
    std::string_view rest = AnswerFields(answer);
    StatusAnswer s;
    const auto mode = std::find(std::begin(ModeTags), std::end(ModeTags), rest.substr(0, 2));
    if (mode == std::end(ModeTags) || (rest.size() > 2 && rest[2] != ' ')) return std::nullopt;
    s.Mode = int(mode - std::begin(ModeTags));
    rest.remove_prefix(std::min<size_t>(rest.size(), 3));
    std::optional<int32_t> freq, step;
    unsigned seen = 0; // a bit for each field of Shapes read
    while (!rest.empty()) {
        const size_t end = std::min(rest.find(' '), rest.size());
        const std::string_view word = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (word.empty()) continue;
        if (!IsFieldWord(word)) return std::nullopt;
        const std::string_view tag = word.substr(0, 2), value = word.substr(2);
        const auto shape = std::find_if(std::begin(Shapes), std::end(Shapes),
                                        [&](const FieldShape& f) { return f.Tag == tag; });
        if (shape == std::end(Shapes)) continue; // a field this program does not read
        const unsigned bit = FieldBit(tag);
        // A field twice, or a second frequency, is made of bytes added on the line.
        if (!Fits(value, shape->Value) || (seen & bit) || (shape->Value == Frequency && freq))
            return std::nullopt;
        seen |= bit;
        if (shape->Value == Frequency) {
            // Ten digits may say more than 32 bits hold; no receiver's frequency does.
            if (Decimal(value) > INT32_MAX) return std::nullopt;
            freq = int32_t(Decimal(value));
        }
        if (tag == "ST") step = int32_t(Decimal(value));
        if (tag == "MD") s.Modulation = Switch(value, MaxModulation);
        if (tag == "AU") s.Auto = Switch(value, 1);
        if (tag == "AT") s.Attn = Switch(value, 1);
    }
    // A field missing was lost on the way, perhaps behind a name tag made of stray bytes.
    if (!freq || !step || (seen & SwitchFields) != SwitchFields) return std::nullopt;
    s.FreqHz = *freq;
    s.StepHz = *step;
    return s;
}

std::optional<int> ParseMuteAnswer(std::string_view answer) {
    if (answer.size() != 3 || !answer.starts_with("MC") || answer[2] < '0' || answer[2] > '2')
        return std::nullopt;
    return answer[2] - '0';
}

std::optional<int> ParseLevelAnswer(std::string_view answer) {
    if (answer.size() != 2 + LevelValueWidth || !answer.starts_with("LM")) return std::nullopt;
    const int hi = HexDigit(answer[2]), lo = HexDigit(answer[3]);
    if (hi < 0 || lo < 0) return std::nullopt;
    return hi * 16 + lo;
}
