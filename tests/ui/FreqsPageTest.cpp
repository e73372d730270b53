// The Freqs page's tree and panel, acted on through the widgets.
#include "FreqsFixture.h"

#include "FreqsPageProbe.h"

#include "FreqBox.h"
#include "FreqFile.h"
#include "FreqText.h"
#include "Lockouts.h"

#include <QMenu>
#include <QMimeData>

#include <algorithm>

namespace {

TEST_F(FreqsTest, SelectingFillsThePanelWithoutChangingEntries) {
    FreqsPageProbe f(*OpenFreqs().FreqSheet);
    EXPECT_EQ(f.SelectedEntry, f.Page.RootEntry()); // start-up shows the root
    EXPECT_FALSE(f.FreqMinFreq()->isEnabled());
    EXPECT_FALSE(f.FreqMaxFreq()->isEnabled());
    EXPECT_FALSE(f.FreqRange()->isEnabled());
    EXPECT_EQ(Text(f.FreqMinFreq()), "100kHz");
    EXPECT_EQ(Text(f.FreqMaxFreq()), "2000MHz");

    FreqEntry* r1 = Select("R1");
    EXPECT_EQ(f.SelectedEntry, r1);
    EXPECT_EQ(Text(f.FreqMinFreq()), "145.6125MHz");
    EXPECT_EQ(Text(f.FreqMaxFreq()), "145.6125MHz");
    EXPECT_EQ(f.FreqStep()->currentText().toStdString(), "12.5kHz");
    EXPECT_EQ(f.FreqModn()->currentText().toStdString(), "NFM");
    EXPECT_TRUE(f.FreqMute()->isChecked());
    EXPECT_FALSE(f.FreqAttn()->isChecked());
    EXPECT_FALSE(f.FreqRange()->isChecked());
    EXPECT_FALSE(f.FreqMaxFreq()->isEnabled());
    EXPECT_TRUE(f.FreqMinFreq()->isEnabled());

    FreqEntry* tower = Select("Tower"); // other switches, other mode
    EXPECT_TRUE(f.FreqAttn()->isChecked());
    EXPECT_FALSE(f.FreqMute()->isChecked());
    EXPECT_EQ(f.FreqModn()->currentText().toStdString(), "AM");
    Select("Airband");
    EXPECT_TRUE(f.FreqRange()->isChecked());
    EXPECT_TRUE(f.FreqMaxFreq()->isEnabled());
    EXPECT_EQ(Text(f.FreqMaxFreq()), "137MHz");

    EXPECT_EQ(r1->GetFlags(), 1 | FlagMute);
    EXPECT_EQ(tower->GetFlags(), 2 | FlagAttn);
    EXPECT_FALSE(f.FreqsChanged());
}

// A bare number is MHz in the From and To boxes, hertz in the step box. What cannot be read,
// and what the tree refuses, changes nothing: the typed text stays in the field to be put
// right, the field is marked, and the status bar says why, in red.
TEST_F(FreqsTest, EnterStoresWhatTheEntryAllowsAndShowsIt) {
    enum Field { From, To, Step };
    const struct {
        const char* Entry;
        Field Edit;
        const char* Typed;
        int32_t MinHz, MaxHz, StepHz;
        const char* Refused; // why, or null when taken
        const char* Changed = ""; // taken, but stored otherwise than typed: why
    } cases[] = {
        {"Calling", From, "145.55MHz", 145550000, 145550000, 12500, nullptr}, // To follows From
        {"SSB", From, "143MHz", 144000000, 144400000, 100, nullptr,           // the parent's edge
         "From 143 MHz lies outside the folder's range 144–146 MHz: it is 144 MHz"},
        {"Calling", From, "145.55", 145550000, 145550000, 12500, nullptr}, // bare: MHz
        {"Calling", From, "145550k", 145550000, 145550000, 12500, nullptr},
        {"SSB", From, "abc", 144100000, 144400000, 100,
         "From: \"abc\" is not a frequency: type it in MHz (145.5) or with its unit (7000k, "
         "7.074M)"},
        {"Tower", From, "100MHz", 118100000, 118100000, 25000,
         "100 MHz is outside the folder's range 118–137 MHz"},
        {"Calling", From, "150MHz", 145500000, 145500000, 12500,
         "150 MHz is outside the folder's range 144–146 MHz"},
        {"Calling", From, "150", 145500000, 145500000, 12500,
         "150 MHz is outside the folder's range 144–146 MHz"},
        {"Airband", To, "abc", 118000000, 137000000, 25000,
         "To: \"abc\" is not a frequency: type it in MHz (145.5) or with its unit (7000k, "
         "7.074M)"},
        {"Airband", To, "110", 118000000, 137000000, 25000,
         "118–110 MHz is no range: From lies above To"},
        {"Airband", From, "120MHz", 118100000, 137000000, 25000, nullptr, // widened over Tower
         "From 120 MHz would leave out entries it holds: it is 118.1 MHz"},
        {"Airband", To, "200MHz", 118000000, 200000000, 25000, nullptr},
        {"Calling", Step, "200kHz", 145500000, 145500000, 12500, nullptr, // the parent's step
         "A step of 200kHz is outside 50Hz–100kHz: it is the folder's 12.5kHz"},
        {"Calling", Step, "10Hz", 145500000, 145500000, 12500, nullptr,
         "A step of 10Hz is outside 50Hz–100kHz: it is the folder's 12.5kHz"},
        {"Calling", Step, "6250", 145500000, 145500000, 6250, nullptr}, // bare: hertz
        {"Calling", Step, "6.25", 145500000, 145500000, 12500,
         "Step: \"6.25\" is not a step: type it in whole hertz (12500) or with its unit "
         "(12.5k)"},
        {"High", Step, "200kHz", 1960000000, 1960000000, BlankEntryStep, nullptr, // the root's
         "A step of 200kHz is outside 50Hz–100kHz: it is the folder's 49.975kHz"},
    };
    for (const auto& c : cases) {
        MainWindow& w = OpenFreqs();
        FreqsPageProbe f(*w.FreqSheet);
        FreqEntry* e = Select(c.Entry);
        ASSERT_NE(e, nullptr);
        const std::string before = TreeText("before.frq");
        w.StatusBar->clearMessage(); // "Frequencies from Tunerix.frq"
        QLineEdit* field = c.Edit == Step   ? f.FreqStep()->lineEdit()
                           : c.Edit == From ? f.FreqMinFreq()
                                            : f.FreqMaxFreq();
        if (c.Edit == Step) {
            TypeInto(f.FreqStep(), c.Typed);
            QTest::keyClick(f.FreqStep()->lineEdit(), Qt::Key_Return);
        } else {
            EnterText(field, c.Typed);
        }
        SCOPED_TRACE(std::string(c.Entry) + " " + c.Typed);
        EXPECT_EQ(e->GetMinFreq(), c.MinHz);
        EXPECT_EQ(e->GetMaxFreq(), c.MaxHz);
        EXPECT_EQ(e->GetStep(), c.StepHz);
        EXPECT_EQ(field->palette().color(QPalette::Base) == RefusedColour, c.Refused != nullptr);
        if (c.Refused) {
            EXPECT_EQ(Text(field), c.Typed);
            EXPECT_EQ(Status(), c.Refused);
            EXPECT_TRUE(w.StatusBar->styleSheet().contains("#c00000"));
            EXPECT_EQ(TreeText("after.frq"), before);
            EXPECT_FALSE(f.FreqsChanged());
            EXPECT_EQ(f.Db.History().count(), 0);
        } else {
            EXPECT_EQ(Status(), c.Changed);
            EXPECT_EQ(Text(f.FreqMinFreq()), FreqToText(c.MinHz));
            EXPECT_EQ(Text(f.FreqMaxFreq()), FreqToText(c.MaxHz));
            EXPECT_EQ(f.FreqStep()->currentText().toStdString(), FreqToText(c.StepHz));
        }
        Close();
    }
}

TEST_F(FreqsTest, RootKeepsItsRangeAndTakesStepAndSwitches) {
    FreqsPageProbe f(*OpenFreqs().FreqSheet);
    f.FreqMinFreq()->setText(QStringLiteral("150MHz")); // disabled; as if it had been typed
    f.FreqMaxFreq()->setText(QStringLiteral("160MHz"));
    PickItem(f.FreqStep(), "25kHz");
    f.FreqAuto()->click();
    EXPECT_EQ(f.Page.RootEntry()->GetMinFreq(), MinEntryFreq);
    EXPECT_EQ(f.Page.RootEntry()->GetMaxFreq(), MaxEntryFreq);
    EXPECT_EQ(f.Page.RootEntry()->GetStep(), 25000);
    EXPECT_EQ(f.Page.RootEntry()->GetFlags() & FlagAuto, FlagAuto);
    EXPECT_EQ(Text(f.FreqMinFreq()), "100kHz");
}

TEST_F(FreqsTest, ColumnsShowFrequencyModulationAndStep) {
    FreqsPageProbe f(*OpenFreqs().FreqSheet);
    const QTreeView& tree = *f.FreqList();
    EXPECT_FALSE(tree.isHeaderHidden());
    ASSERT_EQ(Model()->columnCount({}), TreeColumnCount);
    std::vector<std::string> captions;
    for (int c = 0; c < TreeColumnCount; ++c)
        captions.push_back(
            Model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().toStdString());
    EXPECT_EQ(captions, (std::vector<std::string>{"Name", "Frequency", "Modulation", "Step"}));

    // Entries the panel has changed show their new values.
    f.FreqNewMenu()->trigger(); // under the root, at the receiver's 145.5 MHz NFM 12.5 kHz
    Select("Tower");
    EnterText(f.FreqMinFreq(), "118.25MHz");
    PickItem(f.FreqModn(), "NFM");
    Select("Calling");
    f.FreqRange()->click();
    EnterText(f.FreqMaxFreq(), "145.6MHz");
    Select("Airband");
    PickItem(f.FreqStep(), "12.5kHz");
    Select("Empty band");
    f.FreqRange()->click();

    const struct {
        const char* Entry;
        const char* Frequency;
        const char* Modulation;
        const char* Step;
    } cases[] = {
        {"All Frequencies", "100kHz-2000MHz", "WFM", ""}, // a folder with the blank step
        {"SSB", "144.1MHz-144.4MHz", "USB", "100Hz"},
        {"MW", "531kHz-1.602MHz", "AM", "9kHz"},
        {"R1", "145.6125MHz", "NFM", "12.5kHz"},
        {"New Entry", "145.5MHz", "NFM", "12.5kHz"}, // a single frequency tunes by it
        {"Tower", "118.25MHz", "NFM", "25kHz"},
        {"Calling", "145.5MHz-145.6MHz", "NFM", "12.5kHz"},
        {"Airband", "118MHz-137MHz", "AM", "12.5kHz"},
        {"Empty band", "430MHz", "NFM", "25kHz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Entry);
        const QModelIndex item = Item(Find(c.Entry));
        ASSERT_TRUE(item.isValid());
        EXPECT_EQ(TextOf(item, ColumnName), c.Entry);
        EXPECT_EQ(TextOf(item, ColumnFrequency), c.Frequency);
        EXPECT_EQ(TextOf(item, ColumnModulation), c.Modulation);
        EXPECT_EQ(TextOf(item, ColumnStep), c.Step);
    }
    // The short columns fit their widest texts; the name has the rest.
    QApplication::processEvents(); // the header fits its columns from the event loop
    const QAbstractItemView& view = tree;
    for (int c = ColumnFrequency; c < TreeColumnCount; ++c)
        EXPECT_GE(tree.columnWidth(c), view.sizeHintForColumn(c)) << c;
    EXPECT_GT(tree.columnWidth(ColumnName), tree.columnWidth(ColumnFrequency));
}

TEST_F(FreqsTest, RangeSwitch) {
    FreqsPageProbe f(*OpenFreqs().FreqSheet);
    // Checked on a single frequency: nothing yet, until the upper edge is entered.
    FreqEntry* calling = Select("Calling");
    f.FreqRange()->click();
    EXPECT_TRUE(f.FreqMaxFreq()->isEnabled());
    EXPECT_TRUE(calling->IsSingle());
    EnterText(f.FreqMaxFreq(), "145.6MHz");
    EXPECT_EQ(calling->GetMaxFreq(), 145600000);
    EXPECT_EQ(PictureKey(Item(calling)), f.FreqTree->Picture(PictureRange).cacheKey());

    // Unchecked on a range without children: a single frequency at its lower edge.
    FreqEntry* empty = Select("Empty band");
    f.FreqRange()->click();
    EXPECT_EQ(empty->GetMinFreq(), 430000000);
    EXPECT_EQ(empty->GetMaxFreq(), 430000000);
    EXPECT_FALSE(f.FreqRange()->isChecked());
    EXPECT_EQ(PictureKey(Item(empty)), f.FreqTree->Picture(PictureSingle).cacheKey());

    // Its children keep it a range over them, and the panel says so at once.
    FreqEntry* air = Select("Airband");
    f.FreqRange()->click();
    EXPECT_EQ(air->GetMinFreq(), 118000000);
    EXPECT_EQ(air->GetMaxFreq(), 118100000);
    EXPECT_TRUE(f.FreqRange()->isChecked());
    EXPECT_EQ(Text(f.FreqMaxFreq()), "118.1MHz");
}

TEST_F(FreqsTest, StepPickedAppliesAtOnceTypedOnEnterOrLeaving) {
    FreqsPageProbe f(*OpenFreqs().FreqSheet);
    Activate();
    FreqEntry* air = Select("Airband");
    PickItem(f.FreqStep(), "12.5kHz");
    EXPECT_EQ(air->GetStep(), 12500);

    // Typing "6.25kHz" character by character stores nothing on the way ("6" is no step).
    f.FreqStep()->lineEdit()->setFocus();
    TypeInto(f.FreqStep(), "6.25kHz");
    EXPECT_EQ(air->GetStep(), 12500);
    QTest::keyClick(f.FreqStep()->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(air->GetStep(), 6250);

    f.FreqStep()->lineEdit()->setFocus();
    TypeInto(f.FreqStep(), "9kHz");
    f.FreqAttn()->setFocus(); // leaving the box applies it
    EXPECT_EQ(air->GetStep(), 9000);
}

TEST_F(FreqsTest, ModulationAndSwitchesApply) {
    FreqsPageProbe f(*OpenFreqs().FreqSheet);
    FreqEntry* calling = Select("Calling");
    PickItem(f.FreqModn(), "AM");
    EXPECT_EQ(calling->GetFlags() & ModulationMask, 2);
    f.FreqSquelch()->click();
    f.FreqAttn()->click();
    EXPECT_EQ(calling->GetFlags(), 2 | FlagSquelch | FlagAttn);
    f.FreqAttn()->click();
    EXPECT_EQ(calling->GetFlags(), 2 | FlagSquelch);
    EXPECT_TRUE(f.FreqsChanged());

    // A mode without a name selects nothing and is kept; the operating bits are dropped. (As
    // a file may hold it: stored past the tree's checks.)
    FreqEntry* tower = Find("Tower");
    tower->Store("Tower", 118100000, 118100000, 25000, 7 | 0x30);
    Select("Tower");
    EXPECT_EQ(f.FreqModn()->currentIndex(), -1);
    f.FreqMute()->click();
    EXPECT_EQ(tower->GetFlags(), 7 | FlagMute);
}

TEST_F(FreqsTest, RenameInPlaceMovesTheNodeToItsSortedPlace) {
    FreqsPageProbe f(*OpenFreqs().FreqSheet);
    Activate();
    FreqEntry* band = Find("2m amateur band");
    EXPECT_EQ(NodeNames(band), (std::vector<std::string>{"Calling", "R1", "SSB"}));
    FreqEntry* r1 = Select("R1");
    f.FreqList()->edit(Item(r1));
    QLineEdit* editor = Editor();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "Alpha repeater");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the editor commits from the event loop
    EXPECT_EQ(r1->GetName(), "Alpha repeater");
    EXPECT_EQ(NodeNames(band), (std::vector<std::string>{"Alpha repeater", "Calling", "SSB"}));
    EXPECT_EQ(f.SelectedEntry, r1);

    // A name of blanks only is not taken.
    f.FreqList()->edit(Item(r1));
    editor = Editor();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "   ");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the editor commits from the event loop
    EXPECT_EQ(r1->GetName(), "Alpha repeater");
    EXPECT_EQ(TextOf(Item(r1)), "Alpha repeater");

    // Only the name is edited in place: the other columns show what the panel edits.
    f.FreqList()->setCurrentIndex(Item(r1, ColumnFrequency));
    QTest::keyClick(f.FreqList(), Qt::Key_F2);
    EXPECT_EQ(Editor(), nullptr);
    f.FreqList()->setCurrentIndex(Item(r1, ColumnName));
    QTest::keyClick(f.FreqList(), Qt::Key_F2);
    editor = Editor();
    ASSERT_NE(editor, nullptr); // so the key did reach the tree
    QTest::keyClick(editor, Qt::Key_Escape);
}

// Without a receiver there is nothing to start from: the new entry goes in the middle of the
// folder, with the selected entry's step and flags.
TEST_F(FreqsTest, NewWithoutAReceiverMakesOneEntryInTheMiddleOfTheRange) {
    WriteFile("Tunerix.frq", SampleTree);
    MainWindow& w = Open(true); // the receiver never answers
    ASSERT_FALSE(w.IsConnected());
    w.ShowPage(PageId::Freqs);
    TakeBoxes();
    FreqsPageProbe f(*w.FreqSheet);
    f.FreqList()->expandAll();
    f.FreqNewMenu()->trigger(); // the root is selected
    FreqEntry* made = f.SelectedEntry;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetName(), "New Entry");
    EXPECT_EQ(made->GetMinFreq(), 1000050000);
    EXPECT_EQ(made->GetParent(), f.Page.RootEntry());
    EXPECT_EQ(Text(f.FreqMinFreq()), "1000.05MHz");
    EXPECT_EQ(Shown(), "New Entry");

