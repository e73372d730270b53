// The scan list's own file: read at start-up, rewritten on each change of the list, and a
// file that cannot be read never written over.
#include "DatabaseFixture.h"

#include "ScanListFile.h"

#include <QSignalSpy>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

std::string Contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Channels(const FreqEntry& list) {
    std::vector<std::string> names;
    for (const FreqEntry* c = list.GetFirstChild(); c; c = c->GetNext())
        names.push_back(c->GetName() + " " + std::to_string(c->GetMinFreq()) + " " +
                        std::to_string(c->GetStep()) + " " + std::to_string(c->GetFlags()));
    return names;
}

class ScanListFileTest : public DatabaseTest {
protected:
    std::filesystem::path File() const { return Dir / ScanFileName; }
    // A database of its own, reading what this one's list left in the file.
    std::vector<std::string> ReadBack() {
        FrequencyDatabase other;
        ScanListFile kept(other);
        std::unique_ptr<FreqEntry> list = kept.Read(File());
        EXPECT_TRUE(kept.Problem().isEmpty()) << kept.Problem().toStdString();
        return Channels(*list);
    }
};

TEST_F(ScanListFileTest, EachChangeOfTheListIsWrittenAndReadBackInOrder) {
    ASSERT_TRUE(Dir.Made());
    ScanListFile kept(Db);
    std::unique_ptr<FreqEntry> start = kept.Read(File()); // no file yet: an empty list
    EXPECT_EQ(start->GetFirstChild(), nullptr);
    EXPECT_TRUE(kept.Problem().isEmpty());
    kept.Keep();
    Db.AddToScanList(At("2m"));
    const std::vector<std::string> twoMetres = {"R0 145600000 12500 1", "R1 145612500 12500 1",
                                                "Simplex 145500000 12500 1"};
    EXPECT_EQ(ReadBack(), twoMetres);
    Db.AddToScanList(At("Tower"));
    ASSERT_TRUE(Db.CutScanChannel(0));
    ASSERT_TRUE(Db.PasteScanChannel());
    EXPECT_EQ(ReadBack(),
              (std::vector<std::string>{"R1 145612500 12500 1", "Simplex 145500000 12500 1",
                                        "Tower 118100000 25000 2", "R0 145600000 12500 1"}));
    Db.ClearScanList();
    EXPECT_EQ(Contents(File()), "");
    EXPECT_TRUE(ReadBack().empty());
    // The list read is the scan command's: single frequencies only, a later one of a
    // frequency taking the earlier one's place.
    std::ofstream(File()) << "Band\t144MHz-146MHz\tNFM\t.\t12.5kHz\n"
                             "\tA\t145MHz\tNFM\t.\t12.5kHz\n"
                             "\tC\t145.1MHz\tNFM\t.\t12.5kHz\n"
                             "B\t145MHz\tAM\t.\t25kHz\n";
    EXPECT_EQ(ReadBack(), (std::vector<std::string>{"B 145000000 25000 2", "C 145100000 12500 1"}));
}

// What cannot be read gives an empty list and says why; nothing is written over it, so what
// it holds is still there for the user to recover.
TEST_F(ScanListFileTest, AFileThatCannotBeReadIsNeverWrittenOver) {
    ASSERT_TRUE(Dir.Made());
    ASSERT_EQ(::mkfifo(File().c_str(), 0600), 0);
    ScanListFile kept(Db);
    EXPECT_EQ(kept.Read(File())->GetFirstChild(), nullptr);
    const std::string problem = kept.Problem().toStdString();
    EXPECT_NE(problem.find(File().string()), std::string::npos) << problem;
    EXPECT_NE(problem.find("FIFO"), std::string::npos) << problem;
    EXPECT_NE(problem.find("starts empty"), std::string::npos) << problem;
    kept.Keep();
    QSignalSpy failed(&kept, &ScanListFile::SaveFailed);
    Db.AddToScanList(At("2m"));
    EXPECT_TRUE(std::filesystem::is_fifo(File()));
    EXPECT_EQ(failed.count(), 0); // nothing tried, nothing to tell again

    // Lines the reader left out are said, and the rest is read.
    std::filesystem::remove(File());
    std::ofstream(File()) << "A\t145MHz\tNFM\t.\t12.5kHz\n\t\tB\t145.1MHz\tNFM\t.\t12.5kHz\n";
    ScanListFile again(Db);
    EXPECT_EQ(Channels(*again.Read(File())), (std::vector<std::string>{"A 145000000 12500 1"}));
    EXPECT_NE(again.Problem().toStdString().find("line 2"), std::string::npos)
        << again.Problem().toStdString();
}

TEST_F(ScanListFileTest, AReadOnlyRunWritesNothing) {
    ASSERT_TRUE(Dir.Made());
    std::ofstream(File()) << "A\t145MHz\tNFM\t.\t12.5kHz\n";
    ScanListFile kept(Db);
    kept.Read(File());
    kept.Keep("Another Tunerix uses this folder");
    Db.ClearScanList();
    EXPECT_EQ(Contents(File()), "A\t145MHz\tNFM\t.\t12.5kHz\n");
}

// A failed save is told once, with the file and the reason; the next that succeeds writes the
// list as it is then.
TEST_F(ScanListFileTest, AFailedSaveIsToldOnceAndTheNextSaveCatchesUp) {
    ASSERT_TRUE(Dir.Made());
    const std::filesystem::path folder = Dir / "data";
    std::filesystem::create_directory(folder);
    ScanListFile kept(Db);
    kept.Read(folder / ScanFileName);
    kept.Keep();
    QSignalSpy failed(&kept, &ScanListFile::SaveFailed);
    std::filesystem::remove_all(folder); // the folder gone: no temporary file can be made
    Db.AddToScanList(At("Tower"));
    Db.AddToScanList(At("Ch16"));
    ASSERT_EQ(failed.count(), 1);
    const std::string why = failed.at(0).at(0).toString().toStdString();
    EXPECT_NE(why.find((folder / ScanFileName).string()), std::string::npos) << why;
    EXPECT_NE(why.find("No such file"), std::string::npos) << why;
    std::filesystem::create_directory(folder);
    Db.AddToScanList(At("Simplex"));
    EXPECT_EQ(Contents(folder / ScanFileName), FreqFileLine(At("Tower"), 0) +
                                                   FreqFileLine(At("Ch16"), 0) +
                                                   FreqFileLine(At("Simplex"), 0));
    Db.ClearScanList();
    EXPECT_EQ(failed.count(), 1);
}

} // namespace
