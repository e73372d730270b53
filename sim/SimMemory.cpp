#include "SimMemory.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace {

using FieldMap = std::map<std::string_view, std::string_view>;

constexpr std::string_view ChannelTags[] = {"MP", "RF", "ST", "AU", "MD", "AT", "TM"};
constexpr std::string_view RangeTags[] = {"SL", "SU", "ST", "AU", "MD", "AT", "TT"};
constexpr char CommentMark = '#';

std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ')
        s.remove_suffix(1);
    return s;
}

bool IsDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Blank-separated two-letter tags with their values; a name tag takes the rest of the line.
// Only the given tags are allowed.
template <size_t N>
std::optional<FieldMap> SplitFields(std::string_view rest, const std::string_view (&allowed)[N]) {
    FieldMap out;
    size_t i = 0;
    while (true) {
        while (i < rest.size() && rest[i] == ' ')
            ++i;
        if (i >= rest.size()) return out;
        if (rest.size() - i < 2) return std::nullopt;
        std::string_view tag = rest.substr(i, 2);
        bool known = false;
        for (std::string_view a : allowed)
            known = known || a == tag;
        if (!known) return std::nullopt;
        i += 2;
        if (tag == "TM" || tag == "TT") {
            out[tag] = TrimRight(rest.substr(i)).substr(0, SimTagLength);
            return out;
        }
        size_t end = rest.find(' ', i);
        if (end == std::string_view::npos) end = rest.size();
        out[tag] = rest.substr(i, end - i);
        i = end;
    }
}

std::optional<int> Digit(const FieldMap& f, std::string_view tag, int max) {
    auto it = f.find(tag);
    if (it == f.end() || it->second.size() != 1) return std::nullopt;
    int d = it->second[0] - '0';
    if (d < 0 || d > max) return std::nullopt;
    return d;
}

std::optional<int> GridValue(std::string_view digits, size_t maxDigits, int low, int high) {
    if (!IsDigits(digits) || digits.size() > maxDigits) return std::nullopt;
    long long v = 0;
    for (char c : digits)
        v = v * 10 + (c - '0');
    v = (v + SimFreqGridHz / 2) / SimFreqGridHz * SimFreqGridHz;
    if (v < low || v > high) return std::nullopt;
    return static_cast<int>(v);
}

std::optional<int> Field(const FieldMap& f, std::string_view tag,
                         std::optional<int> (*parse)(std::string_view)) {
    auto it = f.find(tag);
    if (it == f.end()) return std::nullopt;
    return parse(it->second);
}

// AU, MD and AT, shared by channels and ranges.
bool ReadFlags(const FieldMap& f, SimTuning& t) {
    auto au = Digit(f, "AU", 1), md = Digit(f, "MD", SimMaxModulation), at = Digit(f, "AT", 1);
    if (!au || !md || !at) return false;
    t.Auto = *au == 1;
    t.Modulation = *md;
    t.Attn = *at == 1;
    return true;
}

std::string Tag(const FieldMap& f, std::string_view tag) {
    auto it = f.find(tag);
    return it == f.end() ? std::string() : std::string(it->second);
}

std::string Format(const char* format, auto... args) {
    char buf[128];
    std::snprintf(buf, sizeof buf, format, args...);
    return buf;
}

} // namespace

int BankIndex(char letter) {
    if (letter >= 'A' && letter < 'A' + SimBankCount / 2) return letter - 'A';
    if (letter >= 'a' && letter < 'a' + SimBankCount / 2) return letter - 'a' + SimBankCount / 2;
    return -1;
}

char BankLetter(int index) {
    return static_cast<char>(index < SimBankCount / 2 ? 'A' + index
                                                      : 'a' + index - SimBankCount / 2);
}

std::optional<int> ParseFreqHz(std::string_view digits) {
    return GridValue(digits, SimFreqDigits, SimMinFreqHz, SimMaxFreqHz);
}

std::optional<int> ParseStepHz(std::string_view digits) {
    return GridValue(digits, SimStepDigits, SimMinStepHz, SimMaxStepHz);
}

std::string ChannelLine(char letter, int number, const SimChannel& c) {
    const SimTuning& t = c.Tuning;
    return Format("MX%c%02d MP%d RF%010d ST%06d AU%d MD%d AT%d TM", letter, number, c.Protect,
                  t.FreqHz, t.StepHz, t.Auto, t.Modulation, t.Attn) +
           c.Tag;
}

std::string RangeLine(char letter, const SimRange& r) {
    const SimTuning& t = r.Tuning;
    return Format("SR%c SL%010d SU%010d ST%06d AU%d MD%d AT%d TT", letter, r.LowHz, r.HighHz,
                  t.StepHz, t.Auto, t.Modulation, t.Attn) +
           r.Tag;
}

std::string RangeWriteCommand(char letter, const SimRange& r) {
    const SimTuning& t = r.Tuning;
    return Format("SE%c SL%010d SU%010d AU%d ST%06d MD%d AT%d TT", letter, r.LowHz, r.HighHz,
                  t.Auto, t.StepHz, t.Modulation, t.Attn) +
           r.Tag;
}

