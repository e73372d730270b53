// The Tune page and the frequency display, acted on through the widgets.
#include "WindowFixture.h"

#include "FreqBox.h"

#include "SearchPageProbe.h"

#include "ConsolePage.h"
#include "SearchPage.h"
#include "UpDownPair.h"

#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Presses keypad keys: digits and "." as they are, 'u' the units key, 'c' CLR.
void PressKeys(TunePage& t, const char* keys) {
    QPushButton* digits[] = {Control<QPushButton>(&t, "0"), Control<QPushButton>(&t, "1"),
                             Control<QPushButton>(&t, "2"), Control<QPushButton>(&t, "3"),
                             Control<QPushButton>(&t, "4"), Control<QPushButton>(&t, "5"),
                             Control<QPushButton>(&t, "6"), Control<QPushButton>(&t, "7"),
                             Control<QPushButton>(&t, "8"), Control<QPushButton>(&t, "9")};
    for (const char* k = keys; *k; ++k) {
        if (*k >= '0' && *k <= '9') digits[*k - '0']->click();
        if (*k == '.') Control<QPushButton>(&t, ".")->click();
        if (*k == 'u') Control<QPushButton>(&t, "M/k")->click();
        if (*k == 'c') Control<QPushButton>(&t, "CLR")->click();
    }
}

TEST_F(WindowTest, KeypadBuildsTheFrequencyText) {
    const struct {
        const char* Start;
        const char* Keys;
        const char* Text;
    } cases[] = {
        {"M", "c145.125", "145.125M"},
        {"M", "c145.125u", "145.125k"},
        {"M", "c145.125uu", "145.125"},
        {"M", "c145.125uuu", "145.125M"},
        {"M", "c1.2.3", "1.23M"},           // a second point changes nothing
        {"M", "c123456789", "123456789M"},  // full: 10 characters
        {"M", "c1234567890", "1234567890"}, // the letter is cut off: now hertz
        {"14M5", "2", "142M5"},             // digits go before a letter typed in the middle
        {"7k", "u", "7"},
        {"7K", "u", "7"},
        {"7m", "u", "7k"},
        {"", "5", "5"},
    };
    TunePage& t = *Open().TuneSheet;
    for (const auto& c : cases) {
        Control<QLineEdit>(&t, "Frequency")->setText(QString::fromLatin1(c.Start));
        PressKeys(t, c.Keys);
        EXPECT_EQ(Control<QLineEdit>(&t, "Frequency")->text().toStdString(), c.Text)
            << c.Start << " + " << c.Keys;
    }
}

TEST_F(WindowTest, EnterTunesAndResetsTheInput) {
    MainWindow& w = Open();
    TunePage& t = *w.TuneSheet;
    w.SearchTimer->stop(); // the gauge's level readings would be commands of their own
    Log.clear();
    PressKeys(t, "c145.125");
    Settle();
    EXPECT_TRUE(Log.empty()) << Log.front(); // the keypad alone sends nothing
    Control<QPushButton>(&t, "ENT")->click();
    Settle();
    ASSERT_FALSE(Log.empty());
    EXPECT_EQ(Log.front(), "RF0145125000");
    EXPECT_EQ(Control<QLineEdit>(&t, "Frequency")->text().toStdString(), "M");
    EXPECT_EQ(Display(), "145.12500MHz   [NFM]");

    QTest::keyClick(Control<QLineEdit>(&t, "Frequency"), Qt::Key_Home);
    QTest::keyClicks(Control<QLineEdit>(&t, "Frequency"), "10");
    QTest::keyClick(Control<QLineEdit>(&t, "Frequency"), Qt::Key_Return); // "10M": 10 MHz
    Settle();
    EXPECT_EQ(Sim->GetFrequency(), 10000000);
    EXPECT_TRUE(Boxes.empty());
    // Typed without a unit (the "M" deleted): MHz all the same.
    Control<QLineEdit>(&t, "Frequency")->setText(QStringLiteral("118.1"));
    Control<QPushButton>(&t, "ENT")->click();
    Settle();
    EXPECT_EQ(Sim->GetFrequency(), 118100000);
    Tune(10000000, 12500);

    // What the receiver cannot tune is told in red on the status bar, quoting the entry,
    // and nothing is sent; the next result's text is plain again.
    const char* mistyped[] = {"M", "3000M", "50k", "1.2.3M", "abc"};
    for (const char* text : mistyped) {
        Log.clear();
        Control<QLineEdit>(&t, "Frequency")->setText(QString::fromLatin1(text));
        Control<QPushButton>(&t, "ENT")->click();
        Settle();
        EXPECT_EQ(w.StatusBar->currentMessage().toStdString(),
                  std::string("Bad frequency supplied: \"") + text +
                      "\". Type one from 100kHz to 1950MHz, such as 145.5M.");
        EXPECT_TRUE(w.StatusBar->styleSheet().contains("color")) << text;
        EXPECT_EQ(Control<QLineEdit>(&t, "Frequency")->text().toStdString(), "M");
        EXPECT_TRUE(Log.empty()) << text << ": " << Log.front();
    }
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(Display(), "10.00000MHz   [NFM]");
    w.ShowStatus(QStringLiteral("Ready"));
    EXPECT_TRUE(w.StatusBar->styleSheet().isEmpty());
}