    // Renamed, it is kept: the next New from it goes one step above, and says so.
    EntryValues kept = ValuesOf(*made);
    kept.Name = "Keep me";
    ASSERT_EQ(f.Db.Edit(*made, kept, "Rename"), "");
    f.FreqNewMenu()->trigger();
    ASSERT_NE(Find("Keep me"), nullptr);
    EXPECT_EQ(Find("Keep me")->GetMinFreq(), 1000050000);
    EXPECT_EQ(f.SelectedEntry->GetName(), "New Entry");
    EXPECT_EQ(f.SelectedEntry->GetParent(), f.Page.RootEntry());
    EXPECT_EQ(f.SelectedEntry->GetMinFreq(), 1000050000 + BlankEntryStep);
    EXPECT_EQ(Status(), "New entry at 1000.099975MHz: 1000.05MHz is taken in All Frequencies");

    Select("Airband");
    f.FreqNewMenu()->trigger();
    EXPECT_EQ(f.SelectedEntry->GetMinFreq(), 127500000);
    EXPECT_EQ(f.SelectedEntry->GetFlags(), 2);
    EXPECT_EQ(f.SelectedEntry->GetParent(), Find("Airband"));
}

// With a receiver, New starts from what it is tuned to: its frequency, modulation and step,
// the switches the selected entry's. The folder's rules hold: a frequency taken gives the
// next free step, a receiver outside the folder its middle, a step past an entry's limit the
// limit.
TEST_F(FreqsTest, NewStartsFromTheReceiversFrequencyModulationAndStep) {
    FreqsPageProbe f(*OpenFreqs().FreqSheet);
    const struct {
        const char* What;
        int TunedHz, TunedStepHz, TunedModulation;
        const char* Selected;
        const char* Folder;
        int32_t WantHz, WantStepHz, WantModulation;
        const char* Status;
    } cases[] = {
        {"free in the root", 145500000, 12500, 1, "All Frequencies", "All Frequencies", 145500000,
         12500, 1, "New entry at 145.5MHz"},
        {"taken in the folder", 145500000, 12500, 1, "2m amateur band", "2m amateur band",
         145512500, 12500, 1, "New entry at 145.5125MHz: 145.5MHz is taken in 2m amateur band"},
        {"a single frequency's folder, its switches", 127000000, 12500, 1, "Tower", "Airband",
         127000000, 12500, 1, "New entry at 127MHz"},
        {"outside the folder", 145500000, 12500, 1, "Airband", "Airband", 127500000, 25000, 2,
         "New entry at 127.5MHz (the receiver's 145.5MHz is outside Airband)"},
        {"a step past an entry's", 430000000, 200000, 0, "Empty band", "Empty band", 430000000,
         MaxEntryStep, 0, "New entry at 430MHz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Tune(c.TunedHz, c.TunedStepHz, c.TunedModulation);
        ASSERT_EQ(Window->Engine().State().FreqHz, c.TunedHz);
        const FreqEntry* selected = Select(c.Selected);
        ASSERT_NE(selected, nullptr);
        const int32_t switches = selected->GetFlags() & ~ModulationMask;
        f.FreqNewMenu()->trigger();
        const FreqEntry* made = f.SelectedEntry;
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetName(), "New Entry");
        EXPECT_EQ(made->GetParent(), Find(c.Folder));
        EXPECT_EQ(made->GetMinFreq(), c.WantHz);
        EXPECT_EQ(made->GetMaxFreq(), c.WantHz);
        EXPECT_EQ(made->GetStep(), c.WantStepHz);
        EXPECT_EQ(made->GetFlags() & ModulationMask, c.WantModulation);
        EXPECT_EQ(made->GetFlags() & ~ModulationMask, switches);
        EXPECT_EQ(Status(), c.Status);
    }
}

