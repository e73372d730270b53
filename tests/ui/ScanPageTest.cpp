// The Scan page: the scan order, the histories, mute, tuning to a channel, the popup menu,
// and one drawn line.
#include "SearchScanFixture.h"

#include "FreqText.h"
#include "IniFile.h"

#include <QAction>
#include <QListWidget>
#include <QPainter>
#include <QStatusBar>

class ScanPageTest : public SearchScanTest {
protected:
    // The window with the channels of freqsHz in the scan list, the Scan page current.
    TMain& OpenScanning(std::initializer_list<int32_t> freqsHz) {
        TMain& w = OpenStill();
        w.AddToScanList(Group(freqsHz).get());
        ClickTab(w.ScanSheet);
        return w;
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        for (int i = 0; i < Window->ScanList->count(); ++i)
            out.push_back(Window->ScanList->item(i)->text().toStdString());
        return out;
    }
    int32_t* History(int index) const { return Window->ScanRoot->GetChild(index)->GetLevels(); }
};

TEST_F(ScanPageTest, TheFirstStepTunesIndexOneThenTheListWraps) {
    TMain& w = OpenScanning({144100000, 144200000, 144300000});
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Ch0", "Ch1", "Ch2"}));
    const int32_t order[] = {144200000, 144300000, 144100000, 144200000};
    for (int32_t f : order) {
        w.ScanTick();
        EXPECT_EQ(w.Receiver->GetFrequency(), f);
    }
    EXPECT_EQ(w.ScanPos, 1);
    EXPECT_EQ(w.StatusBar->currentMessage().toStdString(), "Scanning #2 (Ch1)");

    w.ScanClearMenuClick();
    Sim->Model().ClearCommands();
    w.ScanTick(); // an empty list: nothing
    EXPECT_TRUE(Sim->Model().Commands().empty());
    w.AddToScanList(Group({144500000}).get());
    w.ScanTick();
    w.ScanTick(); // one channel: visited every tick
    EXPECT_EQ(w.Receiver->GetFrequency(), 144500000);
    EXPECT_EQ(History(0)[999], Sim->Model().Level() + 1);
    EXPECT_EQ(History(0)[998], Sim->Model().Level() + 1);
}

TEST_F(ScanPageTest, HistoriesGetNoSampleWhileAnotherPageIsCurrent) {
    TMain& w = OpenScanning({144100000, 144200000});
    AddStation(144100000, 30);
    AddStation(144200000, 50);
    auto pass = [&] {
        w.ScanTick();
        w.ScanTick();
    };
    pass();
    ClickTab(w.TuneSheet);
    Sim->Model().ClearCommands();
    pass();
    EXPECT_TRUE(Commands("RF").empty());
    ClickTab(w.FreqSheet); // leaves the Tune page current
    pass();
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
    TMain& w = OpenScanning({});
    for (const auto& c : cases) {
        if (w.ScanMuteMenu->isChecked() != c.Mute) w.ScanMuteMenuClick();
        w.ScanClearMenuClick();
        w.AddToScanList(Channel("One", 144100000, 12500, c.ChannelFlags).get());
        w.ScanTick();
        EXPECT_EQ(w.Receiver->GetFlags() & (FlagMute | FlagSquelch), c.Receiver)
            << c.Mute << " " << c.ChannelFlags;
    }
    EXPECT_TRUE(w.ScanMuteMenu->isChecked());
    Close();
    EXPECT_EQ(IniFile(Dir / "Tunerix.ini").ReadInt({"Scan", "Mute"}, -1), 1);
}