TEST_F(WindowTest, DisplayShowsMegahertzOrKilohertz) {
    const struct {
        int Hz, Modulation;
        const char* Text;
    } cases[] = {{1000000, 2, "1.00000MHz   [AM]"},      {999950, 2, "999.95kHz   [AM]"},
                 {100000, 2, "100.00kHz   [AM]"},        {1950000000, 0, "1950.00000MHz   [WFM]"},
                 {145125000, 1, "145.12500MHz   [NFM]"}, {7050000, 4, "7.05000MHz   [LSB]"}};
    Open();
    for (const auto& c : cases) {
        Tune(c.Hz, 50, c.Modulation);
        EXPECT_EQ(Display(), c.Text) << c.Hz;
    }
}

TEST_F(WindowTest, MuteAndSquelchExcludeEachOther) {
    TunePage& t = *Open().TuneSheet;
    auto click = [&](QCheckBox* box) {
        box->click();
        Settle();
        return Sim->GetFlags();
    };
    EXPECT_EQ(click(Control<QCheckBox>(&t, "Squelch")) & (FlagMute | FlagSquelch), FlagSquelch);
    EXPECT_EQ(click(Control<QCheckBox>(&t, "Mute")) & (FlagMute | FlagSquelch), FlagMute);
    EXPECT_TRUE(Control<QCheckBox>(&t, "Mute")->isChecked());
    EXPECT_FALSE(Control<QCheckBox>(&t, "Squelch")->isChecked());
    EXPECT_EQ(click(Control<QCheckBox>(&t, "Squelch")) & (FlagMute | FlagSquelch), FlagSquelch);
    EXPECT_FALSE(Control<QCheckBox>(&t, "Mute")->isChecked());
    EXPECT_EQ(click(Control<QCheckBox>(&t, "Squelch")) & (FlagMute | FlagSquelch), 0);
    EXPECT_TRUE(click(Control<QCheckBox>(&t, "Attenuator")) & FlagAttn);
    EXPECT_EQ(std::count(Log.begin(), Log.end(), "AT1"), 1);
}

TEST_F(WindowTest, AutoModeDisablesTheBoxesOfThePageShown) {
    MainWindow& w = Open();
    TunePage& t = *w.TuneSheet;
    SearchPageProbe s(*w.SearchSheet);
    Control<QCheckBox>(&t, "Auto Mode")->click();
    Settle();
    EXPECT_FALSE(Control<QComboBox>(&t, "Step")->isEnabled());
    EXPECT_FALSE(Control<QComboBox>(&t, "Modulation")->isEnabled());
    Control<QCheckBox>(&t, "Auto Mode")->click();
    Settle();
    EXPECT_TRUE(Control<QComboBox>(&t, "Step")->isEnabled());
    EXPECT_TRUE(Control<QComboBox>(&t, "Modulation")->isEnabled());
    ClickTab(w.SearchSheet);
    s.CheckAuto2()->click();
    Settle();
    EXPECT_FALSE(s.StepInput2()->isEnabled());
    EXPECT_FALSE(s.ModeInput2()->isEnabled());
    EXPECT_TRUE(Control<QComboBox>(&t, "Step")->isEnabled()); // the Tune set is not shown
}

