// Large files on the Freqs page: read, imported and saved off the GUI thread, the window
// answering meanwhile, and nothing half-written when it closes during a save.
#include "FreqsFixture.h"

#include "FreqFile.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>

namespace {

// folders of channels each: text for a .frq file, and the number of entries it holds.
std::string FrqText(int folders, int channels) {
    std::ostringstream out;
    for (int f = 0; f < folders; ++f) {
        const int base = 100'000'000 + f * 1'000'000;
        out << "Band " << f << '\t' << base << "Hz-" << base + 999'000 << "Hz\tNFM\t.\t12.5kHz\n";
        for (int c = 0; c < channels; ++c)
            out << "\tCh " << c << '\t' << base + c * 1'000 << "Hz\tNFM\t.\t12.5kHz\n";
    }
    return out.str();
}

std::string CsvText(int rows) {
    std::ostringstream out;
    out << "Frequency,Name\n" << std::fixed << std::setprecision(3);
    for (int r = 0; r < rows; ++r)
        out << 100.0 + r * 0.005 << ",Row " << r << '\n';
    return out.str();
}

// The tree's text as a save writes it.
std::string Saved(const FreqEntry& root) {
    std::string text;
    FreqTextSlicer slicer(root);
    while (slicer.Slice(text, 1000)) {
    }
    return text;
}

// A file's text as the tree read from it is saved.
std::string Normal(const std::string& file) {
    FreqEntry root;
    root.Store(RootEntryName, MinEntryFreq, MaxEntryFreq, BlankEntryStep, 0);
    ReadFreqText(root, file);
    return Saved(root);
}

} // namespace

class FreqsLargeFilesTest : public FreqsTest {
protected:
    FreqsPage& Page() const { return *Window->FreqSheet; }
    FrequencyDatabase& Db() const { return Window->Db; }
    // Waits until the page's file work is over and its results are in.
    void WaitForFiles() {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Page().FileWorkRunning(); }, 60'000));
    }
    // An event posted before work began, and whether the work was still under way when the
    // GUI thread handled it: the work's result is posted after it, so the window answered
    // while the work ran exactly when it was.
    struct Probe {
        bool Handled = false;
        bool WorkRunning = false;
    };
    std::shared_ptr<Probe> PostProbe() {
        auto probe = std::make_shared<Probe>();
        QTimer::singleShot(0, Window.get(), [this, probe] {
            probe->Handled = true;
            probe->WorkRunning = Page().FileWorkRunning();
        });
        return probe;
    }
};

TEST_F(FreqsLargeFilesTest, ALargeImportLeavesTheWindowAnsweringAndJoinsInOneStep) {
    OpenFreqs();
    const std::string before = Saved(Db().Root());
    const int steps = Db().History().count();
    WriteFile("big.csv", CsvText(200'000));
    Select("All Frequencies");
    auto probe = PostProbe();
    ASSERT_TRUE(Page().ImportCsvFile(Dir / "big.csv"));
    // Nothing of it is in the tree yet: the reading runs off the GUI thread.
    EXPECT_EQ(Saved(Db().Root()), before);
    WaitForFiles();
    EXPECT_TRUE(probe->Handled);
    EXPECT_TRUE(probe->WorkRunning);
    FreqEntry* folder = Find("big");
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->CountBelow(), 200'000u);
    EXPECT_EQ(Db().History().count(), steps + 1);
    Db().History().undo();
    EXPECT_EQ(Saved(Db().Root()), before);
}

TEST_F(FreqsLargeFilesTest, ALargeLoadIsReadOffTheGuiThreadAndIsOneUndoStep) {
    OpenFreqs();
    const std::string before = Saved(Db().Root());
    const std::string file = FrqText(100, 100);
    WriteFile("big.frq", file);
    auto probe = PostProbe();
    ASSERT_TRUE(Page().LoadFreqs(Dir / "big.frq"));
    WaitForFiles();
    EXPECT_TRUE(probe->Handled);
    EXPECT_TRUE(probe->WorkRunning);
    EXPECT_EQ(Saved(Db().Root()), Normal(file));
    EXPECT_TRUE(Db().IsModified());
    Db().History().undo();
    EXPECT_EQ(Saved(Db().Root()), before);
}

TEST_F(FreqsLargeFilesTest, ALargeStartFileFillsTheTreeAfterTheWindowShows) {
    const std::string file = FrqText(100, 100);
    WriteFile("Tunerix.frq", file);
    // Handled at the window's first event, after start-up began the reading.
    bool readingWhenShown = false;
    QTimer::singleShot(0, qApp, [&] { readingWhenShown = Page().FileWorkRunning(); });
    MainWindow& w = Open();
    TakeBoxes();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(readingWhenShown);
    WaitForFiles();
    EXPECT_EQ(Saved(Db().Root()), Normal(file));
    EXPECT_FALSE(Db().IsModified());
    EXPECT_EQ(Db().History().count(), 0);
}

// A save begun is finished before the window goes, whether its text was still being made or
// being written: the file holds the whole tree, and no question is asked about it.
TEST_F(FreqsLargeFilesTest, ClosingDuringASaveLeavesTheWholeNewFile) {
    WriteFile("Tunerix.frq", FrqText(100, 100));
    Open();
    TakeBoxes();
    WaitForFiles();
    ClickTab(Window->FreqSheet);
    Select("Band 3");
    Page().FreqDeleteMenuClick();
    const std::string expected = Saved(Db().Root());
    ASSERT_TRUE(Page().SaveFreqs(Dir / "Tunerix.frq"));
    EXPECT_TRUE(Page().FileWorkRunning());
    Window->close();
    Close();
    EXPECT_EQ(ReadFile("Tunerix.frq"), expected);
    EXPECT_TRUE(Questions.empty());
}

TEST_F(FreqsLargeFilesTest, AChangeWhileASaveIsMadeIsInTheFile) {
    // More entries than one slice of the text takes.
    static_assert(100 * 301 > SaveSliceEntries);
    WriteFile("Tunerix.frq", FrqText(100, 300));
    Open();
    TakeBoxes();
    WaitForFiles();
    ClickTab(Window->FreqSheet);
    ASSERT_TRUE(Page().SaveFreqs(Dir / "Tunerix.frq"));
    // Between two slices of the text: the save starts again on the changed tree.
    Select("Band 7");
    Page().FreqDeleteMenuClick();
    const std::string expected = Saved(Db().Root());
    WaitForFiles();
    EXPECT_EQ(ReadFile("Tunerix.frq"), expected);
    EXPECT_FALSE(Db().IsModified());
}
