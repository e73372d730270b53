// The receiver's memory: the command lines of each transfer, how listings end, the rules of a
// bank upload, and round trips through the simulated receiver.
#include "FakeLink.h"
#include "FreqEntry.h"
#include "MemoryTransfer.h"
#include "SimLink.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

constexpr int32_t MHz = 1000000;
constexpr int32_t kHz = 1000;
const std::string StatusDD = "DD RF0145500000 ST012500 AU0 MD1 AT0";

// A single frequency or a range under parent, stored as given.
FreqEntry* Add(FreqEntry& parent, const std::string& name, int32_t low, int32_t high,
               int32_t step = 12500, int32_t flags = 0) {
    std::unique_ptr<FreqEntry> e = parent.New();
    e->Store(name, low, high, step, flags);
    FreqEntry* raw = e.get();
    return parent.Adopt(std::move(e)) ? raw : nullptr;
}

// Each child as "name low..high step flags".
Lines Children(const FreqEntry& group) {
    Lines out;
    for (const FreqEntry* c = group.GetFirstChild(); c; c = c->GetNext())
        out.push_back(c->GetName() + " " + std::to_string(c->GetMinFreq()) + ".." +
                      std::to_string(c->GetMaxFreq()) + " " + std::to_string(c->GetStep()) + " " +
                      std::to_string(c->GetFlags()));
    return out;
}

// The commands that change the receiver's memory, without the state reads around them.
Lines MemoryCommands(SimAR8000& r) {
    Lines out;
    for (const std::string& c : r.Model().Commands())
        if (c != "RX" && c != "MC") out.push_back(c);
    return out;
}

struct FormatCase {
    const char* what;
    std::function<void(SimAR8000&)> run;
    Lines sent; // every command, state reads included
};

