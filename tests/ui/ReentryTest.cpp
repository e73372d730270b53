// A receiver error box runs a nested event loop: steps, display ticks, page changes and menu
// commands arrive while it is open. No step runs on the GUI thread, so nothing is held
// meanwhile; what must hold instead: the same error opens no second box, the scan list takes
// every change and the scan goes on with the new list, a sample of an activity that stopped
// or changed before it was delivered never lands, a request carries the values of the moment
// it was made, and nothing touches freed memory (the sanitizer build proves it).
#include "SearchScanFixture.h"

#include "ScanPageProbe.h"

#include "SearchPageProbe.h"

#include <QListWidget>
#include <QScrollBar>
#include <QStatusBar>

class ReentryTest : public SearchScanTest {
protected:
    // The newest sample of a channel's history; -1 (no sample) when it has no history yet.
    static int32_t Newest(const FreqEntry* channel) {
        return channel && channel->GetLevels() ? channel->GetLevels()[LevelCount - 1]
                                               : NoLevelSample;
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        for (int i = 0; i < Probe(Window->ScanSheet).ScanList()->count(); ++i)
            out.push_back(Probe(Window->ScanSheet).ScanList()->item(i)->text().toStdString());
        return out;
    }
};

constexpr int32_t Rejected = 1960000000; // an entry may hold it; the receiver stops at 1950 MHz

// Each step refuses the jump back to the start; only the first of those errors shows.
TEST_F(ReentryTest, StepsDuringABoxDoNotOpenMoreBoxesForTheSameError) {
    MainWindow& w = OpenStill();
    SearchPageProbe s(*w.SearchSheet);
    ASSERT_TRUE(s.Page.SetSearchRange(145000000, 145100000));
    ClickTab(w.SearchSheet);
    s.SearchUp()->click();
    StepPastTop();
    Rejecting->Reject = true;
    Sim->Model().ClearCommands();
    WhileBoxOpen = [&] {
        for (int i = 0; i < 5; ++i) {
            w.SearchTimerTimer();
            Step();
        }
    };
    Step();
    EXPECT_EQ(Commands("LM").size(), 6u); // six steps ran, each refused
    EXPECT_EQ(Boxes, std::vector<std::string>{"Bad frequency supplied."});
    Rejecting->Reject = false;
    Step(); // the sweep works again once the box is gone
    EXPECT_EQ(Sim->GetFrequency(), 145000000);
    EXPECT_EQ(s.SearchFreq, 145000000);
    EXPECT_EQ(Boxes.size(), 1u);
}

TEST_F(ReentryTest, TheScanListTakesChangesWhileABoxIsOpen) {
    MainWindow& w = OpenStill();
    ScanPageProbe s(*w.ScanSheet);
    s.Page.AddToScanList(Group({144100000, Rejected, 144300000, 144400000}).get());
    s.ScanList()->setCurrentRow(3);
    s.ScanCutMenu()->trigger(); // a channel held for Paste
    ClickTab(w.ScanSheet);
    Press(w.ScanSheet, "Scan/Stop");
    auto fresh = std::make_unique<FreqEntry>();
    fresh->Adopt(Channel("New A", 144500000, 12500));
    fresh->Adopt(Channel("New B", 144600000, 12500));
    fresh->Adopt(Channel("New C", 144700000, 12500));
    WhileBoxOpen = [&] {
        w.SearchTimerTimer();
        s.ScanList()->setCurrentRow(1);
        s.ScanCutMenu()->trigger(); // the channel of the step in the box; the held one is freed
        s.ScanPasteMenu()->trigger();
        auto again = Channel("Replacement", Rejected, 12500);
        s.Page.AddToScanList(again.get()); // destroys the channel of the step in the box
        s.ScanClearMenu()->trigger();
        s.Page.AddToScanList(fresh.get());
        Step(); // the scan goes on, on the new list
    };
    Step(); // index 1: the rejected channel
    ASSERT_EQ(Boxes, std::vector<std::string>{"Bad frequency supplied."});
    EXPECT_EQ(Lines(), (std::vector<std::string>{"New A", "New B", "New C"}));
    EXPECT_FALSE(w.Db.HasScanClip()); // pasted back, then freed with the list
    const FreqEntry* root = &w.Db.ScanList();
    // The refused step's sample was for index 1 of the old list: it lands nowhere, not on
    // the channel that has that index now, which holds only the step made in the box.
    EXPECT_EQ(Newest(root->GetChild(0)), NoLevelSample);
    ASSERT_NE(root->GetChild(1)->GetLevels(), nullptr);
    EXPECT_EQ(root->GetChild(1)->GetLevels()[998], NoLevelSample);
    EXPECT_EQ(Newest(root->GetChild(1)), Sim->Model().Level() + 1);
    Step();
    EXPECT_EQ(Sim->GetFrequency(), 144700000);
    EXPECT_EQ(Newest(root->GetChild(2)), Sim->Model().Level() + 1);
    EXPECT_EQ(s.ScanPos, 2);
    EXPECT_EQ(w.ProgressDisplay->text().toStdString(),
              "Scanning #3 (New C) · level " + std::to_string(Sim->Model().Level() * 100 / 64) +
                  " %");
}

