// A small INI file reader and writer with the rules of the classic profile functions:
// sections and keys are matched without regard to case, an absent key gives the caller's
// default, an integer is the leading decimal number of the value, and a write creates the
// file, the section or the key as needed while keeping every other line as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// One key of the settings file: its section and its name.
struct IniKey {
    std::string_view Section;
    std::string_view Name;
};

class IniFile {
public:
    // Reads the file once; a missing or unreadable file reads as empty (Problem says why
    // when there is something else than a regular file, or one too large).
    explicit IniFile(std::filesystem::path path);

    // The key's value with surrounding blanks removed, at most maxChars characters; def when
    // the key is absent.
    std::string ReadString(IniKey key, std::string_view def, size_t maxChars = 255) const;
    // The leading decimal number of the value (0 when it has no digits); def when absent.
    int32_t ReadInt(IniKey key, int32_t def) const;
    // A 0/1 key: on when its number is not 0.
    bool ReadBool(IniKey key, bool def) const { return ReadInt(key, def ? 1 : 0) != 0; }

    // Each write goes to the file at once (unless held); false when the file could not be
    // written.
    bool WriteString(IniKey key, std::string_view value);
    bool WriteInt(IniKey key, int32_t value);
    bool WriteBool(IniKey key, bool on) { return WriteInt(key, on ? 1 : 0); }

    // Many keys at once: the writes wait until Flush, which writes the file once.
    void HoldWrites() { Held = true; }
    bool Flush();

    const std::filesystem::path& Path() const { return FilePath; }
    // Why the file could not be read, or the last write failed; empty when all went well.
    const std::string& Problem() const { return Why; }

private:
    // Index of the key's line, or -1; sectionEnd receives the index after the section's
    // last key line (or -1 when the section is absent).
    int FindKey(IniKey key, int* sectionEnd) const;
    bool Save();

    std::filesystem::path FilePath;
    std::vector<std::string> Lines;
    std::string Why;
    bool Held = false;
};

// The leading decimal number of a text (optional blanks and sign first), saturated to 32
// bits; 0 when the text starts with no digit.
int32_t LeadingNumber(std::string_view text);