TEST_F(FreqsTest, CutAndPaste) {
    FreqsPageProbe f(*OpenFreqs().FreqSheet);
    f.FreqCutMenu()->trigger(); // the root: nothing
    EXPECT_EQ(f.CutEntry(), nullptr);
    EXPECT_FALSE(f.FreqPasteMenu()->isEnabled());

    FreqEntry* tower = Select("Tower");
    f.FreqCutMenu()->trigger();
    EXPECT_EQ(f.CutEntry(), tower);
    EXPECT_EQ(f.SelectedEntry, Find("Airband"));
    EXPECT_FALSE(Item(tower).isValid());
    EXPECT_TRUE(f.FreqPasteMenu()->isEnabled());

    // A second Cut before any Paste: the first cut entry is out of the tree (Undo alone
    // brings it back), Paste takes the second.
    FreqEntry* calling = Select("Calling");
    f.FreqCutMenu()->trigger();
    EXPECT_EQ(f.CutEntry(), calling);
    EXPECT_FALSE(f.Db.InTree(tower));

    // Beside a single frequency, into its range, replacing the equal one there (S20, which
    // is selected: the panel then shows the pasted entry, never a destroyed one).
    FreqEntry* s20 = Select("S20");
    f.FreqPasteMenu()->trigger();
    EXPECT_EQ(calling->GetParent(), Find("Simplex"));
    EXPECT_FALSE(f.Db.InTree(s20));
    EXPECT_EQ(Find("S20"), nullptr);
    EXPECT_EQ(f.CutEntry(), nullptr);
    EXPECT_FALSE(f.FreqPasteMenu()->isEnabled());
    QApplication::processEvents();
    EXPECT_EQ(f.SelectedEntry, calling);
    EXPECT_EQ(Shown(), "Calling");

    // Into a range.
    FreqEntry* r1 = Select("R1");
    f.FreqCutMenu()->trigger();
    Select("Simplex");
    f.FreqPasteMenu()->trigger();
    EXPECT_EQ(r1->GetParent(), Find("Simplex"));
    EXPECT_EQ(f.SelectedEntry, r1);

    // Refused by the single frequency and by its range: the cut entry stays held.
    FreqEntry* air = Select("Airband");
    f.FreqCutMenu()->trigger();
    Select("R1");
    f.FreqPasteMenu()->trigger();
    EXPECT_EQ(f.CutEntry(), air);
    EXPECT_EQ(air->GetParent(), nullptr);
    EXPECT_TRUE(f.FreqPasteMenu()->isEnabled());
    EXPECT_EQ(f.SelectedEntry, r1);
}