// The box of a step on an AM channel; the user tunes on the Tune page while it is open.
TEST_F(ReentryTest, TuningDuringABoxStopsTheScanAndDropsItsSample) {
    MainWindow& w = OpenStill();
    ScanPageProbe s(*w.ScanSheet);
    auto group = Group({144100000});
    group->Adopt(Channel("AM one", Rejected, 12500, 2));
    s.Page.AddToScanList(group.get());
    ClickTab(w.ScanSheet);
    Press(w.ScanSheet, "Scan/Stop");
    size_t sentBySwitch = 0;
    WhileBoxOpen = [&] {
        // Tuned before the sample of the step in the box is delivered (showing the page
        // delivers it, and a page shown stops nothing).
        Control<QLineEdit>(w.TuneSheet, "Frequency")->setText(QStringLiteral("145.5M"));
        Control<QPushButton>(w.TuneSheet, "ENT")->click();
        ClickTab(w.TuneSheet);
        sentBySwitch = Sim->Model().Commands().size(); // settled: the Tune settings are on
    };
    Sim->Model().ClearCommands();
    Step();
    ASSERT_EQ(Boxes.size(), 1u);
    Step(); // the scan stopped with the tune
    EXPECT_EQ(Sim->Model().Commands().size(), sentBySwitch);
    const std::vector<std::string> md = Commands("MD");
    // The channel's AM, if its step got that far, went before the Tune page's NFM.
    if (!md.empty()) {
        EXPECT_EQ(md.back(), "MD1");
    }
    EXPECT_EQ(Sim->GetFlags() & ModulationMask, 1);
    EXPECT_EQ(w.TuneSheet->Settings().Flags & ModulationMask, 1);
    EXPECT_EQ(w.Current, w.TuneSheet);
    EXPECT_TRUE(w.FreqDisplay->text().endsWith(QStringLiteral("[NFM]")));
    EXPECT_EQ(Newest(w.Db.ScanList().GetChild(1)), NoLevelSample);
}

// The channel is cut and freed right after the click: the tuning may still be waiting for the
// engine, and the box about the channel's modulation has not shown yet.
TEST_F(ReentryTest, DoubleClickTunesWithTheChannelsValuesAtTheClick) {
    MainWindow& w = OpenStill();
    ScanPageProbe s(*w.ScanSheet);
    s.Page.AddToScanList(Channel("Odd mode", 144100000, 12500, 7).get()); // not a modulation
    ClickTab(w.ScanSheet);
    s.ScanList()->setCurrentRow(0);
    s.ScanListDblClick();
    s.ScanList()->setCurrentRow(0);
    s.ScanCutMenu()->trigger();
    s.ScanList()->setCurrentRow(-1);
    s.ScanCutMenu()->trigger(); // the channel is destroyed
    ASSERT_FALSE(w.Db.HasScanClip());
    Settle();
    EXPECT_EQ(Boxes, std::vector<std::string>{"Bad modulation type supplied."});
    EXPECT_EQ(s.ScanList()->count(), 0);
    EXPECT_EQ(Sim->GetFrequency(), 144100000);
    EXPECT_EQ(Sim->GetStep(), 12500);
    EXPECT_EQ(w.Current, w.TuneSheet);
    EXPECT_EQ(w.TuneSheet->Settings().FreqHz, 144100000);
}

