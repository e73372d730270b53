// Importing the CSV lists of CHIRP, gqrx and plain frequency lists: what becomes a channel,
// and what the report says of the rows that do not.
#include "CsvExchange.h"
#include "ExchangeTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

constexpr const char* ChirpHeader = "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,"
                                    "cToneFreq,DtcsCode,DtcsPolarity,Mode,TStep,Skip,Comment\r\n";

// A CHIRP row with the defaults CHIRP writes around name, frequency, mode and step.
std::string ChirpRow(int location, const std::string& name, const std::string& mhz,
                     const std::string& mode, const std::string& stepKhz) {
    return std::to_string(location) + "," + name + "," + mhz + ",,0.000000,,88.5,88.5,023,NN," +
           mode + "," + stepKhz + ",,\r\n";
}

struct ImportCase {
    const char* What;
    std::string Text;
    CsvFormat Format;
    Lines Channels;
    std::string Report;
};

void ExpectImport(const ImportCase& c, const FreqEntry* into) {
    const ImportResult r = ImportCsv(c.Text, "list", into);
    EXPECT_EQ(r.Format, c.Format) << c.What;
    EXPECT_EQ(r.Report, c.Report) << c.What;
    ASSERT_EQ(r.Folder != nullptr, !c.Channels.empty()) << c.What;
    if (!r.Folder) return;
    EXPECT_EQ(r.Folder->GetName(), "list") << c.What;
    EXPECT_EQ(ChannelLines(*r.Folder), c.Channels) << c.What;
    EXPECT_EQ(static_cast<std::size_t>(r.Channels), c.Channels.size()) << c.What;
}

TEST(CsvImport, ChirpRows) {
    const ImportCase cases[] = {
        {"quoting, modes and steps",
         ChirpHeader + ChirpRow(1, "\"Tower, main\"", "118.100000", "AM", "25.00") +
             ChirpRow(2, "\"Ch \"\"16\"\"\"", "156.800000", "FM", "12.50") +
             ChirpRow(3, "Radio 1", "98.800000", "WFM", "100.00") +
             ChirpRow(4, "Narrow", "446.006250", "NFM", "6.25") +
             ChirpRow(5, "Ham", "14.200000", "USB", "") +
             ChirpRow(6, "DX", "7.050000", "LSB", "0.5") +
             ChirpRow(7, "Beacon", "50.000000", "CW", "0.05"),
         CsvFormat::Chirp,
         {"Tower, main 118.1MHz AM 25kHz", "Ch \"16\" 156.8MHz NFM 12.5kHz",
          "Radio 1 98.8MHz WFM 100kHz", "Narrow 446.00625MHz NFM 6kHz", "Ham 14.2MHz USB 12.5kHz",
          "DX 7.05MHz LSB 500Hz", "Beacon 50MHz CW 50Hz"},
         "Imported 7 channels into «list»; 0 rows skipped\n"},
        {"comment lines, empty lines, a name over two lines, extra columns",
         "# exported by a radio program\r\n\r\n" + std::string(ChirpHeader) +
             "1,\"Two\nlines\",145.500000,,,,,,,,FM,12.50,,note,extra,more\r\n\r\n" +
             ChirpRow(2, "After", "145.525", "FM", "12.50"),
         CsvFormat::Chirp,
         {"Two\nlines 145.5MHz NFM 12.5kHz", "After 145.525MHz NFM 12.5kHz"},
         "Imported 2 channels into «list»; 0 rows skipped\n"},
        {"columns in another order, some missing",
         "Location,Frequency,Name\n1,145.5,Rpt\n2\n3,145.6\n",
         CsvFormat::Chirp,
         {"Rpt 145.5MHz NFM 12.5kHz", " 145.6MHz NFM 12.5kHz"},
         "Imported 2 channels into «list»; 1 rows skipped\nline 3: missing columns\n"},
        {"bad frequencies, unknown modes, out of range, duplicates",
         ChirpHeader + ChirpRow(1, "First", "118.100000", "AM", "25.00") +
             ChirpRow(2, "Bad", "abc", "FM", "5.00") + ChirpRow(3, "Empty", "", "FM", "5.00") +
             ChirpRow(4, "Comma", "\"145,5\"", "FM", "5.00") +
             ChirpRow(5, "Low", "0.050000", "AM", "") +
             ChirpRow(6, "High", "1950.000001", "FM", "") +
             ChirpRow(7, "Huge", "2400.000000", "FM", "") +
             ChirpRow(8, "Digital", "439.000000", "DV", "12.50") +
             ChirpRow(9, "Second", "118.1", "AM", "8.33"),
         CsvFormat::Chirp,
         {"Second 118.1MHz AM 9kHz", "Digital 439MHz NFM 12.5kHz"},
         "Imported 2 channels into «list»; 6 rows skipped\n"
         "line 3: unreadable frequency \"abc\"\n"
         "line 4: unreadable frequency \"\"\n"
         "line 5: unreadable frequency \"145,5\"\n"
         "line 6: 50kHz outside the receiver's range\n"
         "line 7: 1950.000001MHz outside the receiver's range\n"
         "line 8: 2400MHz outside the receiver's range\n"
         "line 9: unknown mode \"DV\" kept as NFM\n"
         "line 10: replaces line 2\n"},
    };
    for (const ImportCase& c : cases)
        ExpectImport(c, nullptr);
}