TEST_F(FreqsTest, SelectedEntryIsForgottenWhenItsEntryIsReplaced) {
    FreqsPageProbe f(*OpenFreqs().FreqSheet);
    Select("S20");
    auto hit = f.Page.RootEntry()->New(); // as a search hit at the same frequency arrives
    hit->Store("Hit", 145500000, 145500000, 12500, 1);
    ASSERT_NE(f.Db.Add(*Find("Simplex"), std::move(hit), "Search hits"), nullptr);
    EXPECT_NE(f.SelectedEntry, nullptr);
    QApplication::processEvents();
    ASSERT_TRUE(f.FreqList()->currentIndex().isValid());
    EXPECT_EQ(f.SelectedEntry, Model()->EntryAt(f.FreqList()->currentIndex()));
    EXPECT_TRUE(f.Db.InTree(f.SelectedEntry));
    f.FreqAttn()->click(); // applies to a living entry
    EXPECT_EQ(f.SelectedEntry->GetFlags() & FlagAttn, FlagAttn);
}

bool Named(const FreqEntry* e, const std::vector<std::string>& names) {
    return std::ranges::count(names, e->GetName()) == 1;
}

bool HoldsOneOf(const FreqEntry* e, const std::vector<std::string>& names) {
    for (const FreqEntry* c = e->GetFirstChild(); c; c = c->GetNext())
        if (Named(c, names) || HoldsOneOf(c, names)) return true;
    return false;
}

