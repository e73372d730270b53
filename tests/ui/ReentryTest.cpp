// A receiver error box runs a nested event loop: timer ticks and menu commands arrive while
// it is open inside a search or scan step. The busy marks hold, nothing touches freed memory
// (the sanitizer build proves it), and a step whose page stopped being current ends there.
#include "SearchScanFixture.h"

#include <QListWidget>
#include <QScrollBar>

class ReentryTest : public SearchScanTest {};

constexpr int32_t Rejected = 1960000000; // an entry may hold it; the receiver stops at 1950 MHz

TEST_F(ReentryTest, TicksDuringABoxDoNotOpenMoreBoxes) {
    TMain& w = OpenStill();
    ASSERT_TRUE(w.SetSearchRange(145000000, 145100000));
    ClickTab(w.SearchSheet);
    w.SearchUpClick();
    while (w.SearchFreq <= w.SearchMax)
        w.SearchTimerTimer();
    Rejecting->Reject = true; // the jump back to the start is refused
    WhileBoxOpen = [&] {
        for (int i = 0; i < 5; ++i)
            w.SearchTimerTimer();
    };
    w.SearchTimerTimer();
    EXPECT_EQ(Boxes, std::vector<std::string>{"Bad frequency supplied."});
    Rejecting->Reject = false;
    w.SearchTimerTimer(); // the timer works again once the box is gone
    EXPECT_EQ(w.Receiver->GetFrequency(), 145000000);
}

TEST_F(ReentryTest, TheScanListRefusesChangesWhileAStepIsInABox) {
    TMain& w = OpenStill();
    w.AddToScanList(Group({144100000, Rejected, 144300000, 144400000}).get());
    w.ScanList->setCurrentRow(3);
    w.ScanCutMenuClick(); // a channel held for Paste
    ClickTab(w.ScanSheet);
    WhileBoxOpen = [&] {
        w.SearchTimerTimer();
        w.ScanList->setCurrentRow(1);
        w.ScanCutMenuClick();
        w.ScanPasteMenuClick();
        auto again = Channel("Replacement", Rejected, 12500);
        w.AddToScanList(again.get()); // would destroy the channel the step works on
        w.ScanClearMenuClick();
        w.SearchTimerTimer();
    };
    w.ScanTick(); // index 1: the rejected channel
    ASSERT_EQ(Boxes, std::vector<std::string>{"Bad frequency supplied."});
    ASSERT_EQ(w.ScanList->count(), 3);
    EXPECT_EQ(w.ScanRoot->GetChild(1)->GetName(), "Ch1");
    EXPECT_EQ(w.ScanClip->GetName(), "Ch3");
    EXPECT_GE(w.ScanRoot->GetChild(1)->GetLevels()[999], 0); // the step went on to its sample
    EXPECT_FALSE(w.ScanRoot->IsLocked());
    w.ScanClearMenuClick(); // and the list takes changes again
    EXPECT_EQ(w.ScanList->count(), 0);
}

TEST_F(ReentryTest, AScanStepEndsWhenThePageChangesDuringItsBox) {
    TMain& w = OpenStill();
    auto group = Group({144100000});
    group->Adopt(Channel("AM one", Rejected, 12500, 2));
    w.AddToScanList(group.get());
    ClickTab(w.ScanSheet);
    WhileBoxOpen = [&] { ClickTab(w.TuneSheet); };
    Sim->Model().ClearCommands();
    w.ScanTick();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_TRUE(Commands("MD").empty()); // the channel's AM was not applied
    EXPECT_EQ(w.Receiver->GetFlags() & ModulationMask, 1);
    EXPECT_EQ(w.TuneFlags & ModulationMask, 1);
    EXPECT_EQ(w.ScanRoot->GetChild(1)->GetLevels()[999], -1);
    EXPECT_FALSE(w.ScanRoot->IsLocked());
}

TEST_F(ReentryTest, DoubleClickTunesWithTheValuesItCopiedBeforeTheBox) {
    TMain& w = OpenStill();
    w.AddToScanList(Channel("Odd mode", 144100000, 12500, 7).get()); // not a modulation
    ClickTab(w.ScanSheet);
    w.ScanList->setCurrentRow(0);
    WhileBoxOpen = [&] {
        w.ScanList->setCurrentRow(0);
        w.ScanCutMenuClick();
        w.ScanList->setCurrentRow(-1);
        w.ScanCutMenuClick(); // the channel is destroyed
    };
    w.ScanListDblClick();
    EXPECT_EQ(Boxes, std::vector<std::string>{"Bad modulation type supplied."});
    EXPECT_EQ(w.ScanList->count(), 0);
    EXPECT_EQ(w.Receiver->GetFrequency(), 144100000);
}

TEST_F(ReentryTest, TheSearchFolderDestroyedDuringABoxIsNotAddedTo) {
    TMain& w = OpenStill();
    ASSERT_TRUE(w.SetSearchRange(145000000, 145100000));
    AddStation(145087500, 40);
    AddStation(145112500, 40); // one step beyond the top, where the refused jump leaves it
    w.HuntThreshold->setValue(20);
    ClickTab(w.SearchSheet);
    w.SearchUpClick();
    while (w.SearchFreq <= w.SearchMax)
        w.SearchTimerTimer();
    WinEntry* first = w.SearchFolder;
    ASSERT_NE(first, nullptr);
    Rejecting->Reject = true;
    WhileBoxOpen = [&] {
        w.SearchFolder->Unlink(); // cut from the tree, then discarded
        delete first;
    };
    w.SearchTimerTimer();
    ASSERT_EQ(Boxes.size(), 1u);
    ASSERT_NE(w.SearchFolder, nullptr); // a new one, for the hit after the box
    ASSERT_NE(w.SearchFolder->GetFirstChild(), nullptr);
    EXPECT_EQ(w.SearchFolder->GetFirstChild()->GetMinFreq(), 145112500);
    EXPECT_EQ(w.SearchFolder->GetParent(), static_cast<FreqEntry*>(w.RootEntry));
}