// gqrx's own layout: padded fields, the tag section, the empty line, the bookmark header.
constexpr const char* GqrxTags = "# Tag name          ;  color\n"
                                 "Air                 ; #ff0000\n"
                                 "Marine              ; #00ff00\n"
                                 "\n"
                                 "# Frequency ; Name                     ; Modulation          ; "
                                 " Bandwidth; Tags\n";

TEST(CsvImport, GqrxBookmarks) {
    const ImportCase cases[] = {
        {"tags as folders, every modulation name",
         std::string(GqrxTags) +
             "   118100000; Tower                    ; AM                  ;      10000; Air\n"
             "   156800000; Channel 16               ; Narrow FM           ;      10000; "
             "Marine,Air\n"
             "    99500000; Radio, one               ; WFM (stereo)        ;     160000; Untagged\n"
             "    87600000; Mono                     ; WFM (mono)          ;     160000; \n"
             "    68000000; East                     ; WFM (oirt)          ;     160000; Untagged\n"
             "   119000000; Sync                     ; AM-Sync             ;      10000; Air\n"
             "    14200000; Ham                      ; USB                 ;       2800; Untagged\n"
             "     7050000; DX                       ; LSB                 ;       2800; Untagged\n"
             "     7010000; Key low                  ; CW-L                ;        500; Untagged\n"
             "    10100000; Key up                   ; CW-U                ;        500; "
             "Untagged\n",
         CsvFormat::Gqrx,
         {"Air/Tower 118.1MHz AM 12.5kHz", "Air/Sync 119MHz AM 12.5kHz",
          "Marine/Channel 16 156.8MHz NFM 12.5kHz", "Radio, one 99.5MHz WFM 12.5kHz",
          "Mono 87.6MHz WFM 12.5kHz", "East 68MHz WFM 12.5kHz", "Ham 14.2MHz USB 12.5kHz",
          "DX 7.05MHz LSB 12.5kHz", "Key low 7.01MHz CW 12.5kHz", "Key up 10.1MHz CW 12.5kHz"},
         "Imported 10 channels into «list»; 0 rows skipped\n"},
        {"missing columns, bad frequency, unknown mode, a stray quote, duplicates across tags",
         std::string(GqrxTags) + "   118100000; Tower; AM; 10000; Air\n"
                                 "     7100000; QRM; CW-L; 500\n"
                                 "   145.5M; Text; Narrow FM; 10000; Untagged\n"
                                 "   100000000; \"Quote; Raw I/Q; 0; Untagged\n"
                                 "   118100000; Tower again; AM; 10000; Marine\n"
                                 "  3000000000; Far; AM; 10000; Air\n",
         CsvFormat::Gqrx,
         {"\"Quote 100MHz NFM 12.5kHz", "Marine/Tower again 118.1MHz AM 12.5kHz"},
         "Imported 2 channels into «list»; 3 rows skipped\n"
         "line 7: missing columns\n"
         "line 8: unreadable frequency \"145.5M\"\n"
         "line 9: unknown mode \"Raw I/Q\" kept as NFM\n"
         "line 10: replaces line 6\n"
         "line 11: 3000MHz outside the receiver's range\n"},
    };
    for (const ImportCase& c : cases)
        ExpectImport(c, nullptr);
}

