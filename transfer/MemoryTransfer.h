// The receiver's memory to and from frequency entries: its search ranges and scan banks
// (AR8000::BankCount of each, named by AR8000::BankLetter) read into entry trees and written
// back from them. Every operation refuses a character that is not an ASCII letter before
// anything is sent. Each one ends early, channel by channel, once the receiver's stop is
// requested (AR8000::WatchStop): what it read or wrote so far is its result.
#pragma once

#include "AR8000.h"
#include "FreqEntry.h"

#include <memory>

// One range, named "Bank #%c (%s)"; a blank entry when it did not come through.
FreqEntry DownloadSearchRange(AR8000& receiver, char letter);
FreqEntry DownloadSearchRange(AR8000& receiver, int index);
// The ranges "A".."J" added to group (through its own New and Add); returns group. The
// form without a group makes "AR8000 Search Ranges".
FreqEntry& DownloadSearchRanges(AR8000& receiver, FreqEntry& group);
std::unique_ptr<FreqEntry> DownloadSearchRanges(AR8000& receiver);
// The bank's channels added to group; returns group. refused, when given, tells whether the
// receiver answered the listing with a refusal ("?"; a bank it does not have), which an empty
// bank is not. The form without a group makes "AR8000 Scan Bank #%c", or returns null for a
// refused letter.
FreqEntry& DownloadScanBank(AR8000& receiver, char letter, FreqEntry& group,
                            bool* refused = nullptr);
std::unique_ptr<FreqEntry> DownloadScanBank(AR8000& receiver, char letter, bool* refused = nullptr);
// True when the receiver acknowledged the write (a complete line that is not "?").
bool UploadSearchRange(AR8000& receiver, char letter, const FreqEntry& range);
// True when the receiver acknowledged the clear; the operating mode is restored after.
bool ClearScanBank(AR8000& receiver, char letter);
bool ClearScanBank(AR8000& receiver, int index);
// Clears the bank and writes the first 50 single frequencies under source as channels
// 00..49; returns the number of channels sent. refused, when given, gets how many of them the
// receiver did not acknowledge (refused, or left unanswered).
int UploadScanBank(AR8000& receiver, char letter, const FreqEntry& source, int* refused = nullptr);