// The find box: names in any case, a frequency in the Frequency column's text or within a
// range ("145.5" is MHz), nothing; the matches highlighted, the folders above them shown and
// opened, all else hidden; Escape shows the whole tree again. The database is never touched.
TEST_F(FreqsTest, FindShowsMatchesAndTheirFoldersOnly) {
    const struct {
        const char* Typed;
        std::vector<std::string> Matches;
    } cases[] = {
        {"tower", {"Tower"}},
        {"TOWER", {"Tower"}},
        {"  band ", {"2m amateur band", "Airband", "Empty band"}},
        {"145.5", {"2m amateur band", "Calling", "Simplex", "S20"}}, // texts and ranges
        {"145.5MHz", {"2m amateur band", "Calling", "Simplex", "S20"}},
        {"145.61", {"2m amateur band", "R1", "Simplex"}},
        {"118", {"Airband", "Tower"}}, // the range's own edge
        {"1000k", {"MW"}},             // within 531kHz-1602kHz
        {"1 960", {"High"}},
        {"20", {"S20"}}, // a name with digits; 20 MHz is in no range
        {"hz", {}},      // not every "MHz"
        {"no such entry", {}},
    };
    MainWindow& w = OpenFreqs();
    FreqsPageProbe f(*w.FreqSheet);
    FreqEntry* calling = Select("Calling");
    f.FreqList()->collapse(Item(Find("Airband")));
    const std::string before = TreeText("before.frq");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        f.FreqFind()->clear();
        QTest::keyClicks(f.FreqFind(), QString::fromUtf8(c.Typed));
        for (const FreqEntry* e : EntriesBelow(*f.Page.RootEntry())) {
            const std::string& name = e->GetName();
            const bool match = Named(e, c.Matches), holdsMatch = HoldsOneOf(e, c.Matches);
            EXPECT_EQ(Highlighted(Item(e)), match) << name;
            EXPECT_EQ(InSight(e), match || holdsMatch) << name;
            if (holdsMatch) {
                EXPECT_TRUE(f.FreqList()->isExpanded(Item(e))) << name;
            }
        }
        EXPECT_EQ(Status(), c.Matches.size() == 1
                                ? std::string("1 entry matches")
                                : std::to_string(c.Matches.size()) + " entries match");
    }

    QTest::keyClick(f.FreqFind(), Qt::Key_Escape);
    EXPECT_TRUE(f.FreqFind()->text().isEmpty());
    for (const FreqEntry* e : EntriesBelow(*f.Page.RootEntry())) {
        EXPECT_TRUE(Item(e).isValid()) << e->GetName();
        EXPECT_FALSE(Highlighted(Item(e))) << e->GetName();
    }
    EXPECT_FALSE(f.FreqList()->isExpanded(Item(Find("Airband")))); // folded as it was before
    EXPECT_TRUE(f.FreqList()->isExpanded(Item(Find("Simplex"))));
    EXPECT_EQ(f.SelectedEntry, calling);
    EXPECT_EQ(f.FreqList()->currentIndex(), Item(calling));
    EXPECT_FALSE(f.FreqsChanged());
    EXPECT_EQ(TreeText("after.frq"), before); // every entry, in its order
}

