// The Scan page: the scan order, the histories, mute, tuning to a channel, the popup menu,
// the drawn lines, the mark of the sampled line and the levels shown.
#include "SearchScanFixture.h"

#include "ScanPageProbe.h"
#include "UpDownPair.h"

#include <QToolButton>

#include "FreqText.h"
#include "FreqsPage.h"
#include "IniFile.h"
#include "ScanListFile.h"
#include "Settings.h"

#include <QAction>
#include <QFontInfo>
#include <QListWidget>
#include <QPainter>
#include <QStatusBar>

#include <sys/stat.h>

#include <filesystem>

class ScanPageTest : public SearchScanTest {
protected:
    // The window with the channels of freqsHz in the scan list, the Scan page shown and
    // scanning.
    MainWindow& OpenScanning(std::initializer_list<int32_t> freqsHz) {
        MainWindow& w = OpenStill();
        w.ScanSheet->AddToScanList(Group(freqsHz).get());
        ClickTab(w.ScanSheet);
        Press(w.ScanSheet, "Scan/Stop");
        return w;
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        for (int i = 0; i < Probe(Window->ScanSheet).ScanList()->count(); ++i)
            out.push_back(Probe(Window->ScanSheet).ScanList()->item(i)->text().toStdString());
        return out;
    }
    int32_t* History(int index) const { return Window->Db.ScanList().GetChild(index)->GetLevels(); }
};

TEST_F(ScanPageTest, TheFirstStepTunesIndexOneThenTheListWraps) {
    MainWindow& w = OpenScanning({144100000, 144200000, 144300000});
    ScanPageProbe s(*w.ScanSheet);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Ch0", "Ch1", "Ch2"}));
    const int32_t order[] = {144200000, 144300000, 144100000, 144200000};
    for (int32_t f : order) {
        Step();
        EXPECT_EQ(Sim->GetFrequency(), f);
    }
    EXPECT_EQ(s.ScanPos, 1);
    EXPECT_EQ(w.ProgressDisplay->text().toStdString(),
              "Scanning #2 (Ch1) · level " + std::to_string(Sim->Model().Level() * 100 / 64) +
                  " %");

    s.ScanClearMenu()->trigger();
    Settle();
    Sim->Model().ClearCommands();
    Step(); // an empty list: nothing
    EXPECT_TRUE(Sim->Model().Commands().empty());
    s.Page.AddToScanList(Group({144500000}).get());
    Step();
    Step(); // one channel: visited every step
    EXPECT_EQ(Sim->GetFrequency(), 144500000);
    EXPECT_EQ(History(0)[999], Sim->Model().Level() + 1);
    EXPECT_EQ(History(0)[998], Sim->Model().Level() + 1);
}