std::optional<ChannelWrite> ParseChannelWrite(std::string_view cmd) {
    if (cmd.size() < 5 || cmd.substr(0, 2) != "MX" || !IsDigits(cmd.substr(3, 2)))
        return std::nullopt;
    ChannelWrite w;
    w.Bank = BankIndex(cmd[2]);
    w.Number = (cmd[3] - '0') * 10 + (cmd[4] - '0');
    if (w.Bank < 0 || w.Number >= SimChannelsPerBank) return std::nullopt;
    if (cmd.size() > 5 && cmd[5] != ' ') return std::nullopt;
    auto f = SplitFields(cmd.substr(5), ChannelTags);
    if (!f) return std::nullopt;
    auto freq = Field(*f, "RF", ParseFreqHz), step = Field(*f, "ST", ParseStepHz);
    auto mp = f->count("MP") ? Digit(*f, "MP", 1) : std::optional<int>(0);
    SimChannel& c = w.Channel;
    if (!freq || !step || !mp || !ReadFlags(*f, c.Tuning)) return std::nullopt;
    c.Filled = true;
    c.Tuning.FreqHz = *freq;
    c.Tuning.StepHz = *step;
    c.Protect = *mp == 1;
    c.Tag = Tag(*f, "TM");
    return w;
}

std::optional<RangeWrite> ParseRangeWrite(std::string_view cmd) {
    if (cmd.size() < 3 || cmd.substr(0, 2) != "SE") return std::nullopt;
    RangeWrite w;
    w.Index = BankIndex(cmd[2]);
    if (w.Index < 0 || (cmd.size() > 3 && cmd[3] != ' ')) return std::nullopt;
    auto f = SplitFields(cmd.substr(3), RangeTags);
    if (!f) return std::nullopt;
    auto low = Field(*f, "SL", ParseFreqHz), high = Field(*f, "SU", ParseFreqHz);
    auto step = Field(*f, "ST", ParseStepHz);
    SimRange& r = w.Range;
    if (!low || !high || !step || *low > *high || !ReadFlags(*f, r.Tuning)) return std::nullopt;
    r.Written = true;
    r.LowHz = *low;
    r.HighHz = *high;
    r.Tuning.StepHz = *step;
    r.Tag = Tag(*f, "TT");
    return w;
}

namespace {

struct DefaultChannel {
    char Bank;
    int FreqHz, StepHz, Modulation;
    const char* Tag;
};
struct DefaultRange {
    char Letter;
    int LowHz, HighHz, StepHz, Modulation;
    const char* Tag;
};

// The well-known channels of the simulated band, so a scan of bank A or B finds traffic.
constexpr DefaultChannel DefaultChannels[] = {
    {'A', 145500000, 12500, ModNfm, "Calling"}, {'A', 145600000, 12500, ModNfm, "R0"},
    {'A', 145625000, 12500, ModNfm, "R1"},      {'A', 145650000, 12500, ModNfm, "R2"},
    {'A', 145675000, 12500, ModNfm, "R3"},      {'A', 156800000, 25000, ModNfm, "Ch16"},
    {'B', 118700000, 25000, ModAm, "Tower"},    {'B', 121500000, 25000, ModAm, "Guard"},
    {'B', 124350000, 25000, ModAm, "Apprch"},   {'B', 128600000, 25000, ModAm, "Volmet"},
};
constexpr DefaultRange DefaultRanges[] = {
    {'A', 118000000, 137000000, 25000, ModAm, "Airband"},
    {'C', 144000000, 146000000, 12500, ModNfm, "2m Band"},
};

} // namespace

SimMemory SimMemory::Defaults() {
    SimMemory m;
    int next[SimBankCount] = {};
    for (const DefaultChannel& d : DefaultChannels) {
        int bank = BankIndex(d.Bank);
        SimChannel& c = m.Banks[bank][next[bank]++];
        c.Filled = true;
        c.Tuning = {d.FreqHz, d.StepHz, d.Modulation, false, false};
        c.Tag = d.Tag;
    }
    for (const DefaultRange& d : DefaultRanges) {
        SimRange& r = m.Ranges[BankIndex(d.Letter)];
        r = {true, d.LowHz, d.HighHz, {0, d.StepHz, d.Modulation, false, false}, d.Tag};
    }
    return m;
}

void SimMemory::ClearBank(int bank) {
    Banks[bank].fill(SimChannel{});
}

std::vector<std::string> SimMemory::BankListing(int bank) const {
    std::vector<std::string> lines;
    for (int n = 0; n < SimChannelsPerBank; ++n)
        if (Banks[bank][n].Filled)
            lines.push_back(ChannelLine(BankLetter(bank), n, Banks[bank][n]));
    return lines;
}

std::string SimMemory::ToText() const {
    std::string out = "# ar8000-sim memory: the write command of each filled channel and range\n";
    for (int b = 0; b < SimBankCount; ++b)
        for (const std::string& line : BankListing(b))
            out += line + "\n";
    for (int r = 0; r < SimRangeCount; ++r)
        if (Ranges[r].Written) out += RangeWriteCommand(BankLetter(r), Ranges[r]) + "\n";
    return out;
}

bool SimMemory::FromText(std::string_view text, std::string& error) {
    SimMemory loaded;
    int lineNumber = 0;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = TrimRight(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++lineNumber;
        if (line.empty() || line[0] == CommentMark) continue;
        if (auto ch = ParseChannelWrite(line)) {
            loaded.Banks[ch->Bank][ch->Number] = ch->Channel;
        } else if (auto r = ParseRangeWrite(line)) {
            loaded.Ranges[r->Index] = r->Range;
        } else {
            error = "line " + std::to_string(lineNumber) +
                    ": not a channel or range: " + std::string(line);
            return false;
        }
    }
    *this = loaded;
    return true;
}

bool LoadMemoryFile(const std::filesystem::path& path, SimMemory& memory, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path.string();
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    if (memory.FromText(text.str(), error)) return true;
    error = path.string() + ": " + error;
    return false;
}

bool SaveMemoryFile(const std::filesystem::path& path, const SimMemory& memory,
                    std::string& error) {
    std::filesystem::path temp = path;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << memory.ToText();
        out.flush();
        if (!out) {
            error = "cannot write " + temp.string();
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) error = "cannot replace " + path.string() + ": " + ec.message();
    return !ec;
}