// Writing a state into the controls raises their change signals; none may send a command.
TEST_F(WindowTest, DisplayingAStateSendsNoCommand) {
    MainWindow& w = Open();
    w.SearchTimer->stop(); // the gauge's level readings would be commands of their own
    // The receiver reads a state it did not have; only its delivery to the window is watched.
    auto deliverNewState = [&] {
        Settle();
        SimTuning& t = Sim->Model().State().Tuning;
        t = {t.FreqHz == 88000000 ? 162000000 : 88000000, t.StepHz == 25000 ? 50 : 25000,
             t.Modulation == 3 ? 0 : 3, !t.Auto, !t.Attn};
        Sim->Model().State().Muting =
            Sim->Model().State().Muting == MutingSquelch ? MutingMute : MutingSquelch;
        w.Engine().Post(w.CurrentOrigin(), [](AR8000& r) { r.Refresh(); });
        ASSERT_TRUE(w.Engine().WaitIdle()); // read, not yet delivered
        Log.clear();
        Settle(); // the state goes into the display and the controls of the page shown
        EXPECT_TRUE(Log.empty()) << Log.front();
    };
    for (QWidget* sheet :
         std::initializer_list<QWidget*>{w.TuneSheet, w.SearchSheet, w.TermSheet}) {
        ClickTab(sheet);
        deliverNewState();
    }
    ClickTab(w.TuneSheet);
    deliverNewState();
    const TunePage& t = *w.TuneSheet;
    const int g = Sim->GetFlags();
    EXPECT_EQ(Control<QComboBox>(&t, "Modulation")->currentIndex(), g & ModulationMask);
    EXPECT_EQ(Control<QCheckBox>(&t, "Attenuator")->isChecked(), (g & FlagAttn) != 0);
    EXPECT_EQ(Control<QCheckBox>(&t, "Auto Mode")->isChecked(), (g & FlagAuto) != 0);
    EXPECT_EQ(Control<QCheckBox>(&t, "Squelch")->isChecked(), (g & FlagSquelch) != 0);
    EXPECT_EQ(Control<QCheckBox>(&t, "Mute")->isChecked(), (g & FlagMute) != 0);
}

// A page's controls show its own settings, shown or not: a state for the Tune page goes into
// its set while the Console is shown, and the Search page's set keeps the Search settings.
TEST_F(WindowTest, EachPageShowsItsOwnSettings) {
    MainWindow& w = Open();
    ClickTab(w.TermSheet);
    const QString searchStep = Probe(w.SearchSheet).StepInput2()->currentText();
    Tune(100000000, 25000, 2);
    EXPECT_EQ(Display(), "100.00000MHz   [AM]");
    EXPECT_EQ(Control<QComboBox>(w.TuneSheet, "Step")->currentText().toStdString(), "25kHz");
    EXPECT_EQ(Control<QComboBox>(w.TuneSheet, "Modulation")->currentText().toStdString(), "AM");
    EXPECT_EQ(w.TuneSheet->Settings().FreqHz,
              100000000); // remembered for the page that owns the receiver
    EXPECT_EQ(Probe(w.SearchSheet).StepInput2()->currentText(), searchStep);
    EXPECT_EQ(Probe(w.SearchSheet).ModeInput2()->currentText().toStdString(), "NFM");
}

TEST_F(WindowTest, PickedStepAppliesAtOnceTypedStepOnEnter) {
    MainWindow& w = Open();
    TunePage& t = *w.TuneSheet;
    w.SearchTimer->stop(); // the gauge's level readings would be commands of their own
    Log.clear();
    PickItem(Control<QComboBox>(&t, "Step"), "25kHz");
    Settle();
    ASSERT_FALSE(Log.empty());
    EXPECT_EQ(Log.front(), "ST025000");
    EXPECT_EQ(Sim->GetStep(), 25000);
    EXPECT_EQ(Probe(w.SearchSheet).SearchStep, 12500); // the Search page keeps its own step

    Log.clear();
    TypeInto(Control<QComboBox>(&t, "Step"), "6.25kHz");
    Settle();
    EXPECT_TRUE(Log.empty()) << Log.front(); // nothing while typing: "6" alone would be 6 Hz
    QTest::keyClick(Control<QComboBox>(&t, "Step")->lineEdit(), Qt::Key_Return);
    Settle();
    EXPECT_EQ(Sim->GetStep(), 6250);
    EXPECT_EQ(std::count(Log.begin(), Log.end(), "ST006250"), 1); // once per Enter
    EXPECT_EQ(Control<QComboBox>(&t, "Step")->currentText().toStdString(), "6.25kHz");
    EXPECT_TRUE(Boxes.empty());

    TypeInto(Control<QComboBox>(&t, "Step"), "2000kHz");
    QTest::keyClick(Control<QComboBox>(&t, "Step")->lineEdit(), Qt::Key_Return);
    Settle();
    EXPECT_EQ(Boxes, std::vector<std::string>{"Bad frequency step supplied."});
    EXPECT_EQ(Sim->GetStep(), 6250);
    EXPECT_EQ(Control<QComboBox>(&t, "Step")->currentText().toStdString(), "6.25kHz");
}

