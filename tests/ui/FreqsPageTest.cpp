// The Freqs page's tree and panel, acted on through the widgets.
#include "FreqsFixture.h"

#include "FreqText.h"

namespace {

TEST_F(FreqsTest, SelectingFillsThePanelWithoutChangingEntries) {
    TMain& w = OpenFreqs();
    EXPECT_EQ(w.SelectedEntry, w.RootEntry); // start-up shows the root
    EXPECT_FALSE(w.FreqMinFreq->isEnabled());
    EXPECT_FALSE(w.FreqMaxFreq->isEnabled());
    EXPECT_FALSE(w.FreqRange->isEnabled());
    EXPECT_EQ(Text(w.FreqMinFreq), "100kHz");
    EXPECT_EQ(Text(w.FreqMaxFreq), "2000MHz");

    FreqEntry* r1 = Select("R1");
    EXPECT_EQ(w.SelectedEntry, r1);
    EXPECT_EQ(Text(w.FreqMinFreq), "145.6125MHz");
    EXPECT_EQ(Text(w.FreqMaxFreq), "145.6125MHz");
    EXPECT_EQ(w.FreqStep->currentText().toStdString(), "12.5kHz");
    EXPECT_EQ(w.FreqModn->currentText().toStdString(), "NFM");
    EXPECT_TRUE(w.FreqMute->isChecked());
    EXPECT_FALSE(w.FreqAttn->isChecked());
    EXPECT_FALSE(w.FreqRange->isChecked());
    EXPECT_FALSE(w.FreqMaxFreq->isEnabled());
    EXPECT_TRUE(w.FreqMinFreq->isEnabled());

    FreqEntry* tower = Select("Tower"); // other switches, other mode
    EXPECT_TRUE(w.FreqAttn->isChecked());
    EXPECT_FALSE(w.FreqMute->isChecked());
    EXPECT_EQ(w.FreqModn->currentText().toStdString(), "AM");
    Select("Airband");
    EXPECT_TRUE(w.FreqRange->isChecked());
    EXPECT_TRUE(w.FreqMaxFreq->isEnabled());
    EXPECT_EQ(Text(w.FreqMaxFreq), "137MHz");

    EXPECT_EQ(r1->GetFlags(), 1 | FlagMute);
    EXPECT_EQ(tower->GetFlags(), 2 | FlagAttn);
    EXPECT_FALSE(w.FreqsChanged);
}

TEST_F(FreqsTest, EnterStoresWhatTheEntryAllowsAndShowsIt) {
    enum Field { From, To, Step };
    const struct {
        const char* Entry;
        Field Edit;
        const char* Typed;
        int32_t MinHz, MaxHz, StepHz;
    } cases[] = {
        {"Calling", From, "145.55MHz", 145550000, 145550000, 12500}, // To follows From
        {"SSB", From, "143MHz", 144000000, 144400000, 100},          // the parent's edge
        {"SSB", From, "abc", 144000000, 144400000, 100},             // 0: the same
        {"Tower", From, "100MHz", 118100000, 118100000, 25000},      // empty: unchanged
        {"Airband", To, "abc", 118000000, 137000000, 25000},         // empty: unchanged
        {"Airband", From, "120MHz", 118100000, 137000000, 25000},    // widened over Tower
        {"Airband", To, "200MHz", 118000000, 200000000, 25000},
        {"Calling", Step, "200kHz", 145500000, 145500000, 12500}, // the parent's step
        {"Calling", Step, "10Hz", 145500000, 145500000, 12500},
        {"High", Step, "200kHz", 1960000000, 1960000000, BlankEntryStep}, // the root's
    };
    for (const auto& c : cases) {
        TMain& w = OpenFreqs();
        FreqEntry* e = Select(c.Entry);
        ASSERT_NE(e, nullptr);
        if (c.Edit == Step) {
            TypeInto(w.FreqStep, c.Typed);
            QTest::keyClick(w.FreqStep->lineEdit(), Qt::Key_Return);
        } else {
            EnterText(c.Edit == From ? w.FreqMinFreq : w.FreqMaxFreq, c.Typed);
        }
        SCOPED_TRACE(std::string(c.Entry) + " " + c.Typed);
        EXPECT_EQ(e->GetMinFreq(), c.MinHz);
        EXPECT_EQ(e->GetMaxFreq(), c.MaxHz);
        EXPECT_EQ(e->GetStep(), c.StepHz);
        EXPECT_EQ(Text(w.FreqMinFreq), FreqToText(c.MinHz));
        EXPECT_EQ(Text(w.FreqMaxFreq), FreqToText(c.MaxHz));
        EXPECT_EQ(w.FreqStep->currentText().toStdString(), FreqToText(c.StepHz));
        Close();
    }
}

TEST_F(FreqsTest, RootKeepsItsRangeAndTakesStepAndSwitches) {
    TMain& w = OpenFreqs();
    w.FreqMinFreq->setText(QStringLiteral("150MHz")); // disabled; as if it had been typed
    w.FreqMaxFreq->setText(QStringLiteral("160MHz"));
    PickItem(w.FreqStep, "25kHz");
    w.FreqAuto->click();
    EXPECT_EQ(w.RootEntry->GetMinFreq(), MinEntryFreq);
    EXPECT_EQ(w.RootEntry->GetMaxFreq(), MaxEntryFreq);
    EXPECT_EQ(w.RootEntry->GetStep(), 25000);
    EXPECT_EQ(w.RootEntry->GetFlags() & FlagAuto, FlagAuto);
    EXPECT_EQ(Text(w.FreqMinFreq), "100kHz");
}

TEST_F(FreqsTest, RangeSwitch) {
    TMain& w = OpenFreqs();
    // Checked on a single frequency: nothing yet, until the upper edge is entered.
    FreqEntry* calling = Select("Calling");
    w.FreqRange->click();
    EXPECT_TRUE(w.FreqMaxFreq->isEnabled());
    EXPECT_TRUE(calling->IsSingle());
    EnterText(w.FreqMaxFreq, "145.6MHz");
    EXPECT_EQ(calling->GetMaxFreq(), 145600000);
    EXPECT_EQ(Item(calling)->icon(0).cacheKey(), w.FreqTree->Picture(PictureRange).cacheKey());

    // Unchecked on a range without children: a single frequency at its lower edge.
    FreqEntry* empty = Select("Empty band");
    w.FreqRange->click();
    EXPECT_EQ(empty->GetMinFreq(), 430000000);
    EXPECT_EQ(empty->GetMaxFreq(), 430000000);
    EXPECT_FALSE(w.FreqRange->isChecked());
    EXPECT_EQ(Item(empty)->icon(0).cacheKey(), w.FreqTree->Picture(PictureSingle).cacheKey());

    // Its children keep it a range over them, and the panel says so at once.
    FreqEntry* air = Select("Airband");
    w.FreqRange->click();
    EXPECT_EQ(air->GetMinFreq(), 118000000);
    EXPECT_EQ(air->GetMaxFreq(), 118100000);
    EXPECT_TRUE(w.FreqRange->isChecked());
    EXPECT_EQ(Text(w.FreqMaxFreq), "118.1MHz");
}

TEST_F(FreqsTest, StepPickedAppliesAtOnceTypedOnEnterOrLeaving) {
    TMain& w = OpenFreqs();
    Activate();
    FreqEntry* air = Select("Airband");
    PickItem(w.FreqStep, "12.5kHz");
    EXPECT_EQ(air->GetStep(), 12500);

    // Typing "6.25kHz" character by character stores nothing on the way ("6" is no step).
    w.FreqStep->lineEdit()->setFocus();
    TypeInto(w.FreqStep, "6.25kHz");
    EXPECT_EQ(air->GetStep(), 12500);
    QTest::keyClick(w.FreqStep->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(air->GetStep(), 6250);

    w.FreqStep->lineEdit()->setFocus();
    TypeInto(w.FreqStep, "9kHz");
    w.FreqAttn->setFocus(); // leaving the box applies it
    EXPECT_EQ(air->GetStep(), 9000);
}

TEST_F(FreqsTest, ModulationAndSwitchesApply) {
    TMain& w = OpenFreqs();
    FreqEntry* calling = Select("Calling");
    PickItem(w.FreqModn, "AM");
    EXPECT_EQ(calling->GetFlags() & ModulationMask, 2);
    w.FreqSquelch->click();
    w.FreqAttn->click();
    EXPECT_EQ(calling->GetFlags(), 2 | FlagSquelch | FlagAttn);
    w.FreqAttn->click();
    EXPECT_EQ(calling->GetFlags(), 2 | FlagSquelch);
    EXPECT_TRUE(w.FreqsChanged);

    // A mode without a name selects nothing and is kept; the operating bits are dropped.
    FreqEntry* tower = Find("Tower");
    tower->Store("Tower", 118100000, 118100000, 25000, 7 | 0x30);
    Select("Tower");
    EXPECT_EQ(w.FreqModn->currentIndex(), -1);
    w.FreqMute->click();
    EXPECT_EQ(tower->GetFlags(), 7 | FlagMute);
}

TEST_F(FreqsTest, RenameInPlaceMovesTheNodeToItsSortedPlace) {
    TMain& w = OpenFreqs();
    Activate();
    FreqEntry* band = Find("2m amateur band");
    EXPECT_EQ(NodeNames(band), (std::vector<std::string>{"Calling", "R1", "SSB"}));
    FreqEntry* r1 = Select("R1");
    w.FreqList->editItem(Item(r1));
    QLineEdit* editor = Editor();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "Alpha repeater");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the editor commits from the event loop
    EXPECT_EQ(r1->GetName(), "Alpha repeater");
    EXPECT_EQ(NodeNames(band), (std::vector<std::string>{"Alpha repeater", "Calling", "SSB"}));
    EXPECT_EQ(w.SelectedEntry, r1);

    // A name of blanks only is not taken.
    w.FreqList->editItem(Item(r1));
    editor = Editor();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "   ");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the editor commits from the event loop
    EXPECT_EQ(r1->GetName(), "Alpha repeater");
    EXPECT_EQ(Item(r1)->text(0).toStdString(), "Alpha repeater");
}