// The scan's turns go on while another page is current, without the receiver: each visited
// channel gets a "no sample", so the histories stay aligned in time and show the gap. A page
// only shown leaves the scan running.
TEST_F(ScanPageTest, HistoriesGetNoSampleWhileAnotherPageIsCurrent) {
    MainWindow& w = OpenScanning({144100000, 144200000});
    AddStation(144100000, 30);
    AddStation(144200000, 50);
    // A pass is two turns: the engine's while scanning is current, else the window's ticks.
    auto pass = [&] {
        for (int i = 0; i < 2; ++i)
            w.Current == w.ScanSheet ? Step() : w.SearchTimerTimer();
    };
    pass();
    ClickTab(w.TuneSheet);
    pass(); // shown only: still scanning
    Control<UpDownPair>(w.TuneSheet, "Manual tuning")->RightArrow->click();
    Settle();
    ASSERT_EQ(w.Current, w.TuneSheet);
    Sim->Model().ClearCommands();
    pass();
    ClickTab(w.FreqSheet); // leaves the Tune page current
    pass();
    ClickTab(w.ScanSheet); // and so does the Scan page, only shown
    pass();
    EXPECT_TRUE(Commands("RF").empty());
    Press(w.ScanSheet, "Scan/Stop");
    pass();
    const std::vector<int32_t> first(History(0) + 993, History(0) + 1000);
    const std::vector<int32_t> second(History(1) + 993, History(1) + 1000);
    EXPECT_EQ(first, (std::vector<int32_t>{-1, 31, 31, -1, -1, -1, 31}));
    EXPECT_EQ(second, (std::vector<int32_t>{-1, 51, 51, -1, -1, -1, 51}));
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
    MainWindow& w = OpenScanning({144100000}); // scanning, through every Clear
    ScanPageProbe s(*w.ScanSheet);
    for (const auto& c : cases) {
        if (s.ScanMuteMenu()->isChecked() != c.Mute) s.ScanMuteMenu()->trigger();
        s.ScanClearMenu()->trigger();
        s.Page.AddToScanList(Channel("One", 144100000, 12500, c.ChannelFlags).get());
        Step();
        EXPECT_EQ(Sim->GetFlags() & (FlagMute | FlagSquelch), c.Receiver)
            << c.Mute << " " << c.ChannelFlags;
    }
    EXPECT_TRUE(s.ScanMuteMenu()->isChecked());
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
             QListWidget* list = Probe(w.ScanSheet).ScanList();
             QApplication::processEvents(); // lays the lines out
             QRect r = list->visualItemRect(list->item(0));
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
             QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
         },
         true},
        {"enter",
         [](MainWindow& w) { QTest::keyClick(Probe(w.ScanSheet).ScanList(), Qt::Key_Return); },
         true},
    };
    for (const auto& p : paths) {
        MainWindow& w = OpenStill();
        w.ScanSheet->AddToScanList(Channel("Channel", 145612500, 12500, 1).get());
        ClickTab(w.ScanSheet);
        Press(w.ScanSheet, "Scan/Stop");
        Tune(145500000, 25000);
        Probe(w.ScanSheet).ScanList()->setCurrentRow(0);
        p.Do(w);
        Settle();
        EXPECT_EQ(Sim->GetFrequency(), 145612500) << p.Path;
        EXPECT_EQ(Sim->GetStep(), 12500) << p.Path;
        ReceiverClient* owner =
            p.OnTunePage ? static_cast<ReceiverClient*>(w.TuneSheet) : w.ScanSheet;
        EXPECT_EQ(w.Current, owner) << p.Path;
        if (p.OnTunePage) {
            EXPECT_EQ(w.PageControl->currentWidget(), w.TuneSheet) << p.Path;
            EXPECT_EQ(w.TuneSheet->Settings().FreqHz, 145612500) << p.Path;
        }
        Close();
    }
}

