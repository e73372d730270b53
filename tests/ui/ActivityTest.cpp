// The Activity page, the lockouts and holding on a signal, on the in-process simulator with
// stations the test keys up and down, and clocks that move only when the test says.
#include "SearchScanFixture.h"

#include "ScanPageProbe.h"

#include "SearchPageProbe.h"

#include "ActivityFile.h"
#include "ActivityPage.h"
#include "Controls.h"
#include "LockoutDialog.h"
#include "Lockouts.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTreeWidget>

#include <algorithm>
#include <atomic>
#include <filesystem>

namespace {

using std::chrono::seconds;
const WallClock::time_point T0 = WallClock::from_time_t(1797897570); // 2026-12-21 23:59:30 UTC

} // namespace

class ActivityTest : public SearchScanTest {
protected:
    MainWindow& OpenTimed() {
        MainWindow& w = OpenStill();
        w.Engine().SetClock([this] {
            return std::chrono::steady_clock::time_point(std::chrono::seconds(NowS.load()));
        });
        w.ActivitySheet->SetClock([this] { return T0 + seconds(NowS.load()); });
        return w;
    }
    // The scan of three channels, 1 s of both clocks a turn; channel 1 has a station.
    MainWindow& OpenScanning() {
        MainWindow& w = OpenTimed();
        AddStation(146000000, 40);
        w.ScanSheet->AddToScanList(Group({145000000, 146000000, 147000000}).get());
        ClickTab(w.ScanSheet);
        Press(w.ScanSheet, "Scan/Stop");
        return w;
    }
    void Turns(int n) {
        for (int i = 0; i < n; ++i) {
            ++NowS;
            Step();
        }
    }
    SimStation& Station() { return Sim->Model().Stations().front(); }
    std::vector<ActivityRow> Rows() const { return Window->ActivitySheet->Rows(); }

    std::atomic<int64_t> NowS{0};
};

TEST_F(ActivityTest, AScanRowRunsWhileTheChannelIsOnAndIsWrittenToTheDayFile) {
    setenv("TZ", "UTC0", 1);
    tzset();
    MainWindow& w = OpenScanning();
    Control<QSpinBox>(w.ActivitySheet, "Hold")->setValue(2);
    Turns(6); // channel 1 read at 1 s and 4 s
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_TRUE(Rows()[0].Open);
    EXPECT_EQ(Rows()[0].Name, "Ch1");
    EXPECT_EQ(Rows()[0].Source, ActivitySource::Scan);
    EXPECT_EQ(Rows()[0].PeakPercent, 41 * 100 / 64);
    Station().PeakLevel = 0; // off from 7 s; read at 7 s, 10 s: 3 s below ends it
    Turns(6);
    ASSERT_EQ(Rows().size(), 1u);
    const ActivityRow row = Rows()[0];
    EXPECT_FALSE(row.Open);
    EXPECT_EQ(row.Start, T0 + seconds(1));
    EXPECT_EQ(row.End, T0 + seconds(10));
    // Finished rows only, in the file of the day the row started on.
    EXPECT_EQ(ReadFile("activity-2026-12-21.csv"),
              std::string(ActivityCsvHeader) + "\n" + ActivityCsvLine(row));

    // The list shows it newest first; the filter hides what does not match.
    QTreeWidget* list = Control<QTreeWidget>(w.ActivitySheet, "Activity");
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(ActivityPage::FreqColumn), "146MHz");
    EXPECT_EQ(list->topLevelItem(0)->text(ActivityPage::DurationColumn), "0:09");
    Control<QLineEdit>(w.ActivitySheet, "Filter")->setText("tower");
    EXPECT_TRUE(list->topLevelItem(0)->isHidden());
    Control<QLineEdit>(w.ActivitySheet, "Filter")->setText("146");
    EXPECT_FALSE(list->topLevelItem(0)->isHidden());
    Control<QComboBox>(w.ActivitySheet, "Source")->setCurrentIndex(1); // Search only
    EXPECT_TRUE(list->topLevelItem(0)->isHidden());

    ASSERT_TRUE(w.ActivitySheet->ExportTo(QString::fromStdString((Dir / "export.csv").string())));
    EXPECT_EQ(ReadFile("export.csv"), std::string(ActivityCsvHeader) + "\n" + ActivityCsvLine(row));
    QString problem;
    w.ActivitySheet->SetExportProblemBox([&](const QString& text) { problem = text; });
    EXPECT_FALSE(
        w.ActivitySheet->ExportTo(QString::fromStdString((Dir / "gone" / "x.csv").string())));
    EXPECT_TRUE(problem.contains(QStringLiteral("gone"))) << problem.toStdString();
    EXPECT_TRUE(problem.contains(QStringLiteral("No such file"))) << problem.toStdString();
    unsetenv("TZ");
    tzset();
}