TEST(AR8000Memory, CommandLinesMatchTheirFormats) {
    auto range = [](const char* name, int32_t low, int32_t high, int32_t step, int32_t flags) {
        auto e = std::make_unique<FreqEntry>();
        e->Store(name, low, high, step, flags);
        return e;
    };
    const FormatCase cases[] = {
        {"range write, frequencies on the 50 Hz grid",
         [&](SimAR8000& r) {
             UploadSearchRange(r, 'A', *range("Airband", 118012345, 136987650, 25000, 0x202));
         },
         {"SEA SL0118012300 SU0136987650 AU1 ST025000 MD2 AT0 TTAirband"}},
        {"long name cut to its tag",
         [&](SimAR8000& r) {
             UploadSearchRange(r, 'c', *range("Airport Tower", 118 * MHz, 119 * MHz, 8330, 0x101));
         },
         {"SEc SL0118000000 SU0119000000 AU0 ST008300 MD1 AT1 TTAirport"}},
        {"empty name",
         [&](SimAR8000& r) { UploadSearchRange(r, 'J', *range("", 144 * MHz, 146 * MHz, 50, 5)); },
         {"SEJ SL0144000000 SU0146000000 AU0 ST000050 MD5 AT0 TT"}},
        {"tag of printable ASCII only, a UTF-8 character replaced once",
         [&](SimAR8000& r) {
             UploadSearchRange(r, 'B', *range("Caf\xc3\xa9\tTower", 144 * MHz, 146 * MHz, 50, 0));
         },
         {"SEB SL0144000000 SU0146000000 AU0 ST000050 MD0 AT0 TTCaf__To"}},
        {"range read", [](SimAR8000& r) { DownloadSearchRange(r, 'C'); }, {"SRC"}},
        {"range read by box position", [](SimAR8000& r) { DownloadSearchRange(r, 12); }, {"SRc"}},
        {"all ranges: upper case only",
         [](SimAR8000& r) { DownloadSearchRanges(r); },
         {"SRA", "SRB", "SRC", "SRD", "SRE", "SRF", "SRG", "SRH", "SRI", "SRJ"}},
        {"bank listing", [](SimAR8000& r) { DownloadScanBank(r, 'b'); }, {"MAb"}},
        {"clear, back to mode DD",
         [](SimAR8000& r) { ClearScanBank(r, 'B'); },
         {"RX", "MC", "MRB00", "MQ%%", "DD", "RX", "MC"}},
        {"clear by box position, back to the VFO mode",
         [](SimAR8000& r) {
             r.Model().State().Mode = ModeVF;
             ClearScanBank(r, 13);
         },
         {"RX", "MC", "MRd00", "MQ%%", "VF", "RX", "MC"}},
        {"bank write after its clear",
         [](SimAR8000& r) {
             FreqEntry source;
             Add(source, "Calling", 145500000, 145500000, 12500, 1);
             Add(source, "R0", 145600000, 145600000, 12500, 1);
             Add(source, "Marine", 156800000, 156800000, 25000, 0x200 | 1);
             Add(source, "Repeat1 long", 145512340, 145512340, 12525, 0x101);
             UploadScanBank(r, 'b', source);
         },
         {"RX", "MC", "MRb00", "MQ%%", "DD", "RX", "MC",
          "MXb00 MP0 RF0145500000 ST012500 AU0 MD1 AT0 TMCalling",
          "MXb01 MP0 RF0145600000 ST012500 AU0 MD1 AT0 TMR0",
          "MXb02 MP0 RF0156800000 ST025000 AU1 MD1 AT0 TMMarine",
          "MXb03 MP0 RF0145512300 ST012500 AU0 MD1 AT1 TMRepeat1"}},
        {"protect bit as MP",
         [](SimAR8000& r) {
             FreqEntry source;
             Add(source, "P", 145500000, 145500000, 12500, 0x1000 | 2);
             UploadScanBank(r, 'A', source);
         },
         {"RX", "MC", "MRA00", "MQ%%", "DD", "RX", "MC",
          "MXA00 MP1 RF0145500000 ST012500 AU0 MD2 AT0 TMP"}},
    };
    for (const auto& c : cases) {
        SimAR8000 r;
        c.run(r);
        EXPECT_EQ(r.Model().Commands(), c.sent) << c.what;
        EXPECT_FALSE(r.IsBusy()) << c.what;
    }
}

TEST(AR8000Memory, RefusedLettersSendNothing) {
    for (char letter : {'1', '#', ' ', '\0', '[', '`', '{', '\xc3'}) {
        SimAR8000 r;
        FreqEntry range;
        range.Store("x", 144 * MHz, 146 * MHz, 12500, 0);
        FreqEntry group;
        EXPECT_EQ(DownloadSearchRange(r, letter).GetName(), "");
        EXPECT_EQ(&DownloadScanBank(r, letter, group), &group);
        EXPECT_EQ(group.GetFirstChild(), nullptr);
        EXPECT_EQ(DownloadScanBank(r, letter), nullptr);
        EXPECT_FALSE(UploadSearchRange(r, letter, range));
        EXPECT_FALSE(ClearScanBank(r, letter));
        EXPECT_EQ(UploadScanBank(r, letter, range), 0);
        EXPECT_TRUE(r.Model().Commands().empty()) << int(letter);
    }
    SimAR8000 r;
    EXPECT_FALSE(ClearScanBank(r, -1));
    EXPECT_TRUE(r.Model().Commands().empty());
}

struct ListingCase {
    const char* what;
    std::string listing; // what the receiver sends after "MAA"
    Lines channels;
    bool silenceRecorded;
};