TEST_F(ScanPageTest, CutPasteAndClearKeepTheSelectionRules) {
    MainWindow& w = OpenScanning({144000000, 144100000, 144200000, 144300000, 144400000});
    ScanPageProbe s(*w.ScanSheet);
    s.ScanList()->setCurrentRow(3);
    s.ScanCutMenu()->trigger();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Ch0", "Ch1", "Ch2", "Ch4"}));
    EXPECT_EQ(s.ScanList()->currentRow(), 2);
    EXPECT_TRUE(s.ScanPasteMenu()->isEnabled());

    s.ScanList()->setCurrentRow(0);
    s.ScanCutMenu()->trigger(); // Ch3 is discarded, Ch0 held
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Ch1", "Ch2", "Ch4"}));
    EXPECT_EQ(s.ScanList()->currentRow(), 0);
    EXPECT_TRUE(w.Db.HasScanClip()); // Ch0, as the paste shows

    s.ScanPasteMenu()->trigger(); // to the end, selected
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Ch1", "Ch2", "Ch4", "Ch0"}));
    EXPECT_EQ(s.ScanList()->currentRow(), 3);
    EXPECT_FALSE(s.ScanPasteMenu()->isEnabled());
    EXPECT_FALSE(w.Db.HasScanClip());

    s.ScanList()->setCurrentRow(1);
    s.ScanCutMenu()->trigger();
    s.ScanList()->setCurrentRow(-1);
    s.ScanCutMenu()->trigger(); // no selection: only discards the held channel
    EXPECT_FALSE(w.Db.HasScanClip());
    s.ScanPasteMenu()->trigger();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Ch1", "Ch4", "Ch0"}));

    s.ScanList()->setCurrentRow(2);
    s.ScanCutMenu()->trigger();
    s.ScanClearMenu()->trigger();
    EXPECT_TRUE(Lines().empty());
    s.ScanPasteMenu()->trigger(); // the held channel survives Clear
    EXPECT_EQ(Lines(), std::vector<std::string>{"Ch0"});
    EXPECT_EQ(s.ScanList()->currentRow(), 0);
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
    ScanPageProbe s(*w.ScanSheet);
    FreqEntry* channel = w.Db.ScanList().GetChild(1);
    int32_t* levels = channel->MakeLevels();
    levels[999] = 0;  // a failed reading: column 394, a dot in the text colour
    levels[998] = 64; // full level: column 393, a bar
    // levels[997] and before: no sample: column 392 a grey dot, 391 nothing
    const QPalette& pal = s.ScanList()->palette();
    const QRgb text = pal.color(QPalette::WindowText).rgb();
    const QRgb grey = pal.color(QPalette::Disabled, QPalette::WindowText).rgb();
    const QRgb green = qRgb(128, 255, 128);
    // The graph alone, on the odd lines' colour, in a line of 32 rows.
    auto history = [&](int width) {
        QImage img(width, 32, QImage::Format_RGB32);
        img.fill(green);
        QPainter p(&img);
        s.DrawHistory(p, levels, QRect(0, 0, width, 32), text, grey);
        return img;
    };
    const int height = ScanPage::LineHeight(QFontMetrics(s.ScanList()->font()));
    auto draw = [&](int index, bool focused, int width) {
        QImage img(width, height, QImage::Format_RGB32);
        img.fill(Qt::black);
        QPainter p(&img);
        s.ScanListDrawItem(p, index, QRect(0, 0, width, height), focused);
        return img;
    };
    // n = 390 columns from x = 5, base = 32 - 8 = 24; a dot at base - 4, a full bar of
    // e = 17 from base - 5 - 8 to base - 3 + 8 (exclusive).
    const QImage graph = history(400);
    for (int y = 0; y < 32; ++y) {
        EXPECT_EQ(graph.pixel(394, y), y == 20 ? text : green) << "failed reading, row " << y;
        EXPECT_EQ(graph.pixel(393, y), y >= 11 && y < 29 ? text : green) << "bar, row " << y;
        EXPECT_EQ(graph.pixel(392, y), y == 20 ? grey : green) << "no sample, row " << y;
        EXPECT_EQ(graph.pixel(391, y), green) << "no sample, even column, row " << y;
        EXPECT_EQ(graph.pixel(395, y), green) << "right of the graph, row " << y;
    }
    // The drawn line: the caption in its text row, the graph below.
    const QImage line = draw(1, false, 400);
    bool textDrawn = false;
    for (int x = 6; x < 200 && !textDrawn; ++x)
        for (int y = 2; y < height / 2 && !textDrawn; ++y)
            textDrawn = line.pixel(x, y) != green;
    EXPECT_TRUE(textDrawn);
    EXPECT_EQ(line.pixel(393, height - height / 4 - 4), text); // the bar
    EXPECT_EQ(line.pixel(392, height - height / 4 - 4), grey); // the no-sample dot

    EXPECT_EQ(draw(0, false, 400).pixel(399, 0), qRgb(255, 255, 255)); // even lines white
    EXPECT_EQ(draw(1, true, 400).pixel(399, 0), pal.color(QPalette::Highlight).rgb());
    // Wider than 1010: a grey dotted base line left of the oldest sample.
    const QImage wide = history(1100);
    EXPECT_EQ(wide.pixel(5 + 1, 20), grey);
    EXPECT_EQ(wide.pixel(5 + 2, 20), green);
}

