// Exporting entry trees as CHIRP and gqrx files, and reading the exports back.
#include "CsvExchange.h"
#include "ExchangeTestUtil.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

FreqEntry* AddEntry(FreqEntry& parent, const std::string& name, int32_t lowHz, int32_t highHz,
                    int32_t stepHz, int32_t modulation) {
    auto e = std::make_unique<FreqEntry>();
    e->Store(name, lowHz, highHz, stepHz, modulation);
    FreqEntry* raw = e.get();
    EXPECT_EQ(parent.Adopt(std::move(e)), 1) << name;
    return raw;
}

// A database as the Freqs page holds it: channels at the top, folders with channels, a
// search range, and a folder inside a folder.
class ExportTree : public ::testing::Test {
protected:
    void SetUp() override {
        Root.Store("All Frequencies", MinEntryFreq, MaxEntryFreq, BlankEntryStep, 0);
        AddEntry(Root, "Radio, \"one\"", 98800000, 98800000, 100000, 0);
        FreqEntry* air = AddEntry(Root, "Air", 118000000, 137000000, 25000, 2);
        AddEntry(*air, "Tower", 118100000, 118100000, 25000, 2);
        AddEntry(*air, "Search", 118000000, 137000000, 25000, 2);
        FreqEntry* ground = AddEntry(*air, "Ground", 121000000, 122000000, 25000, 2);
        AddEntry(*ground, "Apron", 121700000, 121700000, 9000, 2);
        FreqEntry* ham = AddEntry(Root, "Ham", 1800000, 30000000, 500, 3);
        AddEntry(*ham, "20 m", 14200000, 14200000, 500, 3);
        AddEntry(*ham, "40 m", 7050000, 7050000, 50, 4);
        AddEntry(*ham, "Beacon", 10100000, 10100000, 100, 5);
        AddEntry(Root, "PMR", 446006250, 446093750, 12500, 1);
        AddEntry(Root, "Rpt", 145500000, 145500000, 12500, 1);
    }
    FreqEntry Root;
};

TEST_F(ExportTree, ChirpLayoutAndReport) {
    const ExportResult r = ExportCsv(Root, CsvFormat::Chirp);
    EXPECT_EQ(r.Channels, 7);
    EXPECT_EQ(r.LeftOut, 2);
    EXPECT_EQ(r.Report, "Exported 7 channels; 2 ranges left out\n"
                        "left out «Search» 118MHz-137MHz\n"
                        "left out «PMR» 446.00625MHz-446.09375MHz\n");
    const std::string tail = ",,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,";
    EXPECT_EQ(r.Text,
              "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,"
              "DtcsPolarity,RxDtcsCode,CrossMode,Mode,TStep,Skip,Power,Comment,URCALL,RPT1CALL,"
              "RPT2CALL,DVCODE\r\n"
              "1,\"Radio, \"\"one\"\"\",98.800000" +
                  tail +
                  "WFM,100.00,,50W,,,,,\r\n"
                  "2,Tower,118.100000" +
                  tail +
                  "AM,25.00,,50W,,,,,\r\n"
                  "3,Apron,121.700000" +
                  tail +
                  "AM,9.00,,50W,,,,,\r\n"
                  "4,20 m,14.200000" +
                  tail +
                  "USB,0.50,,50W,,,,,\r\n"
                  "5,40 m,7.050000" +
                  tail +
                  "LSB,0.05,,50W,,,,,\r\n"
                  "6,Beacon,10.100000" +
                  tail +
                  "CW,0.10,,50W,,,,,\r\n"
                  "7,Rpt,145.500000" +
                  tail + "FM,12.50,,50W,,,,,\r\n");
}

TEST_F(ExportTree, GqrxLayout) {
    const ExportResult r = ExportCsv(Root, CsvFormat::Gqrx);
    EXPECT_EQ(r.Channels, 7);
    EXPECT_EQ(r.Text, "# Tag name; color\n"
                      "Air; #c0c0c0\n"
                      "Ground; #c0c0c0\n"
                      "Ham; #c0c0c0\n"
                      "\n"
                      "# Frequency; Name; Modulation; Bandwidth; Tags\n"
                      "98800000; Radio, \"one\"; WFM (mono); 160000; Untagged\n"
                      "118100000; Tower; AM; 10000; Air\n"
                      "121700000; Apron; AM; 10000; Ground\n"
                      "14200000; 20 m; USB; 2800; Ham\n"
                      "7050000; 40 m; LSB; 2800; Ham\n"
                      "10100000; Beacon; CW-U; 500; Ham\n"
                      "145500000; Rpt; Narrow FM; 10000; Untagged\n");
}

// What the formats hold comes back: all of it from CHIRP, all but the step from gqrx, which
// keeps the folder as the tag.
TEST_F(ExportTree, ExportThenImportGivesTheSameChannels) {
    const ImportResult chirp = ImportCsv(ExportCsv(Root, CsvFormat::Chirp).Text, "back", nullptr);
    ASSERT_TRUE(chirp.Folder);
    EXPECT_EQ(chirp.Report, "Imported 7 channels into «back»; 0 rows skipped\n");
    std::unique_ptr<FreqEntry> list = Root.Flatten();
    EXPECT_EQ(ChannelLines(*chirp.Folder), ChannelLines(*list));

    const ImportResult gqrx = ImportCsv(ExportCsv(Root, CsvFormat::Gqrx).Text, "back", nullptr);
    ASSERT_TRUE(gqrx.Folder);
    EXPECT_EQ(gqrx.Report, "Imported 7 channels into «back»; 0 rows skipped\n");
    EXPECT_EQ(ChannelLines(*gqrx.Folder),
              (std::vector<std::string>{
                  "Radio, \"one\" 98.8MHz WFM 12.5kHz", "Air/Tower 118.1MHz AM 12.5kHz",
                  "Ground/Apron 121.7MHz AM 12.5kHz", "Ham/20 m 14.2MHz USB 12.5kHz",
                  "Ham/40 m 7.05MHz LSB 12.5kHz", "Ham/Beacon 10.1MHz CW 12.5kHz",
                  "Rpt 145.5MHz NFM 12.5kHz"}));
}

// gqrx splits at ';' and tags at ',' with no quoting: those are replaced, not quoted.
TEST(CsvExport, GqrxFieldsCarryNoSeparators) {
    FreqEntry root;
    FreqEntry* folder = AddEntry(root, "Air; north, east", 118000000, 137000000, 25000, 2);
    AddEntry(*folder, "Tower; main", 118100000, 118100000, 25000, 2);
    const ExportResult r = ExportCsv(root, CsvFormat::Gqrx);
    EXPECT_NE(r.Text.find("Air  north  east; #c0c0c0\n"), std::string::npos) << r.Text;
    EXPECT_NE(r.Text.find("118100000; Tower, main; AM; 10000; Air  north  east\n"),
              std::string::npos)
        << r.Text;
}

TEST(CsvExport, AnEmptyTreeGivesHeadersAlone) {
    FreqEntry root;
    const ExportResult r = ExportCsv(root, CsvFormat::Chirp);
    EXPECT_EQ(r.Channels, 0);
    EXPECT_EQ(r.Report, "Exported 0 channels; 0 ranges left out\n");
    EXPECT_TRUE(r.Text.starts_with("Location,Name,Frequency,"));
    EXPECT_EQ(r.Text.find("\r\n"), r.Text.size() - 2);
}

} // namespace