TEST(CsvImport, PlainLists) {
    const ImportCase cases[] = {
        {"byte-order mark, CR LF, empty lines, units and bare numbers",
         "\xEF\xBB\xBF"
         "Frequency,Name,Mode,Step\r\n145.5,Repeater,NFM,12.5\r\n\r\n"
         "446.00625MHz,PMR 1,FM,6.25kHz\r\n7000,Too high,,\r\n1.8M,Top band,LSB,\r\n"
         "\"118,1\",Comma,AM,\r\n27125k,CB,AM,10000Hz\r\n",
         CsvFormat::Plain,
         {"Repeater 145.5MHz NFM 12.5kHz", "PMR 1 446.00625MHz NFM 6kHz",
          "Top band 1.8MHz LSB 12.5kHz", "CB 27.125MHz AM 10kHz"},
         "Imported 4 channels into «list»; 2 rows skipped\n"
         "line 5: 7000MHz outside the receiver's range\n"
         "line 7: unreadable frequency \"118,1\"\n"},
        {"frequency and name only, header in another case",
         "frequency,name\n98.8,Radio\n0.1,Bottom\n",
         CsvFormat::Plain,
         {"Radio 98.8MHz NFM 12.5kHz", "Bottom 100kHz NFM 12.5kHz"},
         "Imported 2 channels into «list»; 0 rows skipped\n"},
    };
    for (const ImportCase& c : cases)
        ExpectImport(c, nullptr);
}

TEST(CsvImport, NothingReadableGivesNoFolder) {
    const ImportCase cases[] = {
        {"empty text",
         "",
         CsvFormat::Unknown,
         {},
         "Not a CHIRP, gqrx bookmarks or Frequency,Name CSV file\n"},
        {"another header",
         "Freq;Label\n145.5;x\n",
         CsvFormat::Unknown,
         {},
         "Not a CHIRP, gqrx bookmarks or Frequency,Name CSV file\n"},
        {"binary",
         std::string("\0\x01\xff,\"", 5),
         CsvFormat::Unknown,
         {},
         "Not a CHIRP, gqrx bookmarks or Frequency,Name CSV file\n"},
        {"header alone",
         ChirpHeader,
         CsvFormat::Chirp,
         {},
         "Imported 0 channels into «list»; 0 rows skipped\n"},
        {"every row bad",
         "Frequency,Name\nx,A\n5000,B\n",
         CsvFormat::Plain,
         {},
         "Imported 0 channels into «list»; 2 rows skipped\nline 2: unreadable frequency \"x\"\n"
         "line 3: 5000MHz outside the receiver's range\n"},
    };
    for (const ImportCase& c : cases)
        ExpectImport(c, nullptr);
}

// Set or Adopt would clamp a channel outside the folder to its edge: such rows are refused.
TEST(CsvImport, RowsOutsideTheTargetFolderAreRefused) {
    FreqEntry air;
    air.Store("Air band", 118000000, 137000000, 25000, 2 /* AM */);
    const ImportCase c{
        "inside and outside the Air band",
        "Frequency,Name,Mode\n118.1,Tower,\n117.975,Below,AM\n121.5,Guard,DV\n"
        "156.8,Marine,FM\n137,Edge,NFM\n",
        CsvFormat::Plain,
        {"Tower 118.1MHz AM 25kHz", "Guard 121.5MHz AM 25kHz", "Edge 137MHz NFM 25kHz"},
        "Imported 3 channels into «list»; 2 rows skipped\n"
        "line 3: 117.975MHz outside «Air band»'s range\n"
        "line 4: unknown mode \"DV\" kept as AM\n"
        "line 5: 156.8MHz outside «Air band»'s range\n"};
    ExpectImport(c, &air);
    const ImportResult r = ImportCsv(c.Text, "list", &air);
    ASSERT_TRUE(r.Folder);
    EXPECT_EQ(r.Folder->GetMinFreq(), 118000000);
    EXPECT_EQ(r.Folder->GetMaxFreq(), 137000000);
    EXPECT_EQ(air.Adopt(std::make_unique<FreqEntry>(*r.Folder)), 1);

    FreqEntry single;
    single.Store("One", 145500000, 145500000, 12500, 1);
    const ImportResult none = ImportCsv("Frequency\n145.5\n", "list", &single);
    EXPECT_FALSE(none.Folder);
    EXPECT_EQ(none.Report, "«One» holds no range for channels\n");
}