// A 12.5 kHz channel while the receiver steps in 25 kHz: the frequency rounded to the
// receiver's step would be 145.625 MHz.
TEST_F(ScanPageTest, ChannelsOffTheReceiversStepTuneTheirOwnStepFirst) {
    const struct {
        const char* Path;
        std::function<void(ScanPageTest&, TMain&)> Do;
        QWidget* TMain::*Page;
    } paths[] = {
        {"scan step", [](ScanPageTest&, TMain& w) { w.ScanTick(); }, &TMain::ScanSheet},
        {"double click",
         [](ScanPageTest&, TMain& w) {
             QApplication::processEvents(); // lays the lines out
             QRect r = w.ScanList->visualItemRect(w.ScanList->item(0));
             QTest::mouseClick(w.ScanList->viewport(), Qt::LeftButton, {}, r.center());
             QTest::mouseDClick(w.ScanList->viewport(), Qt::LeftButton, {}, r.center());
         },
         &TMain::TuneSheet},
        {"enter", [](ScanPageTest&, TMain& w) { QTest::keyClick(w.ScanList, Qt::Key_Return); },
         &TMain::TuneSheet},
    };
    for (const auto& p : paths) {
        TMain& w = OpenStill();
        w.AddToScanList(Channel("Channel", 145612500, 12500, 1).get());
        ClickTab(w.ScanSheet);
        Tune(145500000, 25000);
        w.ScanList->setCurrentRow(0);
        p.Do(*this, w);
        EXPECT_EQ(w.Receiver->GetFrequency(), 145612500) << p.Path;
        EXPECT_EQ(w.Receiver->GetStep(), 12500) << p.Path;
        EXPECT_EQ(w.CurrentPage, w.*p.Page) << p.Path;
        if (w.*p.Page == w.TuneSheet) {
            EXPECT_EQ(w.PageControl->currentWidget(), w.TuneSheet) << p.Path;
            EXPECT_EQ(w.TuneFreq, 145612500) << p.Path;
        }
        Close();
    }
}

TEST_F(ScanPageTest, CutPasteAndClearKeepTheSelectionRules) {
    TMain& w = OpenScanning({144000000, 144100000, 144200000, 144300000, 144400000});
    w.ScanList->setCurrentRow(3);
    w.ScanCutMenu->trigger();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Ch0", "Ch1", "Ch2", "Ch4"}));
    EXPECT_EQ(w.ScanList->currentRow(), 2);
    EXPECT_TRUE(w.ScanPasteMenu->isEnabled());

    w.ScanList->setCurrentRow(0);
    w.ScanCutMenu->trigger(); // Ch3 is discarded, Ch0 held
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Ch1", "Ch2", "Ch4"}));
    EXPECT_EQ(w.ScanList->currentRow(), 0);
    EXPECT_EQ(w.ScanClip->GetName(), "Ch0");

    w.ScanPasteMenu->trigger(); // to the end, selected
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Ch1", "Ch2", "Ch4", "Ch0"}));
    EXPECT_EQ(w.ScanList->currentRow(), 3);
    EXPECT_FALSE(w.ScanPasteMenu->isEnabled());
    EXPECT_EQ(w.ScanClip, nullptr);

    w.ScanList->setCurrentRow(1);
    w.ScanCutMenu->trigger();
    w.ScanList->setCurrentRow(-1);
    w.ScanCutMenu->trigger(); // no selection: only discards the held channel
    EXPECT_EQ(w.ScanClip, nullptr);
    w.ScanPasteMenu->trigger();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Ch1", "Ch4", "Ch0"}));

    w.ScanList->setCurrentRow(2);
    w.ScanCutMenu->trigger();
    w.ScanClearMenu->trigger();
    EXPECT_TRUE(Lines().empty());
    w.ScanPasteMenu->trigger(); // the held channel survives Clear
    EXPECT_EQ(Lines(), std::vector<std::string>{"Ch0"});
    EXPECT_EQ(w.ScanList->currentRow(), 0);
}

TEST_F(ScanPageTest, AddingAChannelAgainKeepsItsPlaceWithAnEmptyHistory) {
    TMain& w = OpenScanning({144100000, 144200000});
    w.ScanTick(); // Ch1 gets a history
    ASSERT_NE(History(1), nullptr);
    w.AddToScanList(Channel("Again", 144200000, 12500).get());
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Ch0", "Again"}));
    EXPECT_EQ(History(1), nullptr);
}

TEST_F(ScanPageTest, DrawnLineShowsTextAndTheHistoryColumnByColumn) {
    TMain& w = OpenScanning({144100000, 144200000});
    FreqEntry* channel = w.ScanRoot->GetChild(1);
    int32_t* levels = channel->MakeLevels();
    levels[999] = 0;  // a failed reading: column 394, a dot in the text colour
    levels[998] = 64; // full level: column 393, a bar
    // levels[997] and before: no sample: column 392 a grey dot, 391 nothing
    const QPalette& pal = w.ScanList->palette();
    const QRgb text = pal.color(QPalette::WindowText).rgb();
    const QRgb grey = pal.color(QPalette::Disabled, QPalette::WindowText).rgb();
    const QRgb green = qRgb(128, 255, 128);
    auto draw = [&](int index, bool focused, int width) {
        QImage img(width, 32, QImage::Format_RGB32);
        img.fill(Qt::black);
        QPainter p(&img);
        w.ScanListDrawItem(p, index, QRect(0, 0, width, 32), focused);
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