TEST_F(FreqsTest, NewMakesOneEntryInTheMiddleOfTheRange) {
    TMain& w = OpenFreqs();
    w.FreqNewMenu->trigger(); // the root is selected
    FreqEntry* made = w.SelectedEntry;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetName(), "New Entry");
    EXPECT_EQ(made->GetMinFreq(), 1000050000);
    EXPECT_EQ(made->GetParent(), w.RootEntry);
    EXPECT_EQ(Text(w.FreqMinFreq), "1000.05MHz");
    EXPECT_EQ(Shown(), "New Entry");

    w.FreqNewMenu->trigger(); // from the new single frequency: the same place, replaced
    int named = 0;
    for (FreqEntry* e = w.RootEntry->GetFirstChild(); e; e = e->GetNext())
        named += e->GetName() == "New Entry";
    EXPECT_EQ(named, 1);
    EXPECT_EQ(w.SelectedEntry->GetName(), "New Entry");
    EXPECT_EQ(w.SelectedEntry->GetParent(), w.RootEntry);

    Select("Airband");
    w.FreqNewMenu->trigger();
    EXPECT_EQ(w.SelectedEntry->GetMinFreq(), 127500000);
    EXPECT_EQ(w.SelectedEntry->GetFlags(), 2);
    EXPECT_EQ(w.SelectedEntry->GetParent(), Find("Airband"));
}