// A name cut to the limit just after a blank would lose it when read back from an export.
TEST(CsvImport, ANameCutAtTheLimitEndsWithoutBlank) {
    const std::string kept(MaxNameBytes - 1, 'a');
    const ImportResult r =
        ImportCsv("Frequency,Name\n145.5,\"" + kept + " tail\"\n", "list", nullptr);
    ASSERT_TRUE(r.Folder);
    ASSERT_TRUE(r.Folder->GetFirstChild());
    EXPECT_EQ(r.Folder->GetFirstChild()->GetName(), kept);
}

// A list as a user keeps it: a few hundred rows of each format, every one read back.
TEST(CsvImport, RealisticFilesOfEachFormat) {
    const char* modes[] = {"FM", "AM", "WFM", "NFM", "USB", "LSB", "CW"};
    const char* gqrxModes[] = {"Narrow FM", "AM",  "WFM (stereo)", "Narrow FM",
                               "USB",       "LSB", "CW-U"};
    const char* expectedModes[] = {"NFM", "AM", "WFM", "NFM", "USB", "LSB", "CW"};
    const char* tags[] = {"Air", "Marine", "Ham", "Untagged"};
    constexpr int Rows = 350;
    std::string chirp = ChirpHeader, gqrx = GqrxTags, plain = "Frequency,Name,Mode,Step\n";
    Lines chirpLines, plainLines, gqrxAll;
    for (int i = 0; i < Rows; ++i) {
        const int32_t hz = 30000000 + i * 2512500; // 30 MHz to about 907 MHz, odd kHz parts
        const std::string mhz =
            std::to_string(hz / 1000000) + "." + std::to_string(1000000 + hz % 1000000).substr(1);
        const std::string name =
            i % 5 == 0 ? "Stn " + std::to_string(i) + ", \"Q\"" : "Stn " + std::to_string(i);
        const std::string quoted =
            i % 5 == 0 ? "\"Stn " + std::to_string(i) + ", \"\"Q\"\"\"" : name;
        const int m = i % 7;
        chirp += ChirpRow(i + 1, quoted, mhz, modes[m], "25.00");
        chirpLines.push_back(name + " " + FreqToText(hz) + " " + expectedModes[m] + " 25kHz");
        plain += mhz + "," + quoted + "," + expectedModes[m] + ",12.5k\n";
        plainLines.push_back(name + " " + FreqToText(hz) + " " + expectedModes[m] + " 12.5kHz");
        const char* tag = tags[i % 4];
        gqrx += std::to_string(hz) + "; Stn " + std::to_string(i) + "; " + gqrxModes[m] +
                "; 10000; " + tag + "\n";
        gqrxAll.push_back(std::string(i % 4 == 3 ? "" : std::string(tag) + "/") + "Stn " +
                          std::to_string(i) + " " + FreqToText(hz) + " " + expectedModes[m] +
                          " 12.5kHz");
    }
    const std::string report = "Imported 350 channels into «list»; 0 rows skipped\n";
    ExpectImport({"CHIRP", chirp, CsvFormat::Chirp, chirpLines, report}, nullptr);
    ExpectImport({"plain", plain, CsvFormat::Plain, plainLines, report}, nullptr);
    const ImportResult g = ImportCsv(gqrx, "list", nullptr);
    EXPECT_EQ(g.Report, report);
    ASSERT_TRUE(g.Folder);
    Lines got = ChannelLines(*g.Folder);
    std::sort(got.begin(), got.end());
    std::sort(gqrxAll.begin(), gqrxAll.end());
    EXPECT_EQ(got, gqrxAll);
}

TEST(CsvImport, AHundredThousandRows) {
    constexpr int Rows = 100000;
    std::string text = ChirpHeader;
    for (int i = 0; i < Rows; ++i)
        text += ChirpRow(i + 1, "Ch " + std::to_string(i),
                         std::to_string(30 + i / 1000) + "." +
                             std::to_string(1000 + i % 1000).substr(1),
                         "FM", "12.50");
    // The last row again: it replaces the first of its frequency.
    text += ChirpRow(Rows + 1, "Again", "30.000", "AM", "12.50");
    const ImportResult r = ImportCsv(text, "big", nullptr);
    ASSERT_TRUE(r.Folder);
    EXPECT_EQ(r.Channels, Rows);
    EXPECT_EQ(r.Skipped, 0);
    EXPECT_EQ(r.Report, "Imported 100000 channels into «big»; 0 rows skipped\n"
                        "line 100002: replaces line 2\n");
    const FreqEntry* first = r.Folder->GetFirstChild();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetName(), "Again");
    EXPECT_EQ(first->GetMinFreq(), 30000000);
}

} // namespace