// A bare number in the step box is hertz, and the box shows what it read. What is no step
// is marked and said on the status bar, and nothing is sent.
TEST_F(WindowTest, TypedStepIsReadAsHertzAndShownAsRead) {
    MainWindow& w = Open();
    TunePage& t = *w.TuneSheet;
    w.SearchTimer->stop();
    QComboBox* step = Control<QComboBox>(&t, "Step");
    const struct {
        const char* Typed;
        int32_t StepHz; // 0: refused
        const char* Shown;
        const char* Said;
    } cases[] = {
        {"25000", 25000, "25kHz", ""},
        {"6250", 6250, "6.25kHz", ""},
        {"12.5k", 12500, "12.5kHz", ""},
        {"12.5", 0, "12.5",
         "Step: \"12.5\" is not a step: type it in whole hertz (12500) or with its unit (12.5k)"},
        {"abc", 0, "abc",
         "Step: \"abc\" is not a step: type it in whole hertz (12500) or with its unit (12.5k)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        Settle();
        const int32_t before = Sim->GetStep();
        w.StatusBar->clearMessage();
        Log.clear();
        TypeInto(step, c.Typed);
        QTest::keyClick(step->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(step->currentText().toStdString(), c.Shown); // at once, before the receiver
        Settle();
        EXPECT_EQ(Sim->GetStep(), c.StepHz ? c.StepHz : before);
        EXPECT_EQ(step->currentText().toStdString(), c.Shown);
        EXPECT_EQ(w.StatusBar->currentMessage().toStdString(), c.Said);
        EXPECT_EQ(step->lineEdit()->palette().color(QPalette::Base) == RefusedColour,
                  c.StepHz == 0);
        if (!c.StepHz) {
            EXPECT_TRUE(Log.empty()) << Log.front();
        }
    }
    EXPECT_TRUE(Boxes.empty());
    PickItem(step, "50kHz"); // a step picked takes the mark off
    Settle();
    EXPECT_EQ(Sim->GetStep(), 50000);
    EXPECT_NE(step->lineEdit()->palette().color(QPalette::Base), RefusedColour);
}

TEST_F(WindowTest, TypedStepAppliesWhenTheBoxLosesTheFocus) {
    MainWindow& w = Open();
    TunePage& t = *w.TuneSheet;
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    Control<QComboBox>(&t, "Step")->lineEdit()->setFocus();
    TypeInto(Control<QComboBox>(&t, "Step"), "9kHz");
    Settle();
    EXPECT_EQ(Sim->GetStep(), 12500);
    Control<QLineEdit>(&t, "Frequency")->setFocus();
    Settle();
    EXPECT_EQ(Sim->GetStep(), 9000);
}

TEST_F(WindowTest, ModulationBoxSetsTheModulation) {
    TunePage& t = *Open().TuneSheet;
    Log.clear();
    Control<QComboBox>(&t, "Modulation")->setCurrentIndex(2);
    Settle();
    ASSERT_FALSE(Log.empty());
    EXPECT_EQ(Log.front(), "MD2");
    EXPECT_EQ(Display(), "145.50000MHz   [AM]");
}

TEST_F(WindowTest, EachArrowPressSendsOneStepCommand) {
    TunePage& t = *Open().TuneSheet;
    Log.clear();
    for (int i = 0; i < 15; ++i)
        Control<UpDownPair>(&t, "Manual tuning")->RightArrow->click();
    Settle();
    EXPECT_EQ(std::count(Log.begin(), Log.end(), "\x1E"), 15);
    EXPECT_EQ(Sim->GetFrequency(), 145500000 + 15 * 12500);
    Log.clear();
    Control<UpDownPair>(&t, "Manual tuning")->LeftArrow->click();
    Settle();
    EXPECT_EQ(std::count(Log.begin(), Log.end(), "\x1F"), 1);
    EXPECT_EQ(std::count(Log.begin(), Log.end(), "\x1E"), 0);
    EXPECT_EQ(Display(), "145.67500MHz   [NFM]");
}

} // namespace

// Typing on the Tune page builds the frequency as the keypad does: digits and the point
// before the unit letter, a typed unit letter in the unit's place, other characters ignored;
// Enter tunes. Digits typed while another control of the page has the focus go there too.
TEST_F(WindowTest, TypedFrequenciesGoInAsTheKeypadPutsThem) {
    MainWindow& w = Open();
    TunePage& t = *w.TuneSheet;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_TRUE(Control<QLineEdit>(&t, "Frequency")
                    ->hasFocus()); // the keyboard reaches the entry from the start
    const struct {
        const char* Typed;
        const char* Shown;
        int32_t TunedHz; // 0: refused, the receiver stays where it was
    } cases[] = {
        {"145.5", "145.5M", 145500000},
        {"118.1m", "118.1M", 118100000},
        {"525k", "525k", 525000},
        {"145.5mk", "145.5k", 145500}, // as typed, off the 12.5 kHz grid
        {"50k", "50k", 0},             // below the receiver's range
        {"1.2.5", "1.25M", 1250000},
        {"12x3", "123M", 123000000},
    };
    for (const auto& c : cases) {
        Settle();
        const int32_t before = Sim->GetFrequency();
        Control<QPushButton>(&t, "CLR")->click();
        QTest::keyClicks(Control<QLineEdit>(&t, "Frequency"), QString::fromLatin1(c.Typed));
        EXPECT_EQ(Control<QLineEdit>(&t, "Frequency")->text().toStdString(), c.Shown) << c.Typed;
        QTest::keyClick(Control<QLineEdit>(&t, "Frequency"), Qt::Key_Return);
        Settle();
        EXPECT_EQ(Sim->GetFrequency(), c.TunedHz ? c.TunedHz : before) << c.Typed;
        EXPECT_EQ(Control<QLineEdit>(&t, "Frequency")->text().toStdString(), "M") << c.Typed;
    }
    Control<QCheckBox>(&t, "Attenuator")->setFocus();
    QTest::keyClicks(Control<QCheckBox>(&t, "Attenuator"), "14");
    EXPECT_EQ(Control<QLineEdit>(&t, "Frequency")->text().toStdString(), "14M");
    EXPECT_TRUE(Control<QLineEdit>(&t, "Frequency")->hasFocus());
}

// Up and Down step once, Page Up and Page Down ten steps, from the entry and from the
// frequency display; a burst of wheel notches over the display is one move.
TEST_F(WindowTest, KeysAndTheWheelStepTheReceiver) {
    MainWindow& w = Open();
    TunePage& t = *w.TuneSheet;
    Tune(145000000, 12500);
    const struct {
        QWidget* Target;
        Qt::Key Key;
        int32_t Moved;
    } cases[] = {
        {Control<QLineEdit>(&t, "Frequency"), Qt::Key_Up, 12500},
        {Control<QLineEdit>(&t, "Frequency"), Qt::Key_Down, -12500},
        {Control<QLineEdit>(&t, "Frequency"), Qt::Key_PageUp, 125000},
        {Control<QLineEdit>(&t, "Frequency"), Qt::Key_PageDown, -125000},
        {w.FreqDisplay, Qt::Key_Up, 12500},
        {w.FreqDisplay, Qt::Key_PageDown, -125000},
    };
    for (const auto& c : cases) {
        Settle();
        const int32_t before = Sim->GetFrequency();
        c.Target->setFocus();
        QTest::keyClick(c.Target, c.Key);
        Settle();
        EXPECT_EQ(Sim->GetFrequency(), before + c.Moved) << c.Key;
    }
    Settle();
    const int32_t before = Sim->GetFrequency();
    Sim->Model().ClearCommands();
    for (int i = 0; i < 3; ++i) {
        QWheelEvent notch(QPointF(5, 5), w.FreqDisplay->mapToGlobal(QPointF(5, 5)), QPoint(),
                          QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w.FreqDisplay, &notch);
    }
    QTest::qWait(200); // the burst is sent once it has ended
    Settle();
    EXPECT_EQ(Sim->GetFrequency(), before + 3 * 12500);
    int tunes = 0;
    for (const std::string& c : Sim->Model().Commands())
        tunes += c.rfind("RF", 0) == 0;
    EXPECT_EQ(tunes, 1);
}