TEST_F(FreqsTest, CutAndPaste) {
    std::vector<const FreqEntry*> destroyed;
    EntryDestroyHook watch([&](const FreqEntry* e) { destroyed.push_back(e); });
    TMain& w = OpenFreqs();
    w.FreqCutMenu->trigger(); // the root: nothing
    EXPECT_EQ(w.CutEntry, nullptr);
    EXPECT_FALSE(w.FreqPasteMenu->isEnabled());

    FreqEntry* tower = Select("Tower");
    w.FreqCutMenu->trigger();
    EXPECT_EQ(w.CutEntry, tower);
    EXPECT_EQ(w.SelectedEntry, Find("Airband"));
    EXPECT_EQ(Item(tower), nullptr);
    EXPECT_TRUE(w.FreqPasteMenu->isEnabled());

    // A second Cut before any Paste: the first cut entry is gone for good.
    FreqEntry* calling = Select("Calling");
    w.FreqCutMenu->trigger();
    EXPECT_EQ(destroyed, std::vector<const FreqEntry*>{tower});
    EXPECT_EQ(w.CutEntry, calling);

    // Beside a single frequency, into its range, replacing the equal one there (S20, which
    // is selected: the panel then shows the pasted entry, never a destroyed one).
    FreqEntry* s20 = Select("S20");
    w.FreqPasteMenu->trigger();
    EXPECT_EQ(calling->GetParent(), Find("Simplex"));
    EXPECT_EQ(destroyed.back(), s20);
    EXPECT_EQ(Find("S20"), nullptr);
    EXPECT_EQ(w.CutEntry, nullptr);
    EXPECT_FALSE(w.FreqPasteMenu->isEnabled());
    QApplication::processEvents();
    EXPECT_EQ(w.SelectedEntry, calling);
    EXPECT_EQ(Shown(), "Calling");

    // Into a range.
    FreqEntry* r1 = Select("R1");
    w.FreqCutMenu->trigger();
    Select("Simplex");
    w.FreqPasteMenu->trigger();
    EXPECT_EQ(r1->GetParent(), Find("Simplex"));
    EXPECT_EQ(w.SelectedEntry, r1);

    // Refused by the single frequency and by its range: the cut entry stays held.
    FreqEntry* air = Select("Airband");
    w.FreqCutMenu->trigger();
    Select("R1");
    w.FreqPasteMenu->trigger();
    EXPECT_EQ(w.CutEntry, air);
    EXPECT_EQ(air->GetParent(), nullptr);
    EXPECT_TRUE(w.FreqPasteMenu->isEnabled());
    EXPECT_EQ(w.SelectedEntry, r1);
}

