// The Scan page: the scan order, the histories, mute, tuning to a channel, the popup menu,
// and one drawn line.
#include "SearchScanFixture.h"

#include "FreqText.h"
#include "FreqsPage.h"
#include "IniFile.h"

#include <QAction>
#include <QListWidget>
#include <QPainter>
#include <QStatusBar>

class ScanPageTest : public SearchScanTest {
protected:
    // The window with the channels of freqsHz in the scan list, the Scan page current.
    MainWindow& OpenScanning(std::initializer_list<int32_t> freqsHz) {
        MainWindow& w = OpenStill();
        w.ScanSheet->AddToScanList(Group(freqsHz).get());
        ClickTab(w.ScanSheet);
        return w;
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        for (int i = 0; i < Window->ScanSheet->ScanList->count(); ++i)
            out.push_back(Window->ScanSheet->ScanList->item(i)->text().toStdString());
        return out;
    }
    int32_t* History(int index) const {
        return Window->Entries.ScanRoot->GetChild(index)->GetLevels();
    }
};

TEST_F(ScanPageTest, TheFirstStepTunesIndexOneThenTheListWraps) {
    MainWindow& w = OpenScanning({144100000, 144200000, 144300000});
    ScanPage& s = *w.ScanSheet;
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Ch0", "Ch1", "Ch2"}));
    const int32_t order[] = {144200000, 144300000, 144100000, 144200000};
    for (int32_t f : order) {
        Step();
        EXPECT_EQ(Sim->GetFrequency(), f);
    }
    EXPECT_EQ(s.ScanPos, 1);
    EXPECT_EQ(w.ProgressDisplay->text().toStdString(), "Scanning #2 (Ch1)");

    s.ScanClearMenuClick();
    Settle();
    Sim->Model().ClearCommands();
    Step(); // an empty list: nothing
    EXPECT_TRUE(Sim->Model().Commands().empty());
    s.AddToScanList(Group({144500000}).get());
    Step();
    Step(); // one channel: visited every step
    EXPECT_EQ(Sim->GetFrequency(), 144500000);
    EXPECT_EQ(History(0)[999], Sim->Model().Level() + 1);
    EXPECT_EQ(History(0)[998], Sim->Model().Level() + 1);
}

// The scan's turns go on while another page is current, without the receiver: each visited
// channel gets a "no sample", so the histories stay aligned in time and show the gap.
TEST_F(ScanPageTest, HistoriesGetNoSampleWhileAnotherPageIsCurrent) {
    MainWindow& w = OpenScanning({144100000, 144200000});
    AddStation(144100000, 30);
    AddStation(144200000, 50);
    // A pass is two turns: the engine's while scanning is current, else the window's ticks.
    auto pass = [&] {
        for (int i = 0; i < 2; ++i)
            w.CurrentPage == w.ScanSheet ? Step() : w.SearchTimerTimer();
    };
    pass();
    ClickTab(w.TuneSheet);
    Sim->Model().ClearCommands();
    pass();
    ClickTab(w.FreqSheet); // leaves the Tune page current
    pass();
    EXPECT_TRUE(Commands("RF").empty());
    ClickTab(w.ScanSheet);
    pass();
    const std::vector<int32_t> first(History(0) + 995, History(0) + 1000);
    const std::vector<int32_t> second(History(1) + 995, History(1) + 1000);
    EXPECT_EQ(first, (std::vector<int32_t>{-1, 31, -1, -1, 31}));
    EXPECT_EQ(second, (std::vector<int32_t>{-1, 51, -1, -1, 51}));
}

TEST_F(ScanPageTest, MuteMenuForcesMuteOtherwiseTheChannelsOwnSwitches) {
    const struct {
        bool Mute;
        int32_t ChannelFlags;
        int32_t Receiver; // mute and squelch bits the receiver ends with
    } cases[] = {
        {false, 1 | FlagSquelch, FlagSquelch},
        {false, 1, 0},
        {true, 1 | FlagSquelch, FlagMute},
        {true, 1, FlagMute},
    };
    MainWindow& w = OpenScanning({});
    ScanPage& s = *w.ScanSheet;
    for (const auto& c : cases) {
        if (s.ScanMuteMenu->isChecked() != c.Mute) s.ScanMuteMenuClick();
        s.ScanClearMenuClick();
        s.AddToScanList(Channel("One", 144100000, 12500, c.ChannelFlags).get());
        Step();
        EXPECT_EQ(Sim->GetFlags() & (FlagMute | FlagSquelch), c.Receiver)
            << c.Mute << " " << c.ChannelFlags;
    }
    EXPECT_TRUE(s.ScanMuteMenu->isChecked());
    Close();
    EXPECT_EQ(IniFile(Dir / "Tunerix.ini").ReadInt({"Scan", "Mute"}, -1), 1);
}

