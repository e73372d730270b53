/*
 * Keeps an INI file as a list of lines, read once when the object is made, and finds keys by
 * scanning that list afresh at each call. Reads and writes both start from FindKey; a write
 * replaces or inserts a line and then saves the whole list. After HoldWrites, writes change only
 * the list, and Flush must follow to bring them to the file.
 */
#include "IniFile.h"

#include "FreqFile.h"
#include "RegularFile.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <system_error>

namespace {

std::string_view Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// A section header's name, or false when the line is none.
bool SectionOf(std::string_view line, std::string_view* name) {
    line = Trim(line);
    if (line.empty() || line.front() != '[') return false;
    // A header without its closing bracket still counts, its name being the rest of the line; text
    // after the bracket is dropped.
    size_t close = line.find(']');
    *name = Trim(line.substr(1, close == std::string_view::npos ? line.npos : close - 1));
    return true;
}

// A key line's name and value, or false when the line is none (blank, comment, no "=").
bool KeyOf(std::string_view line, std::string_view* name, std::string_view* value) {
    line = Trim(line);
    if (line.empty() || line.front() == ';') return false;
    // The first "=" splits, so "a=b=c" is key a with value "b=c".
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    *name = Trim(line.substr(0, eq));
    *value = Trim(line.substr(eq + 1));
    return true;
}

std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

} // namespace

int32_t LeadingNumber(std::string_view text) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    constexpr int64_t limit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        // Capping at 2147483648 after each digit keeps the product within 64 bits however long the
        // number is. The cap is one past the positive range so that "-2147483648" reads exactly; a
        // positive number is cut to 2147483647 below.
        value = std::min(value * 10 + (c - '0'), limit);
    }
    if (negative) return static_cast<int32_t>(-value);
    return static_cast<int32_t>(std::min<int64_t>(value, limit - 1));
}

IniFile::IniFile(std::filesystem::path path) : FilePath(std::move(path)) {
    std::string bytes, why;
    if (ReadRegularFile(FilePath, bytes, &why) == FileOpen::Refused)
        Why = "The settings could not be read from " + FilePath.string() + ": " + why;
    for (std::string_view rest = bytes; !rest.empty();) {
        // The final line may lack its newline: find then gives npos, and both minima stop at the
        // end of the text.
        const size_t end = std::min(rest.find('\n'), rest.size());
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        Lines.emplace_back(line);
    }
}

// Blank and comment lines do not move sectionEnd, so a new key goes right after the last one: with
// "[A]", "x=1", "", "[B]" a search for y in A gives 2, ahead of the blank line.
int IniFile::FindKey(IniKey key, int* sectionEnd) const {
    *sectionEnd = -1;
    bool inSection = false;
    for (int i = 0; i < static_cast<int>(Lines.size()); ++i) {
        std::string_view name, value;
        if (SectionOf(Lines[i], &name)) {
            if (inSection) return -1; // only the first section of that name counts
            inSection = SameName(name, key.Section);
            if (inSection) *sectionEnd = i + 1;
        } else if (inSection && KeyOf(Lines[i], &name, &value)) {
            if (SameName(name, key.Name)) return i;
            *sectionEnd = i + 1;
        }
    }
    return -1;
}

std::string IniFile::ReadString(IniKey key, std::string_view def, size_t maxChars) const {
    int end = 0;
    int at = FindKey(key, &end);
    std::string_view value = def;
    std::string_view name;
    if (at >= 0) {
        KeyOf(Lines[at], &name, &value);
        value = Unquote(value);
    }
    // The cut comes after the quotes are removed, and applies to def as well.
    return std::string(value.substr(0, maxChars));
}

int32_t IniFile::ReadInt(IniKey key, int32_t def) const {
    int end = 0;
    int at = FindKey(key, &end);
    if (at < 0) return def;
    std::string_view name, value;
    KeyOf(Lines[at], &name, &value);
    return LeadingNumber(Unquote(value));
}

bool IniFile::WriteString(IniKey key, std::string_view value) {
    std::string line(key.Name);
    line.append("=").append(value);
    int end = 0;
    int at = FindKey(key, &end);
    // The index is tested first because FindKey sets end even when it finds the key. An end of -1
    // means the section is absent, so header and key are both appended.
    if (at >= 0) {
        Lines[at] = line;
    } else if (end >= 0) {
        Lines.insert(Lines.begin() + end, line);
    } else {
        std::string header("[");
        header.append(key.Section).append("]");
        Lines.push_back(header);
        Lines.push_back(line);
    }
    // While held, true says only that the list was changed; whether the file was written is
    // Flush's answer.
    return Held || Save();
}

bool IniFile::Flush() {
    Held = false;
    return Save();
}

bool IniFile::WriteInt(IniKey key, int32_t value) {
    return WriteString(key, std::to_string(value));
}

// Written beside the target and renamed over it, so a failed write never leaves half a file;
// a link is followed, and nothing but a regular file is replaced.
bool IniFile::Save() {
    std::string text;
    for (const std::string& l : Lines)
        text.append(l).append("\n");
    std::string why;
    if (WriteFileAtomically(FilePath, text, &why, false)) {
        Why.clear(); // each write writes every line: this one has them all
        return true;
    }
    // Lines keep the change after a failure, so the next save that succeeds includes it.
    Why = "The settings could not be saved to " + FilePath.string() + ": " + why;
    return false;
}