// An entry chosen while the tree is filtered stays in sight when the filter goes, and the
// tree's commands work on it as ever.
TEST_F(FreqsTest, AnEntryChosenWhileFilteredStaysInSight) {
    MainWindow& w = OpenFreqs();
    FreqsPageProbe f(*w.FreqSheet);
    f.FreqList()->collapse(Item(Find("Airband")));
    QTest::keyClicks(f.FreqFind(), QStringLiteral("tow"));
    FreqEntry* tower = Select("Tower");
    EXPECT_EQ(f.SelectedEntry, tower);
    EXPECT_EQ(Text(f.FreqMinFreq()), "118.1MHz");
    QTest::keyClick(f.FreqFind(), Qt::Key_Escape);
    EXPECT_TRUE(f.FreqList()->isExpanded(Item(Find("Airband"))));
    EXPECT_EQ(f.FreqList()->currentIndex(), Item(tower));
    EXPECT_FALSE(f.FreqList()->visualRect(Item(tower)).isEmpty());
}

TEST_F(FreqsTest, ShortcutsWorkWhileTheTreeHasTheFocus) {
    MainWindow& w = OpenFreqs();
    FreqsPageProbe f(*w.FreqSheet);
    Activate();
    FreqEntry* r1 = Select("R1");
    f.FreqList()->setFocus();
    QTest::keyClick(f.FreqList(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(f.CutEntry(), r1);
    QTest::keyClick(f.FreqList(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.CutEntry(), nullptr);
    EXPECT_EQ(r1->GetParent(), Find("2m amateur band"));
    QTest::keyClick(f.FreqList(), Qt::Key_J, Qt::ControlModifier);
    ASSERT_NE(w.Db.ScanList().GetFirstChild(), nullptr);
    EXPECT_EQ(w.Db.ScanList().GetFirstChild()->GetMinFreq(), 145612500);
    QTest::keyClick(f.FreqList(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(f.SelectedEntry->GetName(), "New Entry");

    // While a label is edited the keys belong to the editor.
    FreqEntry* calling = Select("Calling");
    f.FreqList()->edit(Item(calling));
    QLineEdit* editor = Editor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(f.CutEntry(), nullptr);
    QTest::keyClick(editor, Qt::Key_Escape);

    // Elsewhere on the page too.
    f.FreqMinFreq()->setFocus();
    QTest::keyClick(f.FreqMinFreq(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(f.CutEntry(), nullptr);
}

// A drag of an entry onto a folder moves it there, as Cut and Paste would (a folder that
// refuses it passes it to its own folder), in one undo step; a drop that moves nothing makes
// no step. Through the model's own drop: a real drag cannot run offscreen.
TEST_F(FreqsTest, DragAndDropMovesAnEntryInOneUndoStep) {
    const struct {
        const char* Dragged;
        const char* Onto;
        const char* Into; // the folder it ends in; null: not moved
    } cases[] = {
        {"R1", "Simplex", "Simplex"},
        {"S20", "2m amateur band", "2m amateur band"}, // in place of Calling, also 145.5 MHz
        {"Tower", "Empty band", "All Frequencies"},    // outside it: into the folder above
        {"Tower", "SSB", nullptr},                     // outside it and the folder above
        {"2m amateur band", "SSB", nullptr},           // into itself
        {"Airband", "Empty band", nullptr},            // where it is already
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Dragged) + " onto " + c.Onto);
        FreqsPageProbe f(*OpenFreqs().FreqSheet);
        FreqEntry* dragged = Find(c.Dragged);
        ASSERT_NE(dragged, nullptr);
        const std::string before = TreeText("before.frq");
        QMimeData* data = Model()->mimeData({Item(dragged)});
        ASSERT_NE(data, nullptr);
        Model()->dropMimeData(data, Qt::MoveAction, -1, -1, Item(Find(c.Onto)));
        delete data;
        if (!c.Into) {
            EXPECT_EQ(TreeText("after.frq"), before);
            EXPECT_EQ(f.Db.History().count(), 0);
            EXPECT_FALSE(f.FreqsChanged());
            Close();
            continue;
        }
        EXPECT_EQ(dragged->GetParent()->GetName(), c.Into);
        EXPECT_EQ(f.Db.History().count(), 1);
        EXPECT_EQ(f.FreqUndoMenu()->text().toStdString(), std::string("Undo Move ") + c.Dragged);
        EXPECT_EQ(f.SelectedEntry, dragged);
        EXPECT_EQ(Shown(), c.Dragged);
        const std::string after = TreeText("after.frq");
        f.FreqUndoMenu()->trigger();
        EXPECT_EQ(TreeText("undone.frq"), before);
        EXPECT_FALSE(f.FreqsChanged());
        f.FreqRedoMenu()->trigger();
        EXPECT_EQ(TreeText("redone.frq"), after);
        Close();
    }
}

} // namespace

// The tree's menu locks out the selected entry's frequency or range under its name, saved at
// once, and unlocks it again.
TEST_F(FreqsTest, TheMenuLocksOutAnEntryAndUnlocksIt) {
    MainWindow& w = OpenFreqs();
    FreqsPageProbe f(*w.FreqSheet);
    FreqEntry* tower = Select("Tower");
    f.FreqMenu()->aboutToShow();
    EXPECT_EQ(f.FreqLockMenu()->text(), "Lock out");
    f.FreqLockMenu()->trigger();
    ASSERT_EQ(w.LockedOut.Ranges().size(), 1u);
    EXPECT_EQ(w.LockedOut.Ranges()[0],
              (LockedRange{tower->GetMinFreq(), tower->GetMaxFreq(), "Tower"}));
    Lockouts saved(Dir / LockoutFileName);
    saved.Load();
    EXPECT_EQ(saved.Ranges(), w.LockedOut.Ranges());

    FreqEntry* airband = Select("Airband"); // a range
    f.FreqMenu()->aboutToShow();
    f.FreqLockMenu()->trigger();
    EXPECT_TRUE(w.LockedOut.Overlaps(airband->GetMinFreq(), airband->GetMaxFreq()));
    Select("Tower");
    f.FreqMenu()->aboutToShow();
    EXPECT_EQ(f.FreqLockMenu()->text(), "Unlock");
    f.FreqLockMenu()->trigger();
    ASSERT_EQ(w.LockedOut.Ranges().size(), 1u);
    EXPECT_EQ(w.LockedOut.Ranges()[0].Name, "Airband");
}