TEST_F(ActivityTest, LockedOutFrequenciesAreNeverReadAndStayLockedAfterARestart) {
    MainWindow& w = OpenScanning();
    Probe(w.ScanSheet).ScanList()->setCurrentRow(1);
    Probe(w.ScanSheet).ScanMenu()->aboutToShow();
    EXPECT_EQ(Probe(w.ScanSheet).ScanLockMenu()->text(), "Lock out");
    Probe(w.ScanSheet).ScanLockMenu()->trigger();
    Sim->Model().ClearCommands();
    Turns(6);
    EXPECT_TRUE(Commands("RF0146000000").empty());
    EXPECT_TRUE(w.ScanSheet->LineText(1).Locked);
    EXPECT_TRUE(Rows().empty()); // the station there is not logged
    // Every channel's history keeps step: the locked one gets "no reading" each pass.
    const int32_t* levels = w.Db.ScanList().GetChild(1)->GetLevels();
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(levels[LevelCount - 1], 0); // level -1, + 1
    EXPECT_EQ(levels[LevelCount - 2], 0);
    EXPECT_EQ(levels[LevelCount - 3], NoLevelSample); // before it was locked out, unread

    // The search steps over a range marked on its display.
    ClickTab(w.SearchSheet);
    ASSERT_TRUE(w.SearchSheet->SetSearchRange(145000000, 145100000));
    QMenu* menu = w.SearchSheet->LockoutMenu(145025000, 145050000);
    ASSERT_FALSE(menu->actions().isEmpty());
    EXPECT_EQ(menu->actions()[0]->text(), "Lock out 145.025 - 145.05 MHz");
    menu->actions()[0]->trigger();
    Probe(w.SearchSheet).SearchStart()->click();
    Settle(); // Start gives the receiver the Search settings first: the sweep's pivot
    Sim->Model().ClearCommands();
    for (int i = 0; i < 20; ++i)
        Step();
    for (const char* rf : {"RF0145025000", "RF0145037500", "RF0145050000"})
        EXPECT_TRUE(Commands(rf).empty()) << rf;
    EXPECT_FALSE(Commands("RF0145062500").empty()); // over the stretch in one jump

    // Kept in their own file, read at the next start; unlocked from the list.
    Close();
    MainWindow& again = OpenStill();
    ASSERT_EQ(again.LockedOut.Ranges().size(), 2u);
    EXPECT_EQ(again.LockedOut.Ranges()[0],
              (LockedRange{145025000, 145050000, "145.025 - 145.05 MHz"}));
    EXPECT_EQ(again.LockedOut.Ranges()[1], (LockedRange{146000000, 146000000, "Ch1"}));
    Probe(again.SearchSheet).LockoutsButton()->click();
    ASSERT_NE(again.LockoutBox, nullptr);
    ASSERT_EQ(again.LockoutBox->LockoutList->count(), 2);
    again.LockoutBox->LockoutList->item(0)->setSelected(true);
    again.LockoutBox->UnlockClick();
    EXPECT_EQ(again.LockoutBox->LockoutList->count(), 1);
    Lockouts saved(Dir / LockoutFileName);
    saved.Load();
    EXPECT_EQ(saved.Ranges(), again.LockedOut.Ranges());
}

// A day file that cannot be written (a folder in its way): said once in red, and the rows
// wait; once the way is clear they are written in order, and that is said too.
TEST_F(ActivityTest, RowsThatCannotBeWrittenWaitAndAreCaughtUpInOrder) {
    setenv("TZ", "UTC0", 1);
    tzset();
    const std::filesystem::path day = Dir / "activity-2026-12-21.csv";
    std::filesystem::create_directories(day);
    MainWindow& w = OpenScanning();
    Control<QSpinBox>(w.ActivitySheet, "Hold")->setValue(2);
    std::vector<QString> told; // each with the bar's colour then
    QObject::connect(w.StatusBar, &QStatusBar::messageChanged, &w, [&](const QString& text) {
        if (!text.isEmpty()) told.push_back(w.StatusBar->styleSheet() + "|" + text);
    });
    for (int i = 0; i < 2; ++i) {
        Station().PeakLevel = 40;
        Turns(6);
        Station().PeakLevel = 0;
        Turns(6);
    }
    ASSERT_EQ(Rows().size(), 2u);
    ASSERT_FALSE(Rows()[1].Open);
    const auto failures = std::count_if(told.begin(), told.end(), [](const QString& text) {
        return text.contains("|The activity log could not be written");
    });
    EXPECT_EQ(failures, 1);
    const auto inRed = std::count_if(told.begin(), told.end(), [](const QString& text) {
        return text.contains("c00000") && text.contains("Is a directory");
    });
    EXPECT_EQ(inRed, 1);

    std::filesystem::remove(day);
    w.ActivitySheet->RetryDaily(); // as its timer does
    EXPECT_EQ(w.StatusBar->currentMessage(), "Activity log writing again: 2 rows caught up");
    EXPECT_EQ(ReadFile("activity-2026-12-21.csv"), std::string(ActivityCsvHeader) + "\n" +
                                                       ActivityCsvLine(Rows()[0]) +
                                                       ActivityCsvLine(Rows()[1]));
    unsetenv("TZ");
    tzset();
}