TEST(AR8000Memory, AListingEndsAtItsFirstLineThatIsNoChannel) {
    const std::string a0 = "MXA00 MP0 RF0145500000 ST012500 AU0 MD1 AT0 TMCalling\r\n";
    const std::string a1 = "MXA01 MP0 RF0145600000 ST025000 AU1 MD2 AT1 TM\r\n";
    const std::string a2 = "MXA07 MP1 RF0156800000 ST012500 AU0 MD1 AT0\r\n";
    const Lines three = {"Calling 145500000..145500000 12500 1",
                         "Chn #02 145600000..145600000 25000 770",
                         "Chn #03 156800000..156800000 12500 1"};
    const ListingCase cases[] = {
        {"empty bank", "\r\n", {}, false},
        {"--- alone", "---\r\n", {}, false},
        {"--- as characters 5 to 7", "MXA ---\r\n" + a0, {}, false},
        {"three lines, then silence", a0 + a1 + a2, three, true},
        {"three lines, then the end", a0 + a1 + a2 + "\r\n" + a0, three, false},
        {"another bank's line",
         a0 + "MXa02 MP0 RF0145700000 ST012500 AU0 MD1 AT0\r\n",
         {three[0]},
         false},
        {"a line cut off by silence", a0 + "MXA01 MP0 RF01456", {three[0]}, true},
        {"a line without a frequency",
         "MXA00 MP0 ST012500 AU0 MD1 AT0 TMNoFreq\r\n",
         {"NoFreq 999950000..999950000 12500 1"},
         true},
        {"nothing at all", "", {}, true},
    };
    for (const auto& c : cases) {
        FakeLink r;
        r.Replies = {c.listing};
        FreqEntry group;
        EXPECT_EQ(&DownloadScanBank(r, 'A', group), &group) << c.what;
        EXPECT_EQ(Children(group), c.channels) << c.what;
        EXPECT_EQ(r.Commands, Lines{"MAA"}) << c.what;
        EXPECT_EQ(r.GetError() == ErrReceive, c.silenceRecorded) << c.what;
        EXPECT_FALSE(r.IsBusy()) << c.what;
    }
}

TEST(AR8000Memory, ABankWithoutAGroupGetsOneOfItsOwn) {
    FakeLink r;
    r.Replies = {"MXb00 MP0 RF0145500000 ST012500 AU0 MD1 AT0 TMCalling\r\n"
                 "MXb01 MP0 RF1960000000 ST012500 AU0 MD1 AT0 TMTooHigh\r\n\r\n"};
    std::unique_ptr<FreqEntry> bank = DownloadScanBank(r, 'b');
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->GetName(), "AR8000 Scan Bank #b");
    EXPECT_EQ(bank->GetMinFreq(), 100000);
    EXPECT_EQ(bank->GetMaxFreq(), 1950000000);
    EXPECT_EQ(bank->GetStep(), 100000);
    // A channel above the receiver's own limit lies outside the group and is dropped.
    EXPECT_EQ(Children(*bank), Lines{"Calling 145500000..145500000 12500 1"});
}

struct RangeCase {
    const char* what;
    std::string answer; // to "SRA"
    std::string expected;
};

TEST(AR8000Memory, OneRangeIsReadOrComesBackBlank) {
    const std::string blank = " 100000..2000000000 49975 0";
    const RangeCase cases[] = {
        {"tagged", "SRA SL0118000000 SU0137000000 ST025000 AU1 MD2 AT0 TTAirband\r\n",
         "Bank #A (Airband) 118000000..137000000 25000 514"},
        {"empty tag", "SRA SL0118000000 SU0137000000 ST025000 AU0 MD2 AT1 TT\r\n",
         "Bank #A (?) 118000000..137000000 25000 258"},
        {"another range's answer", "SRB SL0118000000 SU0137000000 ST025000\r\n", blank},
        {"refused", "?\r\n", blank},
        {"upper edge below the lower", "SRA SL0137000000 SU0118000000 ST025000 TTBad\r\n", blank},
        {"cut off by silence", "SRA SL0118000000 SU01", blank},
        {"a tag cut inside a character",
         "SRA SL0118000000 SU0137000000 ST025000 AU0 MD2 AT0 TTabcdef\xc3\xa9\r\n",
         "Bank #A (abcdef) 118000000..137000000 25000 2"},
        {"silence", "", blank},
    };
    for (const auto& c : cases) {
        FakeLink r;
        r.Replies = {c.answer};
        FreqEntry range = DownloadSearchRange(r, 'A');
        EXPECT_EQ(range.GetName() + " " + std::to_string(range.GetMinFreq()) + ".." +
                      std::to_string(range.GetMaxFreq()) + " " + std::to_string(range.GetStep()) +
                      " " + std::to_string(range.GetFlags()),
                  c.expected)
            << c.what;
        EXPECT_EQ(r.Commands, Lines{"SRA"}) << c.what;
        EXPECT_FALSE(r.IsBusy()) << c.what;
    }
}

