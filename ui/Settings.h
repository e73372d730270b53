// The keys of the settings file "Tunerix.ini" and their fixed defaults, used by both the
// reader (start-up) and the writer (exit). Keys whose default is the receiver's own state
// at start-up have no constant here.
#pragma once

#include "IniFile.h"

#include <cstdint>

inline constexpr const char* IniFileName = "Tunerix.ini";
inline constexpr const char* FrqFileName = "Tunerix.frq";

namespace Key {
inline constexpr IniKey Speed{"General", "Speed"};
inline constexpr IniKey LineFeed{"General", "LineFeed"};
inline constexpr IniKey Port{"General", "Port"};
inline constexpr IniKey Hints{"General", "Hints"};
inline constexpr IniKey Scans{"General", "Scans"};
inline constexpr IniKey SettleMs{"General", "SettleMs"};
// The frequency file last loaded or saved, read at the next start.
inline constexpr IniKey FrqFile{"General", "FrqFile"};
inline constexpr IniKey SearchStep{"Search", "Step"};
inline constexpr IniKey SearchMaxFreq{"Search", "MaxFreq"};
inline constexpr IniKey SearchMinFreq{"Search", "MinFreq"};
inline constexpr IniKey SearchFreq{"Search", "Freq"};
inline constexpr IniKey SearchAttn{"Search", "Attn"};
inline constexpr IniKey SearchAuto{"Search", "Auto"};
inline constexpr IniKey SearchMute{"Search", "Mute"};
inline constexpr IniKey SearchSquelch{"Search", "Squelch"};
inline constexpr IniKey SearchModulation{"Search", "Modulation"};
inline constexpr IniKey SearchDecay{"Search", "Decay"};
inline constexpr IniKey SearchHunt{"Search", "Hunt"};
inline constexpr IniKey SearchDirection{"Search", "Direction"};
inline constexpr IniKey SearchEnabled{"Search", "Enabled"};
inline constexpr IniKey SearchPeakHold{"Search", "PeakHold"};
inline constexpr IniKey SearchWaterfall{"Search", "Waterfall"};
inline constexpr IniKey ScanMute{"Scan", "Mute"};
inline constexpr IniKey ScanHold{"Scan", "Hold"};
inline constexpr IniKey ScanHoldLevel{"Scan", "HoldLevel"};
inline constexpr IniKey ScanResume{"Scan", "ResumeDelay"};
inline constexpr IniKey SearchHold{"Search", "HoldOnHit"};
inline constexpr IniKey SearchResume{"Search", "ResumeDelay"};
inline constexpr IniKey ActivityThreshold{"Activity", "Threshold"};
inline constexpr IniKey ActivityHold{"Activity", "HoldTime"};
// The rigctld-compatible server that lets other programs tune the receiver.
inline constexpr IniKey RigctlEnabled{"Network", "Rigctl"};
inline constexpr IniKey RigctlPort{"Network", "RigctlPort"};
inline constexpr IniKey RigctlAddress{"Network", "RigctlAddress"};
// Seconds a network client may send no command before it is closed; 0: never.
inline constexpr IniKey RigctlIdleTimeout{"Network", "RigctlIdleTimeout"};
// The window as the user left it: its normal place and size on the desktop, whether it was
// maximised, and the height under the Search page's splitter (the waterfall; 0: closed).
inline constexpr IniKey WindowLeft{"Window", "Left"};
inline constexpr IniKey WindowTop{"Window", "Top"};
inline constexpr IniKey WindowWidth{"Window", "Width"};
inline constexpr IniKey WindowHeight{"Window", "Height"};
inline constexpr IniKey WindowMaximised{"Window", "Maximised"};
inline constexpr IniKey WindowSearchSplit{"Window", "SearchSplit"};
// The page shown last, shown again at the next start once the receiver answered.
inline constexpr IniKey WindowPage{"Window", "Page"};

// Every key of the file: a line per section.
// clang-format off
inline constexpr IniKey All[] = {
    Speed, LineFeed, Port, Hints, Scans, SettleMs, FrqFile,
    SearchStep, SearchMaxFreq, SearchMinFreq, SearchFreq, SearchAttn, SearchAuto, SearchMute,
    SearchSquelch, SearchModulation, SearchDecay, SearchHunt, SearchDirection, SearchEnabled,
    SearchPeakHold, SearchWaterfall,
    SearchHold, SearchResume,
    ScanMute, ScanHold, ScanHoldLevel, ScanResume,
    ActivityThreshold, ActivityHold,
    RigctlEnabled, RigctlPort, RigctlAddress, RigctlIdleTimeout,
    WindowLeft, WindowTop, WindowWidth, WindowHeight, WindowMaximised,
    WindowSearchSplit,
    WindowPage,
};
// clang-format on
} // namespace Key