// A lockout that cannot be saved (a folder where its file goes): the status bar says so in
// red, through every other message, until a save succeeds; a click on it opens the lockouts
// box, which says why in full.
TEST_F(ActivityTest, ALockoutThatCannotBeSavedStaysShownUntilASaveSucceeds) {
    const std::filesystem::path file = Dir / LockoutFileName;
    std::filesystem::create_directories(file / "in-the-way");
    MainWindow& w = OpenStill();
    ASSERT_TRUE(w.LockedOut.Add({146000000, 146000000, "Birdie"}));
    w.LockoutsChanged();
    ASSERT_NE(w.LockoutWarning, nullptr);
    EXPECT_TRUE(w.LockoutWarning->isVisibleTo(&w));
    const QString why = w.LockoutWarning->toolTip();
    EXPECT_TRUE(why.contains(QString::fromStdString(file.string()))) << why.toStdString();
    EXPECT_TRUE(why.contains("check that the folder can be written to")) << why.toStdString();
    w.ShowStatus(QStringLiteral("Tuned to 145.5MHz [NFM]"));
    w.ShowProblem(QStringLiteral("Something else went wrong"));
    EXPECT_TRUE(w.LockoutWarning->isVisibleTo(&w));

    emit w.LockoutWarning->linkActivated(QStringLiteral("lockouts"));
    ASSERT_NE(w.LockoutBox, nullptr);
    EXPECT_TRUE(w.LockoutBox->isVisible());
    EXPECT_TRUE(w.LockoutBox->SaveProblem->isVisibleTo(w.LockoutBox));
    EXPECT_EQ(w.LockoutBox->SaveProblem->text(), why);

    std::filesystem::remove_all(file);
    ASSERT_TRUE(w.LockedOut.Add({147000000, 147000000, "Another"}));
    w.LockoutsChanged();
    EXPECT_FALSE(w.LockoutWarning->isVisibleTo(&w));
    EXPECT_FALSE(w.LockoutBox->SaveProblem->isVisibleTo(w.LockoutBox));
    Lockouts saved(file);
    saved.Load();
    EXPECT_EQ(saved.Ranges(), w.LockedOut.Ranges());
}

// The scan stays on a channel while its level is at the threshold and for the resume delay
// after it drops; a key on the list goes on at once.
TEST_F(ActivityTest, HoldOnSignalStopsOnTheChannelAndResumes) {
    MainWindow& w = OpenScanning();
    ScanPageProbe s(*w.ScanSheet);
    s.ResumeInput()->setValue(2);
    s.HoldBox()->setChecked(true); // at 50 %: the station's 41 of 64 is above
    Turns(4);
    EXPECT_EQ(s.HeldPos, 1);
    EXPECT_TRUE(s.Page.LineText(1).Holding);
    EXPECT_EQ(w.ProgressDisplay->text(),
              QStringLiteral("Holding #2 (Ch1) · level %1 %").arg(40 * 100 / 64));
    Station().PeakLevel = 0;
    Turns(2); // below for 1 s, then 2 s: released
    EXPECT_EQ(s.HeldPos, -1);
    Turns(1);
    EXPECT_EQ(s.SampledPos, 2);

    Station().PeakLevel = 40;
    Turns(2); // channel 0, then 1: held again
    EXPECT_EQ(s.HeldPos, 1);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QApplication::sendEvent(s.ScanList(), &key);
    Settle();
    Turns(1);
    EXPECT_EQ(s.SampledPos, 2);
}

// A station the sweep passes over each pass is one row until it has been quiet for two
// passes; a stretch of neighbouring steps is logged at its strongest.
TEST_F(ActivityTest, ASearchRowLastsUntilTwoQuietPasses) {
    MainWindow& w = OpenTimed();
    AddStation(145050000, 40, 15000); // three steps wide, strongest in the middle
    ASSERT_TRUE(w.SearchSheet->SetSearchRange(145000000, 145100000));
    ClickTab(w.SearchSheet);
    Probe(w.SearchSheet).SearchStart()->click();
    const auto pass = [&] {
        for (int i = 0; i < 9; ++i) // 145.0 .. 145.1 and one step beyond
            Turns(1);
    };
    pass();
    pass();
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_EQ(Rows()[0].FreqHz, 145050000);
    EXPECT_TRUE(Rows()[0].Open);
    EXPECT_EQ(Rows()[0].Source, ActivitySource::Search);
    Station().PeakLevel = 0;
    pass();
    EXPECT_TRUE(Rows()[0].Open);
    pass();
    pass(); // the second quiet pass ends as this one begins
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_FALSE(Rows()[0].Open);
    EXPECT_EQ(ReadFile(ActivityFileName(Rows()[0].Start).c_str()),
              std::string(ActivityCsvHeader) + "\n" + ActivityCsvLine(Rows()[0]));
}
