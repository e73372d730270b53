// The Tune page and the frequency display, acted on through the widgets.
#include "WindowFixture.h"

#include "UpDownPair.h"

#include <QToolButton>

#include <algorithm>

namespace {

// Presses keypad keys: digits and "." as they are, 'u' the units key, 'c' CLR.
void PressKeys(TMain& w, const char* keys) {
    QPushButton* digits[] = {w.Tune0Button, w.Tune1Button, w.Tune2Button, w.Tune3Button,
                             w.Tune4Button, w.Tune5Button, w.Tune6Button, w.Tune7Button,
                             w.Tune8Button, w.Tune9Button};
    for (const char* k = keys; *k; ++k) {
        if (*k >= '0' && *k <= '9') digits[*k - '0']->click();
        if (*k == '.') w.TuneDotButton->click();
        if (*k == 'u') w.TuneUnitsButton->click();
        if (*k == 'c') w.TuneClearButton->click();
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
    TMain& w = Open();
    for (const auto& c : cases) {
        w.FreqInput->setText(QString::fromLatin1(c.Start));
        PressKeys(w, c.Keys);
        EXPECT_EQ(w.FreqInput->text().toStdString(), c.Text) << c.Start << " + " << c.Keys;
    }
}

TEST_F(WindowTest, EnterTunesAndResetsTheInput) {
    TMain& w = Open();
    Log.clear();
    PressKeys(w, "c145.125");
    EXPECT_TRUE(Log.empty()); // the keypad alone sends nothing
    w.TuneEnterButton->click();
    EXPECT_EQ(Log.front(), "RF0145125000");
    EXPECT_EQ(w.FreqInput->text().toStdString(), "M");
    EXPECT_EQ(Display(), "145.12500MHz   [NFM]");

    QTest::keyClick(w.FreqInput, Qt::Key_Home);
    QTest::keyClicks(w.FreqInput, "10");
    QTest::keyClick(w.FreqInput, Qt::Key_Return); // "10M": 10 MHz
    EXPECT_EQ(w.Receiver->GetFrequency(), 10000000);
    EXPECT_TRUE(Boxes.empty());

    w.TuneEnterButton->click(); // bare "M" is 0 Hz
    EXPECT_EQ(Boxes, std::vector<std::string>{"Bad frequency supplied."});
    EXPECT_EQ(w.FreqInput->text().toStdString(), "M");
    EXPECT_EQ(Display(), "10.00000MHz   [NFM]");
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
    TMain& w = Open();
    w.CheckSquelch->click();
    EXPECT_EQ(w.Receiver->GetFlags() & (FlagMute | FlagSquelch), FlagSquelch);
    w.CheckMute->click();
    EXPECT_EQ(w.Receiver->GetFlags() & (FlagMute | FlagSquelch), FlagMute);
    EXPECT_TRUE(w.CheckMute->isChecked());
    EXPECT_FALSE(w.CheckSquelch->isChecked());
    w.CheckSquelch->click();
    EXPECT_EQ(w.Receiver->GetFlags() & (FlagMute | FlagSquelch), FlagSquelch);
    EXPECT_FALSE(w.CheckMute->isChecked());
    w.CheckSquelch->click();
    EXPECT_EQ(w.Receiver->GetFlags() & (FlagMute | FlagSquelch), 0);
    w.CheckAttn->click();
    EXPECT_TRUE(w.Receiver->GetFlags() & FlagAttn);
    EXPECT_EQ(std::count(Log.begin(), Log.end(), "AT1"), 1);
}

TEST_F(WindowTest, AutoModeDisablesTheBoxesOfThePageShown) {
    TMain& w = Open();
    w.CheckAuto->click();
    EXPECT_FALSE(w.StepInput->isEnabled());
    EXPECT_FALSE(w.ModeInput->isEnabled());
    w.CheckAuto->click();
    EXPECT_TRUE(w.StepInput->isEnabled());
    EXPECT_TRUE(w.ModeInput->isEnabled());
    ClickTab(w.SearchSheet);
    w.CheckAuto2->click();
    EXPECT_FALSE(w.StepInput2->isEnabled());
    EXPECT_FALSE(w.ModeInput2->isEnabled());
    EXPECT_TRUE(w.StepInput->isEnabled()); // the Tune set is not shown
}

// Writing a state into the controls raises their change signals; none may send a command.
TEST_F(WindowTest, DisplayingAStateSendsNoCommand) {
    TMain& w = Open();
    for (QWidget* sheet : {w.TuneSheet, w.SearchSheet, w.TermSheet}) {
        ClickTab(sheet);
        SimTuning& t = Sim->Model().State().Tuning;
        t = {t.FreqHz == 88000000 ? 162000000 : 88000000, t.StepHz == 25000 ? 50 : 25000,
             t.Modulation == 3 ? 0 : 3, !t.Auto, !t.Attn};
        Sim->Model().State().Muting =
            Sim->Model().State().Muting == MutingSquelch ? MutingMute : MutingSquelch;
        w.Receiver->Refresh();
        Log.clear();
        w.UpdateDisplay();
        EXPECT_TRUE(Log.empty()) << Log.front();
    }
    ClickTab(w.TuneSheet);
    Log.clear();
    w.UpdateDisplay();
    EXPECT_TRUE(Log.empty());
    const int g = w.Receiver->GetFlags();
    EXPECT_EQ(w.ModeInput->currentIndex(), g & ModulationMask);
    EXPECT_EQ(w.CheckAttn->isChecked(), (g & FlagAttn) != 0);
    EXPECT_EQ(w.CheckAuto->isChecked(), (g & FlagAuto) != 0);
    EXPECT_EQ(w.CheckSquelch->isChecked(), (g & FlagSquelch) != 0);
    EXPECT_EQ(w.CheckMute->isChecked(), (g & FlagMute) != 0);
}

TEST_F(WindowTest, PageNotShownKeepsItsControls) {
    TMain& w = Open();
    ClickTab(w.TermSheet);
    const QString step = w.StepInput->currentText();
    Tune(100000000, 25000, 2);
    EXPECT_EQ(Display(), "100.00000MHz   [AM]");
    EXPECT_EQ(w.StepInput->currentText(), step);
    EXPECT_EQ(w.TuneFreq, 100000000); // remembered for the page that owns the receiver
}

TEST_F(WindowTest, PickedStepAppliesAtOnceTypedStepOnEnter) {
    TMain& w = Open();
    Log.clear();
    PickItem(w.StepInput, "25kHz");
    EXPECT_EQ(Log.front(), "ST025000");
    EXPECT_EQ(w.Receiver->GetStep(), 25000);
    EXPECT_EQ(w.SearchStep, 12500); // the Search page keeps its own step

    Log.clear();
    TypeInto(w.StepInput, "6.25kHz");
    EXPECT_TRUE(Log.empty()); // nothing while typing: "6" alone would be 6 Hz
    QTest::keyClick(w.StepInput->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(w.Receiver->GetStep(), 6250);
    EXPECT_EQ(w.StepInput->currentText().toStdString(), "6.25kHz");
    EXPECT_TRUE(Boxes.empty());

    TypeInto(w.StepInput, "2000kHz");
    QTest::keyClick(w.StepInput->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(Boxes, std::vector<std::string>{"Bad frequency step supplied."});
    EXPECT_EQ(w.Receiver->GetStep(), 6250);
    EXPECT_EQ(w.StepInput->currentText().toStdString(), "6.25kHz");
}

TEST_F(WindowTest, TypedStepAppliesWhenTheBoxLosesTheFocus) {
    TMain& w = Open();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.StepInput->lineEdit()->setFocus();
    TypeInto(w.StepInput, "9kHz");
    EXPECT_EQ(w.Receiver->GetStep(), 12500);
    w.FreqInput->setFocus();
    EXPECT_EQ(w.Receiver->GetStep(), 9000);
}

TEST_F(WindowTest, ModulationBoxSetsTheModulation) {
    TMain& w = Open();
    Log.clear();
    w.ModeInput->setCurrentIndex(2);
    EXPECT_EQ(Log.front(), "MD2");
    EXPECT_EQ(Display(), "145.50000MHz   [AM]");
}

TEST_F(WindowTest, EachArrowPressSendsOneStepCommand) {
    TMain& w = Open();
    Log.clear();
    for (int i = 0; i < 15; ++i)
        w.UpDown1->RightArrow->click();
    EXPECT_EQ(std::count(Log.begin(), Log.end(), "\x1E"), 15);
    EXPECT_EQ(w.Receiver->GetFrequency(), 145500000 + 15 * 12500);
    Log.clear();
    w.UpDown1->LeftArrow->click();
    EXPECT_EQ(std::count(Log.begin(), Log.end(), "\x1F"), 1);
    EXPECT_EQ(std::count(Log.begin(), Log.end(), "\x1E"), 0);
    EXPECT_EQ(Display(), "145.67500MHz   [NFM]");
}

} // namespace