// Lines take the application's font size and grow with it: the text row stays within the
// line and above the tallest bar of the graph.
TEST_F(ScanPageTest, LinesFitTheApplicationsFont) {
    const QFont original = QApplication::font();
    struct Restore {
        QFont Font;
        ~Restore() { QApplication::setFont(Font); }
    } restore{original};
    int previous = 0;
    for (int points : {6, 9, 14, 24}) {
        QFont font = original;
        font.setPointSize(points);
        QApplication::setFont(font);
        MainWindow& w = OpenScanning({});
        ScanPageProbe s(*w.ScanSheet);
        s.Page.AddToScanList(Channel("Qgjpy|", 144100000, 12500).get()); // no history
        s.Page.AddToScanList(Channel("Full", 144200000, 12500).get());
        std::fill_n(w.Db.ScanList().GetChild(1)->MakeLevels(), LevelCount, 64);
        QApplication::processEvents(); // lays the lines out
        const int height = s.ScanList()->visualItemRect(s.ScanList()->item(0)).height();
        EXPECT_EQ(QFontInfo(s.ScanList()->font()).pointSize(), points);
        EXPECT_GT(height, previous) << points << " points";
        previous = height;

        const int width = s.ScanList()->viewport()->width();
        const QRgb text = s.ScanList()->palette().color(QPalette::WindowText).rgb();
        const QRgb outside = qRgb(255, 0, 255);
        // The line's text: where the drawn line differs from its graph alone, in a picture
        // reaching below the line.
        auto picture = [&](int index, bool withText) {
            QImage img(width, height + 40, QImage::Format_RGB32);
            img.fill(outside);
            QPainter p(&img);
            const QRect rect(0, 0, width, height);
            if (withText) {
                s.ScanListDrawItem(p, index, rect, false);
            } else {
                p.fillRect(rect, index % 2 ? QColor(128, 255, 128) : QColor(Qt::white));
                const QRgb grey =
                    s.ScanList()->palette().color(QPalette::Disabled, QPalette::WindowText).rgb();
                s.DrawHistory(p, w.Db.ScanList().GetChild(index)->GetLevels(), rect, text, grey);
            }
            return img;
        };
        const QImage line = picture(0, true);
        const QImage graph = picture(0, false);
        int textTop = height, textBottom = -1;
        for (int y = 0; y < line.height(); ++y)
            for (int x = 0; x < width; ++x)
                if (line.pixel(x, y) != graph.pixel(x, y)) {
                    textTop = std::min(textTop, y);
                    textBottom = std::max(textBottom, y);
                }
        const QImage bars = picture(1, false);
        int barTop = height;
        for (int y = 0; y < height && barTop == height; ++y)
            if (bars.pixel(width / 2, y) == text) barTop = y;
        EXPECT_LE(textTop, textBottom) << points << " points: no text drawn";
        EXPECT_LT(textBottom, barTop) << points << " points";
        EXPECT_LT(barTop, height) << points << " points";
        Close();
    }
}

// The line of the channel the latest sample was for is marked, and every line says its
// channel's last level, in percent of the receiver's range.
TEST_F(ScanPageTest, TheSampledLineIsMarkedAndLinesShowTheirLastLevel) {
    MainWindow& w = OpenScanning({144100000, 144200000, 144300000});
    ScanPageProbe s(*w.ScanSheet);
    AddStation(144100000, 16);
    AddStation(144200000, 32);
    AddStation(144300000, 63);
    auto marked = [&] {
        std::vector<int> out;
        for (int i = 0; i < s.ScanList()->count(); ++i)
            if (s.Page.LineText(i).Sampled) out.push_back(i);
        return out;
    };
    auto levels = [&] {
        std::vector<std::string> out;
        for (int i = 0; i < s.ScanList()->count(); ++i)
            out.push_back(s.Page.LineText(i).Level.toStdString());
        return out;
    };
    EXPECT_EQ(marked(), std::vector<int>{});
    EXPECT_EQ(levels(), (std::vector<std::string>{"", "", ""}));
    const struct {
        int Marked;
        std::vector<std::string> Levels;
    } steps[] = {
        {1, {"", "50%", ""}},
        {2, {"", "50%", "98%"}},
        {0, {"25%", "50%", "98%"}},
        {1, {"25%", "50%", "98%"}},
    };
    for (const auto& step : steps) {
        Step();
        EXPECT_EQ(marked(), std::vector<int>{step.Marked});
        EXPECT_EQ(levels(), step.Levels) << "marked " << step.Marked;
    }
    EXPECT_EQ(s.Page.LineText(2).Caption.simplified().toStdString(), "Ch2 144.3MHz [NFM]");

    // Drawn: the mark at the line's start, the level at its right end of the text row.
    const int height = ScanPage::LineHeight(QFontMetrics(s.ScanList()->font()));
    const int width = 400;
    auto draw = [&](int index) {
        QImage img(width, height, QImage::Format_RGB32);
        img.fill(Qt::black);
        QPainter p(&img);
        s.ScanListDrawItem(p, index, QRect(0, 0, width, height), false);
        return img;
    };
    // Anything on an even line's white at the text row's right end, above the tallest bar.
    auto levelDrawn = [&](const QImage& line) {
        const int digits = QFontMetrics(s.ScanList()->font()).horizontalAdvance("100%");
        for (int x = width - digits; x < width; ++x)
            for (int y = 0; y < height / 2 - 5; ++y)
                if (line.pixel(x, y) != qRgb(255, 255, 255)) return true;
        return false;
    };
    const QImage sampled = draw(1);
    const QImage other = draw(2);
    EXPECT_EQ(sampled.pixel(1, height / 2), qRgb(220, 0, 0));
    EXPECT_EQ(other.pixel(1, height / 2), qRgb(255, 255, 255));
    EXPECT_TRUE(levelDrawn(other));
    s.ScanClearMenu()->trigger();
    s.Page.AddToScanList(Group({144100000}).get());
    EXPECT_FALSE(levelDrawn(draw(0)));       // no reading yet
    EXPECT_EQ(marked(), std::vector<int>{}); // a new list: no sample yet
}