// A 12.5 kHz channel while the receiver steps in 25 kHz: the frequency rounded to the
// receiver's step would be 145.625 MHz.
TEST_F(ScanPageTest, ChannelsOffTheReceiversStepTuneTheirOwnStepFirst) {
    const struct {
        const char* Path;
        std::function<void(MainWindow&)> Do;
        bool OnTunePage; // the path tunes on the Tune page rather than scanning
    } paths[] = {
        {"scan step", [this](MainWindow&) { Step(); }, false},
        {"double click",
         [](MainWindow& w) {
             QListWidget* list = w.ScanSheet->ScanList;
             QApplication::processEvents(); // lays the lines out
             QRect r = list->visualItemRect(list->item(0));
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
             QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
         },
         true},
        {"enter", [](MainWindow& w) { QTest::keyClick(w.ScanSheet->ScanList, Qt::Key_Return); },
         true},
    };
    for (const auto& p : paths) {
        MainWindow& w = OpenStill();
        w.ScanSheet->AddToScanList(Channel("Channel", 145612500, 12500, 1).get());
        ClickTab(w.ScanSheet);
        Tune(145500000, 25000);
        w.ScanSheet->ScanList->setCurrentRow(0);
        p.Do(w);
        Settle();
        EXPECT_EQ(Sim->GetFrequency(), 145612500) << p.Path;
        EXPECT_EQ(Sim->GetStep(), 12500) << p.Path;
        QWidget* owner = p.OnTunePage ? static_cast<QWidget*>(w.TuneSheet) : w.ScanSheet;
        EXPECT_EQ(w.CurrentPage, owner) << p.Path;
        if (p.OnTunePage) {
            EXPECT_EQ(w.PageControl->currentWidget(), w.TuneSheet) << p.Path;
            EXPECT_EQ(w.TuneSheet->TuneFreq, 145612500) << p.Path;
        }
        Close();
    }
}

TEST_F(ScanPageTest, CutPasteAndClearKeepTheSelectionRules) {
    MainWindow& w = OpenScanning({144000000, 144100000, 144200000, 144300000, 144400000});
    ScanPage& s = *w.ScanSheet;
    s.ScanList->setCurrentRow(3);
    s.ScanCutMenu->trigger();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Ch0", "Ch1", "Ch2", "Ch4"}));
    EXPECT_EQ(s.ScanList->currentRow(), 2);
    EXPECT_TRUE(s.ScanPasteMenu->isEnabled());

    s.ScanList->setCurrentRow(0);
    s.ScanCutMenu->trigger(); // Ch3 is discarded, Ch0 held
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Ch1", "Ch2", "Ch4"}));
    EXPECT_EQ(s.ScanList->currentRow(), 0);
    EXPECT_EQ(s.ScanClip->GetName(), "Ch0");

    s.ScanPasteMenu->trigger(); // to the end, selected
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Ch1", "Ch2", "Ch4", "Ch0"}));
    EXPECT_EQ(s.ScanList->currentRow(), 3);
    EXPECT_FALSE(s.ScanPasteMenu->isEnabled());
    EXPECT_EQ(s.ScanClip, nullptr);

    s.ScanList->setCurrentRow(1);
    s.ScanCutMenu->trigger();
    s.ScanList->setCurrentRow(-1);
    s.ScanCutMenu->trigger(); // no selection: only discards the held channel
    EXPECT_EQ(s.ScanClip, nullptr);
    s.ScanPasteMenu->trigger();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Ch1", "Ch4", "Ch0"}));

    s.ScanList->setCurrentRow(2);
    s.ScanCutMenu->trigger();
    s.ScanClearMenu->trigger();
    EXPECT_TRUE(Lines().empty());
    s.ScanPasteMenu->trigger(); // the held channel survives Clear
    EXPECT_EQ(Lines(), std::vector<std::string>{"Ch0"});
    EXPECT_EQ(s.ScanList->currentRow(), 0);
}

