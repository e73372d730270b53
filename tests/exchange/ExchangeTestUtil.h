// Entry trees as lines of text, so that a test compares what an import made at a glance.
#pragma once

#include "FreqEntry.h"
#include "FreqFile.h"
#include "FreqText.h"
#include "Scanner.h"

#include <string>
#include <vector>

// "Folder/Name 118.1MHz AM 25kHz" per single frequency below root in tree order, the path of
// folders between root and the channel in front of its name.
inline void ChannelLines(const FreqEntry& entry, const std::string& path,
                         std::vector<std::string>& out) {
    for (const FreqEntry* e = entry.GetFirstChild(); e; e = e->GetNext()) {
        if (e->IsSingle()) {
            const int m = e->GetFlags() & ModulationMask;
            out.push_back(path + e->GetName() + " " + FreqToText(e->GetMinFreq()) + " " +
                          std::string(m < 6 ? ModeNames[m] : "?") + " " + FreqToText(e->GetStep()));
        } else {
            ChannelLines(*e, path + e->GetName() + "/", out);
        }
    }
}

inline std::vector<std::string> ChannelLines(const FreqEntry& root) {
    std::vector<std::string> out;
    ChannelLines(root, "", out);
    return out;
}