TEST_F(FreqsTest, SelectedEntryIsForgottenWhenItsEntryIsReplaced) {
    TMain& w = OpenFreqs();
    Select("S20");
    auto hit = w.RootEntry->New(); // as a search hit at the same frequency arrives
    hit->Store("Hit", 145500000, 145500000, 12500, 1);
    EXPECT_EQ(Find("Simplex")->Adopt(std::move(hit)), 1);
    EXPECT_NE(w.SelectedEntry, nullptr);
    QApplication::processEvents();
    ASSERT_NE(w.FreqList->currentItem(), nullptr);
    EXPECT_EQ(w.SelectedEntry,
              WinEntry::FindByNode(w.RootEntry, QtTreeView::NodeOf(w.FreqList->currentItem())));
    w.FreqAttn->click(); // applies to a living entry
    EXPECT_EQ(w.SelectedEntry->GetFlags() & FlagAttn, FlagAttn);
}

TEST_F(FreqsTest, ShortcutsWorkWhileTheTreeHasTheFocus) {
    TMain& w = OpenFreqs();
    Activate();
    FreqEntry* r1 = Select("R1");
    w.FreqList->setFocus();
    QTest::keyClick(w.FreqList, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(w.CutEntry, r1);
    QTest::keyClick(w.FreqList, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w.CutEntry, nullptr);
    EXPECT_EQ(r1->GetParent(), Find("2m amateur band"));
    QTest::keyClick(w.FreqList, Qt::Key_A, Qt::ControlModifier);
    ASSERT_NE(w.ScanRoot, nullptr);
    EXPECT_EQ(w.ScanRoot->GetFirstChild()->GetMinFreq(), 145612500);
    QTest::keyClick(w.FreqList, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(w.SelectedEntry->GetName(), "New Entry");

    // While a label is edited the keys belong to the editor.
    FreqEntry* calling = Select("Calling");
    w.FreqList->editItem(Item(calling));
    QLineEdit* editor = Editor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(w.CutEntry, nullptr);
    QTest::keyClick(editor, Qt::Key_Escape);

    // Elsewhere on the page too.
    w.FreqMinFreq->setFocus();
    QTest::keyClick(w.FreqMinFreq, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(w.CutEntry, nullptr);
}

} // namespace