// The level shown is the newest reading: turns without one keep it standing.
TEST_F(ScanPageTest, TheLevelShownIsTheNewestReading) {
    const struct {
        std::vector<int32_t> Newest; // the history's newest samples, the newest last
        const char* Level;
    } cases[] = {
        {{}, ""},          {{-1, -1}, ""},       // gaps only
        {{0, 0}, ""},                            // failed readings only
        {{1}, "0%"},                             // level 0
        {{64}, "98%"},                           // level 63 of 0..63
        {{33, 49}, "75%"}, {{33, 0, -1}, "50%"}, // a failed reading and a gap since
    };
    MainWindow& w = OpenScanning({144100000});
    for (const auto& c : cases) {
        int32_t* levels = w.Db.ScanList().GetChild(0)->MakeLevels();
        std::fill_n(levels, LevelCount, NoLevelSample);
        std::copy(c.Newest.begin(), c.Newest.end(), levels + LevelCount - c.Newest.size());
        EXPECT_EQ(w.ScanSheet->LineText(0).Level.toStdString(), c.Level) << c.Level;
    }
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
    Probe(w.ScanSheet).ScanClearMenu()->trigger(); // nothing left to scan
    Settle();
    EXPECT_EQ(w.ProgressDisplay->text().toStdString(), "Tuned");
}

// The list is kept in its own file as it changes, and the next start scans it in its order.
TEST_F(ScanPageTest, TheScanListIsKeptAcrossARestart) {
    MainWindow& w = OpenScanning({144100000, 144200000, 144300000});
    ScanPageProbe s(*w.ScanSheet);
    s.ScanList()->setCurrentRow(0);
    s.ScanCutMenu()->trigger();
    s.ScanPasteMenu()->trigger(); // Ch0 now last
    w.ScanSheet->AddToScanList(Channel("Tower", 118100000, 25000, 2 | FlagAttn).get());
    Close();
    EXPECT_TRUE(std::filesystem::is_regular_file(Dir / ScanFileName));

    MainWindow& again = OpenStill();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Ch1", "Ch2", "Ch0", "Tower"}));
    const FreqEntry* tower = again.Db.ScanList().GetChild(3);
    ASSERT_NE(tower, nullptr);
    EXPECT_EQ(tower->GetMinFreq(), 118100000);
    EXPECT_EQ(tower->GetStep(), 25000);
    EXPECT_EQ(tower->GetFlags(), 2 | FlagAttn);
    Press(again.ScanSheet, "Scan/Stop");
    Step();
    EXPECT_EQ(Sim->GetFrequency(), 144300000); // index one of the list read
    // Emptied, it stays empty.
    Probe(again.ScanSheet).ScanClearMenu()->trigger();
    Close();
    OpenStill();
    EXPECT_TRUE(Lines().empty());
}

// A scan file that cannot be read: an empty list and a message; the frequency database is
// read as ever, and the file is left for the user to recover.
TEST_F(ScanPageTest, AScanFileThatCannotBeReadGivesAnEmptyListAndSaysSo) {
    const std::string tree = "2m\t144MHz-146MHz\tNFM\t.\t12.5kHz\n"
                             "\tCalling\t145.5MHz\tNFM\t.\t12.5kHz\n";
    WriteFile(FrqFileName, tree);
    ASSERT_EQ(::mkfifo((Dir / ScanFileName).c_str(), 0600), 0);
    MainWindow& w = OpenStill();
    EXPECT_TRUE(Lines().empty());
    const std::string said = w.StatusBar->currentMessage().toStdString();
    EXPECT_NE(said.find("The scan list could not be read from " + (Dir / ScanFileName).string()),
              std::string::npos)
        << said;
    EXPECT_EQ(w.Db.EntryCount(), 2u);
    ASSERT_NE(w.Db.Root().GetFirstChild(), nullptr);
    EXPECT_EQ(w.Db.Root().GetFirstChild()->GetName(), "2m");
    w.ScanSheet->AddToScanList(&w.Db.Root());
    EXPECT_EQ(Lines(), std::vector<std::string>{"Calling"});
    Close();
    EXPECT_TRUE(std::filesystem::is_fifo(Dir / ScanFileName));
    EXPECT_EQ(ReadFile(FrqFileName), tree);
}