TEST_F(ScanPageTest, AddingAChannelAgainKeepsItsPlaceWithAnEmptyHistory) {
    MainWindow& w = OpenScanning({144100000, 144200000});
    Step(); // Ch1 gets a history
    ASSERT_NE(History(1), nullptr);
    w.ScanSheet->AddToScanList(Channel("Again", 144200000, 12500).get());
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Ch0", "Again"}));
    EXPECT_EQ(History(1), nullptr);
}

TEST_F(ScanPageTest, DrawnLineShowsTextAndTheHistoryColumnByColumn) {
    MainWindow& w = OpenScanning({144100000, 144200000});
    ScanPage& s = *w.ScanSheet;
    FreqEntry* channel = w.Entries.ScanRoot->GetChild(1);
    int32_t* levels = channel->MakeLevels();
    levels[999] = 0;  // a failed reading: column 394, a dot in the text colour
    levels[998] = 64; // full level: column 393, a bar
    // levels[997] and before: no sample: column 392 a grey dot, 391 nothing
    const QPalette& pal = s.ScanList->palette();
    const QRgb text = pal.color(QPalette::WindowText).rgb();
    const QRgb grey = pal.color(QPalette::Disabled, QPalette::WindowText).rgb();
    const QRgb green = qRgb(128, 255, 128);
    auto draw = [&](int index, bool focused, int width) {
        QImage img(width, 32, QImage::Format_RGB32);
        img.fill(Qt::black);
        QPainter p(&img);
        s.ScanListDrawItem(p, index, QRect(0, 0, width, 32), focused);
        return img;
    };
    // n = 390 columns from x = 5, base = 32 - 8 = 24; a dot at base - 4, a full bar of
    // e = 17 from base - 5 - 8 to base - 3 + 8 (exclusive).
    const QImage line = draw(1, false, 400);
    for (int y = 0; y < 32; ++y) {
        EXPECT_EQ(line.pixel(394, y), y == 20 ? text : green) << "failed reading, row " << y;
        EXPECT_EQ(line.pixel(393, y), y >= 11 && y < 29 ? text : green) << "bar, row " << y;
        EXPECT_EQ(line.pixel(392, y), y == 20 ? grey : green) << "no sample, row " << y;
        EXPECT_EQ(line.pixel(391, y), green) << "no sample, even column, row " << y;
        EXPECT_EQ(line.pixel(395, y), green) << "right of the graph, row " << y;
    }
    bool textDrawn = false;
    for (int x = 2; x < 200 && !textDrawn; ++x)
        for (int y = 2; y < 12 && !textDrawn; ++y)
            textDrawn = line.pixel(x, y) != green;
    EXPECT_TRUE(textDrawn);

    EXPECT_EQ(draw(0, false, 400).pixel(399, 0), qRgb(255, 255, 255)); // even lines white
    EXPECT_EQ(draw(1, true, 400).pixel(399, 0), pal.color(QPalette::Highlight).rgb());
    // Wider than 1010: a grey dotted base line left of the oldest sample.
    const QImage wide = draw(1, false, 1100);
    EXPECT_EQ(wide.pixel(5 + 1, 20), grey);
    EXPECT_EQ(wide.pixel(5 + 2, 20), green);
}

// The result of an action stays readable while the scan runs (progress has a corner of its
// own), and the progress goes when the scan stops.
TEST_F(ScanPageTest, AResultSurvivesTheScansProgressWhichEndsWithTheScan) {
    MainWindow& w = OpenScanning({144100000, 144200000});
    w.ShowStatus(QStringLiteral("Saved 12 entries to Tunerix.frq"));
    for (int i = 0; i < 5; ++i) {
        Step();
        w.SearchTimerTimer();
    }
    EXPECT_EQ(w.StatusBar->currentMessage().toStdString(), "Saved 12 entries to Tunerix.frq");
    EXPECT_TRUE(w.ProgressDisplay->text().startsWith("Scanning #"));
    w.ScanSheet->ScanClearMenuClick(); // nothing left to scan
    Settle();
    EXPECT_TRUE(w.ProgressDisplay->text().isEmpty());
}