TEST(AR8000Memory, AllRangesKeepTheOnesThatCameThrough) {
    FakeLink r;
    r.Replies = {"SRA SL0118000000 SU0137000000 ST025000 AU0 MD2 AT0 TTAirband\r\n",
                 "?\r\n",
                 "SRC SL0144000000 SU0146000000 ST012500 AU0 MD1 AT0 TT\r\n",
                 "SRD SL0430000000 SU0440000000 ST012500 AU0 MD1 AT1\r\n",
                 "SRE SL0150000000 SU0140000000 ST012500 TTBackwrd\r\n",
                 "SRF SL1900000000 SU1990000000 ST012500 TTTooHigh\r\n",
                 "SRh SL0144000000 SU0146000000 ST012500\r\n",
                 "",
                 "\r\n",
                 "SRJ SL0088000000 SU0108000000 ST100000 AU0 MD0 AT0 TTFM\r\n"};
    std::unique_ptr<FreqEntry> group = DownloadSearchRanges(r);
    EXPECT_EQ(group->GetName(), "AR8000 Search Ranges");
    EXPECT_EQ(group->GetStep(), 100000);
    EXPECT_EQ(Children(*group),
              (Lines{"Airband 118000000..137000000 25000 2", "Bank #C 144000000..146000000 12500 1",
                     "Bank #D 430000000..440000000 12500 257", "FM 88000000..108000000 100000 0"}));
    EXPECT_EQ(r.Commands.size(), 10u);
    EXPECT_FALSE(r.IsBusy());

    // A group of the caller's takes what fits it; the backward range is still dropped.
    FakeLink wide;
    wide.Replies = {"",
                    "",
                    "",
                    "",
                    "SRE SL0150000000 SU0140000000 ST012500 TTBackwrd\r\n",
                    "SRF SL1900000000 SU1990000000 ST012500 TTTooHigh\r\n"};
    FreqEntry blank;
    EXPECT_EQ(Children(DownloadSearchRanges(wide, blank)),
              Lines{"TooHigh 1900000000..1990000000 12500 0"});
}

struct AckCase {
    const char* what;
    std::string reply;
    bool acknowledged;
};

const AckCase AckCases[] = {
    {"bare line end", "\r\n", true},
    {"a line", "OK\r\n", true},
    {"refused", "?\r\n", false},
    {"silence", "", false},
    {"a line cut off by silence", "O", false},
};

TEST(AR8000Memory, AWriteSucceedsWhenTheReceiverAcknowledgesIt) {
    FreqEntry range;
    range.Store("Air", 118 * MHz, 137 * MHz, 25000, 2);
    for (const auto& c : AckCases) {
        FakeLink r;
        r.Replies = {c.reply};
        EXPECT_EQ(UploadSearchRange(r, 'A', range), c.acknowledged) << c.what;
        EXPECT_FALSE(r.IsBusy()) << c.what;
    }
    FakeLink r;
    r.AcceptBytes = 0;
    EXPECT_FALSE(UploadSearchRange(r, 'A', range)) << "nothing could be written";
    EXPECT_FALSE(r.IsBusy());
}