namespace Default {
inline constexpr int32_t Speed = 9600;
inline constexpr bool LineFeed = true;
// None: a first start proposes the first /dev/serial/by-id port, or asks for one. "COM1"
// was the default once; /dev/ttyS0 is the kernel console on some machines.
inline constexpr const char* Port = "";
inline constexpr bool Hints = true; // a new user meets the controls with their hints
// ScanSearchSpeed's position: its top, as fast as the line allows (Limit::FastestScans).
inline constexpr int32_t Scans = 21;
// A real receiver's level reading follows a retune after a moment: long enough for it, short
// beside the 17 ms that a lean search step takes at 9600 baud.
inline constexpr int32_t SettleMs = 10;
inline constexpr int32_t Decay = 4; // SearchDecayRate's position in the form
inline constexpr int32_t Hunt = 1;  // HuntThreshold's position in the form
inline constexpr bool DirectionUp = true;
inline constexpr bool SearchEnabled = false;
inline constexpr bool PeakHold = false;
inline constexpr int32_t WaterfallHeight = 120; // pixels; 0 hides the waterfall
inline constexpr bool ScanMute = false;         // ScanMuteMenu unchecked in the form
// Holding on a signal is off until asked for: the scan and the search move on as they always did.
inline constexpr bool ScanHold = false;
inline constexpr bool SearchHold = false;
inline constexpr int32_t ResumeDelayS = 2;
// The activity log: signals from this level on, a scan row ends after this long below it.
inline constexpr int32_t ActivityThreshold = 50; // percent
inline constexpr int32_t ActivityHoldS = 2;
// Off until asked for; then rigctld's own port, and only this computer unless the user widens it.
inline constexpr bool RigctlEnabled = false;
inline constexpr int32_t RigctlPort = 4532;
inline constexpr const char* RigctlAddress = "127.0.0.1";
inline constexpr int32_t RigctlIdleTimeoutS = 60;
// Without saved geometry the window opens at this size (smaller on a smaller screen): every
// page shows whole on a 1280x800 screen, with room for the desktop's panels and the frame.
inline constexpr int32_t WindowWidth = 1100;
inline constexpr int32_t WindowHeight = 700;
} // namespace Default

namespace Limit {
inline constexpr size_t PortChars = 255; // /dev/serial/by-id paths run to 90 and more
inline constexpr int32_t MinScans = 1;   // ScanSearchSpeed's range: steps per second
inline constexpr int32_t MaxScans = 20;
// The bar's top position past MaxScans: steps back to back, as fast as the line allows.
inline constexpr int32_t FastestScans = 21;
inline constexpr int32_t MaxSettleMs = 1000;
inline constexpr int32_t MinDecay = 0; // SearchDecayRate's range
inline constexpr int32_t MaxDecay = 10;
inline constexpr int32_t MinHunt = 1;                // HuntThreshold's lowest position
inline constexpr int32_t SearchHalfWidthSteps = 500; // default range: +/- 500 steps
inline constexpr int32_t SearchCells = 1000;
inline constexpr int32_t SearchCellsAllocated = 1010;
inline constexpr int32_t MsPerSecond = 1000;
inline constexpr int32_t MaxResumeDelayS = 10;
inline constexpr int32_t MaxActivityHoldS = 60;
inline constexpr int32_t MaxActivityRows = 10000; // shown; the daily files keep every row
inline constexpr int32_t MinPort = 1;             // the server's port box
inline constexpr int32_t MaxPort = 65535;
inline constexpr size_t AddressChars = 64; // an IPv6 address is at most 45 characters
inline constexpr int32_t MaxRigctlIdleTimeoutS = 24 * 3600;
// A frequency file's path: Linux's PATH_MAX; the settings' usual 255 would cut deep paths.
inline constexpr size_t FrqFileChars = 4096;
} // namespace Limit

static_assert(Default::Scans == Limit::FastestScans);