TEST_F(ReentryTest, TheSearchFolderDeletedDuringABoxIsNotAddedTo) {
    MainWindow& w = OpenStill();
    SearchPageProbe s(*w.SearchSheet);
    ASSERT_TRUE(s.Page.SetSearchRange(145000000, 145100000));
    AddStation(145087500, 40);
    AddStation(145112500, 40); // one step beyond the top, where the refused jump leaves it
    s.HuntThreshold()->setValue(20);
    ClickTab(w.SearchSheet);
    s.SearchUp()->click();
    StepPastTop();
    FreqEntry* first = w.Db.HuntFolder();
    ASSERT_NE(first, nullptr);
    Rejecting->Reject = true;
    WhileBoxOpen = [&] {
        ASSERT_TRUE(w.Db.Remove({first}, QStringLiteral("Delete"))); // deleted from the tree
    };
    Step();
    ASSERT_EQ(Boxes.size(), 1u);
    const FreqEntry* folder = w.Db.HuntFolder(); // a new one, for the hit after the box
    ASSERT_NE(folder, nullptr);
    EXPECT_NE(folder, first);
    ASSERT_NE(folder->GetFirstChild(), nullptr);
    EXPECT_EQ(folder->GetFirstChild()->GetMinFreq(), 145112500);
    EXPECT_EQ(folder->GetFirstChild()->GetNext(), nullptr);
    EXPECT_EQ(folder->GetParent(), &w.Db.Root());
    EXPECT_EQ(first->GetFirstChild()->GetMinFreq(), 145087500) << "the deleted one is as it was";
}

// Stop is clicked after the engine has taken a step and before its sample is delivered.
TEST_F(ReentryTest, NoSampleOfAStoppedSweepReachesTheDisplayAfterStop) {
    MainWindow& w = OpenStill();
    SearchPageProbe s(*w.SearchSheet);
    ASSERT_TRUE(s.Page.SetSearchRange(145000000, 145100000));
    AddStation(145075000, 40); // where the stopped step goes: a landed sample would hunt it
    s.HuntThreshold()->setValue(20);
    ClickTab(w.SearchSheet);
    s.SearchUp()->click();
    Step();
    ASSERT_EQ(s.SearchFreq, 145062500);
    auto hits = [&] {
        int n = 0;
        const FreqEntry* folder = w.Db.HuntFolder();
        for (const FreqEntry* e = folder ? folder->GetFirstChild() : nullptr; e; e = e->GetNext())
            ++n;
        return n;
    };
    const std::vector<int32_t> cells = s.SearchLevels;
    const int32_t cursor = s.SearchCursor;
    const int found = hits();
    const QString status = w.ProgressDisplay->text();
    const QString display = w.FreqDisplay->text();

    w.Engine().StepNow();
    s.SearchStart()->click();
    ASSERT_EQ(s.SearchStart()->text().toStdString(), "Start");
    Settle();
    EXPECT_EQ(Sim->GetFrequency(), 145075000); // the step was taken
    EXPECT_EQ(s.SearchLevels, cells);
    EXPECT_EQ(s.SearchCursor, cursor);
    EXPECT_EQ(hits(), found);
    // The stopped search tells nothing more; the receiver sits tuned.
    EXPECT_EQ(w.ProgressDisplay->text(), QStringLiteral("Tuned"));
    EXPECT_NE(status, QString());
    // Where the receiver now is stays known (the frequency display shows it), so Start goes
    // on one step from there rather than from the step before.
    EXPECT_EQ(s.SearchFreq, 145075000);
    EXPECT_NE(w.FreqDisplay->text(), display);
    s.SearchStart()->click();
    Step();
    EXPECT_EQ(s.SearchFreq, 145087500);
}