TEST(AR8000Memory, AClearSucceedsWhenTheReceiverAcknowledgesIt) {
    for (const auto& c : AckCases) {
        FakeLink r;
        r.Replies = {StatusDD + "\r\n", "MC0\r\n", "MXB00 MP0 RF0145500000 ST01\r\n",
                     c.reply,           "\r\n",    StatusDD + "\r\n",
                     "MC0\r\n"};
        EXPECT_EQ(ClearScanBank(r, 'B'), c.acknowledged) << c.what;
        EXPECT_EQ(r.Commands, (Lines{"RX", "MC", "MRB00", "MQ%%", "DD", "RX", "MC"})) << c.what;
        EXPECT_FALSE(r.IsBusy()) << c.what;
    }
}

TEST(AR8000Memory, AClearStopsWhenTheBankIsNotSelected) {
    const struct {
        const char* what;
        std::string reply;
    } cases[] = {
        {"another bank (letters are case-sensitive)", "MXb00 MP0\r\n"},
        {"refused", "?\r\n"},
        {"too short", "MX\r\n"},
        {"silence", ""},
    };
    for (const auto& c : cases) {
        FakeLink r;
        r.Replies = {StatusDD + "\r\n", "MC0\r\n", c.reply};
        EXPECT_FALSE(ClearScanBank(r, 'B')) << c.what;
        EXPECT_EQ(r.Commands, (Lines{"RX", "MC", "MRB00"})) << c.what;
        EXPECT_FALSE(r.IsBusy()) << c.what;
    }
}

TEST(AR8000Memory, ABankTakesAtMostFiftyChannels) {
    SimAR8000 r;
    FreqEntry source;
    for (int i = 0; i < 60; ++i)
        Add(source, "Ch" + std::to_string(i), 430 * MHz + i * 25 * kHz, 430 * MHz + i * 25 * kHz);
    EXPECT_EQ(UploadScanBank(r, 'c', source), AR8000::ChannelsPerBank);
    const Lines sent = MemoryCommands(r);
    ASSERT_EQ(sent.size(), 3u + 50u);
    EXPECT_EQ(Lines(sent.begin(), sent.begin() + 3), (Lines{"MRc00", "MQ%%", "DD"}));
    EXPECT_EQ(sent.back(), "MXc49 MP0 RF0431225000 ST012500 AU0 MD0 AT0 TMCh49");
    EXPECT_EQ(r.Model().Memory().BankListing(12).size(), 50u);
}

TEST(AR8000Memory, ASourceWithoutSingleFrequenciesOnlyClearsTheBank) {
    SimAR8000 r;
    ASSERT_FALSE(r.Model().Memory().BankListing(0).empty());
    FreqEntry source;
    Add(source, "Band", 144 * MHz, 146 * MHz);
    EXPECT_EQ(UploadScanBank(r, 'A', source), 0);
    EXPECT_EQ(MemoryCommands(r), (Lines{"MRA00", "MQ%%", "DD"}));
    EXPECT_TRUE(r.Model().Memory().BankListing(0).empty());
    EXPECT_EQ(r.Model().State().Mode, ModeDD) << "the mode before the clear is back";
}

TEST(AR8000Memory, ADuplicateFrequencyGoesOnceWithTheLaterValues) {
    SimAR8000 r;
    FreqEntry source;
    Add(source, "First", 145500000, 145500000, 12500, 1);
    Add(source, "Other", 145600000, 145600000, 12500, 1);
    FreqEntry* band = Add(source, "Band", 144 * MHz, 146 * MHz);
    Add(*band, "Later", 145500000, 145500000, 25000, 0x100 | 2);
    EXPECT_EQ(UploadScanBank(r, 'A', source), 2);
    const Lines sent = MemoryCommands(r);
    EXPECT_EQ(Lines(sent.begin() + 3, sent.end()),
              (Lines{"MXA00 MP0 RF0145500000 ST025000 AU0 MD2 AT1 TMLater",
                     "MXA01 MP0 RF0145600000 ST012500 AU0 MD1 AT0 TMOther"}));
}

