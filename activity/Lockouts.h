// The locked-out frequencies and ranges: what the search steps over and the scan skips (a
// birdie, a data carrier). Kept in a frequency file of their own, one entry each, so that it
// can be edited by hand like the database; saved whole on every change.
#pragma once

#include "RegularFile.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

constexpr const char* LockoutFileName = "Lockouts.frq";

struct LockedRange {
    int32_t LowHz = 0;
    int32_t HighHz = 0; // == LowHz for a single frequency
    std::string Name;
    bool operator==(const LockedRange&) const = default;
};

class FreqEntry;

class Lockouts {
public:
    Lockouts();
    explicit Lockouts(std::filesystem::path file);
    ~Lockouts();
    Lockouts(Lockouts&&) noexcept;
    Lockouts& operator=(Lockouts&&) noexcept;

    // Reads the file: every entry without entries below it is one lockout (a folder is only
    // a way of grouping them by hand). A missing file is an empty list; so is one that cannot
    // be read (not a regular file, too large), with Problem() saying why.
    void Load();
    // Replaces the file atomically; false with Problem() saying why, the old file kept.
    bool Save();
    // The file on disk is not the one last read or saved: another program changed it.
    bool ChangedOnDisk() const;
    // From now on Save writes nothing and fails with why (another Tunerix owns the folder).
    void SetReadOnly(std::string why) { ReadOnly = std::move(why); }

    bool Contains(int32_t freqHz) const;
    // True when some lockout covers part of lowHz..highHz.
    bool Overlaps(int32_t lowHz, int32_t highHz) const;
    // Adds the lockout unless the same one is there; false when nothing changed. The edges
    // are put in order and kept inside the receiver's range.
    bool Add(LockedRange range);
    // Removes the lockouts that cover freqHz; false when there were none.
    bool RemoveAt(int32_t freqHz);
    bool Remove(size_t index);
    // Sorted by their lower edge.
    const std::vector<LockedRange>& Ranges() const { return List; }
    const std::filesystem::path& Path() const { return File; }
    const std::string& Problem() const { return Why; }

private:
    // Edges in order and in the receiver's range, a name that the file can hold (one made
    // from the edges when there is none): as every lockout is kept, read or added.
    static LockedRange Normal(LockedRange range);
    void Sort();

    std::filesystem::path File;
    std::vector<LockedRange> List;
    std::string Why;
    std::string ReadOnly;
    FileStamp Stamp;                 // of the file as last read or saved
    std::unique_ptr<FreqEntry> Line; // each lockout in turn, as the file's line writer takes it
};

// The name a lockout made from the display or the list gets: "Lock out 145.5125 MHz",
// "Lock out 145.5 - 145.6 MHz"; also the caption of the menu item that makes it.
std::string LockoutCaption(int32_t lowHz, int32_t highHz);