TEST(AR8000Memory, AnUploadedBankDownloadsAsTheSameChannels) {
    SimAR8000 r;
    FreqEntry source;
    Add(source, "Calling", 145500000, 145500000, 12500, 1);
    Add(source, "Guard", 121500000, 121500000, 25000, FlagAuto | 2);
    Add(source, "Marine", 156800000, 156800000, 25000, FlagAttn | 1);
    Add(source, "SSB", 14200000, 14200000, 100, 3);
    EXPECT_EQ(UploadScanBank(r, 'e', source), 4);
    std::unique_ptr<FreqEntry> bank = DownloadScanBank(r, 'e');
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(Children(*bank), Children(source));

    FreqEntry range;
    range.Store("2m Band", 144 * MHz, 146 * MHz, 12500, FlagAuto | 1);
    EXPECT_TRUE(UploadSearchRange(r, 'g', range));
    FreqEntry back = DownloadSearchRange(r, 'g');
    EXPECT_EQ(back.GetName(), "Bank #g (2m Band)");
    EXPECT_EQ(back.GetMinFreq(), 144 * MHz);
    EXPECT_EQ(back.GetMaxFreq(), 146 * MHz);
    EXPECT_EQ(back.GetStep(), 12500);
    EXPECT_EQ(back.GetFlags(), FlagAuto | 1);
}

TEST(AR8000Memory, TheSimulatorRefusesAWriteOutsideItsLimits) {
    SimAR8000 r;
    FreqEntry range;
    range.Store("Top", 1900 * MHz, 2000 * MHz, 12500, 0); // above the receiver's 1950 MHz
    EXPECT_FALSE(UploadSearchRange(r, 'A', range));

    FreqEntry source;
    Add(source, "Low", 145500000, 145500000);
    Add(source, "TooHigh", 1960 * MHz, 1960 * MHz);
    Add(source, "High", 430 * MHz, 430 * MHz);
    int refused = -1;
    EXPECT_EQ(UploadScanBank(r, 'b', source, &refused), 3) << "every channel is sent";
    EXPECT_EQ(refused, 1);
    std::unique_ptr<FreqEntry> bank = DownloadScanBank(r, 'b');
    EXPECT_EQ(Children(*bank),
              (Lines{"Low 145500000..145500000 12500 0", "High 430000000..430000000 12500 0"}))
        << "only the refused channel is missing";
}

TEST(AR8000Memory, EachChannelWriteNeedsItsAcknowledgement) {
    FreqEntry source;
    Add(source, "One", 145500000, 145500000);
    Add(source, "Two", 145600000, 145600000);
    for (const auto& c : AckCases) {
        FakeLink r;
        // The clear: status, mute, select, clear, mode; then two channel writes.
        r.Replies = {StatusDD + "\r\n", "MC0\r\n", "MXB00 MP0\r\n", "\r\n", "\r\n",
                     StatusDD + "\r\n", "MC0\r\n", "\r\n",          c.reply};
        int refused = -1;
        EXPECT_EQ(UploadScanBank(r, 'B', source, &refused), 2) << c.what;
        EXPECT_EQ(refused, c.acknowledged ? 0 : 1) << c.what;
        EXPECT_FALSE(r.IsBusy()) << c.what;
    }
}

TEST(AR8000Memory, AListingTheReceiverRefusesIsToldFromAnEmptyBank) {
    const struct {
        const char* what;
        std::string listing;
        bool refused;
    } cases[] = {
        {"empty bank", "\r\n", false},
        {"one channel", "MXA00 MP0 RF0145500000 ST012500 AU0 MD1 AT0 TMCalling\r\n\r\n", false},
        {"refused", "?\r\n", true},
    };
    for (const auto& c : cases) {
        FakeLink r;
        r.Replies = {c.listing};
        FreqEntry group;
        bool refused = !c.refused;
        DownloadScanBank(r, 'A', group, &refused);
        EXPECT_EQ(refused, c.refused) << c.what;
    }
}

} // namespace
