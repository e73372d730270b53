// The Freqs page: the frequency database's tree and the columns it shows, the panel that
// shows and edits the selected entry, and the menu with Undo and Redo. The commands on the
// entry are in FreqsPageCommands.cpp, the file commands in FreqsPageFile.cpp and
// FreqsPageSave.cpp, the CSV ones in FreqsPageCsv.cpp, the find box in FreqsPageFind.cpp.
#include "FreqsPage.h"

#include "ControlSet.h"

#include "FreqBox.h"
#include "FreqText.h"
#include "FreqTreeModel.h"
#include "FreqTreeView.h"
#include "Lockouts.h"
#include "Look.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace {

constexpr int TreeIndent = 19;
constexpr int TreeFontPixels = 11;
constexpr int PanelWidth = 101;
constexpr int ColumnFitRows = 100;

QString Text(int32_t hz) {
    return QString::fromStdString(FreqToText(hz));
}

} // namespace

FreqsPage::FreqsPage(PageHost& host, FrequencyDatabase& database, QWidget* parent)
    : QWidget(parent), Host(host), Db(database) {
    auto* row = new QHBoxLayout(this);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    row->addLayout(column, 1);
    BuildFind(column);
    FreqList = new FreqTreeView(this);
    // Told before the model, so that the view's own move of its current row while the rows go
    // is not taken for the user's choice.
    connect(&Db, &FrequencyDatabase::EntryAboutToBeRemoved, this, &FreqsPage::EntriesLeaving);
    connect(&Db, &FrequencyDatabase::EntryRemoved, this, [this] {
        if (!Leaving) return;
        FreqEntry* folder = std::exchange(LeavingFolder, nullptr);
        Leaving = false;
        if (!Destroying) SelectEntry(folder && Db.InTree(folder) ? folder : &Db.Root());
    });
    FreqTree = new FreqTreeModel(Db, this);
    FreqList->setModel(FreqTree);
    FreqList->setIndentation(TreeIndent);
    // Every line is as high as the next (one font, 16-pixel pictures): the tree need not ask
    // each of 100,000 items its height when the find box shows or hides them.
    FreqList->setUniformRowHeights(true);
    FreqList->setEditTriggers(QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::SelectedClicked);
    FreqList->setToolTip(tr("Frequency database"));
    FreqList->installEventFilter(this); // "*"
    QFont font(FirstInstalledFamily({"MS Sans Serif", "DejaVu Sans", "Liberation Sans"}));
    font.setPixelSize(TreeFontPixels);
    FreqList->setFont(font);
    // Only the name is edited in place; the other columns show what the panel edits.
    FreqTree->Rename = [this](FreqEntry& entry, const QString& text) {
        if (&entry == SelectedEntry) FreqListEdited(text);
    };
    // A drag moves the entries into the folder they are dropped on, as Cut and Paste would.
    FreqList->setDragDropMode(QAbstractItemView::DragDrop);
    FreqList->setDefaultDropAction(Qt::MoveAction);
    FreqList->setDropIndicatorShown(true);
    FreqTree->MoveDropped = [this](const std::vector<FreqEntry*>& entries, FreqEntry& into) {
        bool moved = false;
        for (FreqEntry* e : entries)
            moved =
                Db.Move(*e, into, tr("Move %1").arg(QString::fromStdString(e->GetName()))) || moved;
        if (moved && !entries.empty()) SelectEntry(entries.front());
        return moved;
    };
    column->addWidget(FreqList, 1);
    // The name takes the room the short columns leave.
    QHeaderView* header = FreqList->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(ColumnName, QHeaderView::Stretch);
    for (int c = ColumnFrequency; c < TreeColumnCount; ++c)
        header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    // Fitted to the rows around those in sight: measuring Qt's default of 1,000 rows for each
    // column took longer than the rest of a find box's key on a large tree.
    header->setResizeContentsPrecision(ColumnFitRows);
    BuildPanel(row);
    BuildMenu();
    BuildDialogs();
    BuildCsvDialogs();

    const struct {
        QWidget* Control;
        const char* Name;
    } names[] = {{FreqFind, "Find"},    {FreqFileName, "File name"}, {FreqList, "Frequencies"},
                 {FreqMinFreq, "From"}, {FreqMaxFreq, "To"},         {FreqModn, "Modulation"},
                 {FreqStep, "Step"},    {FreqMenu, "Frequency menu"}};
    for (const auto& n : names)
        n.Control->setAccessibleName(tr(n.Name));

    connect(FreqList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &FreqsPage::FreqListChange);
    connect(FreqList, &QTreeView::doubleClicked, this, &FreqsPage::FreqListDblClick);
    connect(FreqList, &QTreeView::expanded, this, [this](const QModelIndex& i) {
        if (!FreqTree->Filtering())
            if (const FreqEntry* e = FreqTree->EntryAt(i)) OpenFolders.insert(e);
    });
    connect(FreqList, &QTreeView::collapsed, this, [this](const QModelIndex& i) {
        if (!FreqTree->Filtering()) OpenFolders.erase(FreqTree->EntryAt(i));
        CollapseAll(i);
    });
    connect(&Db, &FrequencyDatabase::AboutToReplaceAll, this, [this] {
        SelectedEntry = nullptr;
        ImportInto = nullptr;
        OpenFolders.clear();
    });
    connect(&Db, &FrequencyDatabase::ReplacedAll, this, [this] {
        if (Destroying) return;
        ExpandRoot();
        SelectEntry(&Db.Root());
    });
    // A match arriving under the find box (a search's hit) is put in sight.
    connect(&Db, &FrequencyDatabase::EntryAdded, this, [this](FreqEntry* e) {
        if (Destroying || !FreqTree->Filtering() || !FreqTree->IsFound(e)) return;
        for (QModelIndex up = FreqTree->IndexOf(e).parent(); up.isValid(); up = up.parent())
            FreqList->expand(up);
    });
    // The panel shows what an undo or redo made of the entry.
    connect(&Db, &FrequencyDatabase::EntryChanged, this, [this](FreqEntry* e) {
        if (e == SelectedEntry && !FillingFreqPanel) ShowFreqEntry();
    });
    connect(&Db.History(), &QUndoStack::indexChanged, this,
            [this] { FreqPasteMenu->setEnabled(Db.Clip() != nullptr); });
}

void FreqsPage::SelectEntry(const FreqEntry* entry) {
    QModelIndex at = FreqTree->IndexOf(entry);
    // What a command chose stays in sight under the find box.
    if (!at.isValid() && entry && FreqTree->Filtering()) {
        FreqTree->Reveal(*entry);
        at = FreqTree->IndexOf(entry);
    }
    if (!at.isValid()) return;
    for (QModelIndex up = at.parent(); up.isValid(); up = up.parent())
        FreqList->expand(up);
    FreqList->setCurrentIndex(at);
    FreqList->scrollTo(at);
    SelectedEntry = FreqTree->EntryAt(at);
    ShowFreqEntry();
}

void FreqsPage::EntriesLeaving(const FreqEntry* top) {
    for (const FreqEntry* e = ImportInto; e; e = e->GetParent())
        if (e == top) ImportInto = nullptr; // the import goes under the root
    std::erase_if(OpenFolders, [top](const FreqEntry* open) {
        for (const FreqEntry* e = open; e; e = e->GetParent())
            if (e == top) return true;
        return false;
    });
    for (const FreqEntry* e = SelectedEntry; e; e = e->GetParent()) {
        if (e != top) continue;
        // The panel goes to the folder the entry left, once it has left.
        SelectedEntry = nullptr;
        Leaving = true;
        LeavingFolder = top->GetParent();
        break;
    }
}

void FreqsPage::FocusList() {
    FreqList->setFocus();
}

void FreqsPage::FocusFind() {
    FreqFind->setFocus(Qt::ShortcutFocusReason);
    FreqFind->selectAll();
}

QAction* FreqsPage::CommandAction(PageCommand command) const {
    switch (command) {
    case PageCommand::Undo:
        return FreqUndoMenu;
    case PageCommand::Redo:
        return FreqRedoMenu;
    case PageCommand::Cut:
        return FreqCutMenu;
    case PageCommand::Paste:
        return FreqPasteMenu;
    case PageCommand::Delete:
        return FreqDeleteMenu;
    case PageCommand::LockOut:
        return FreqLockMenu;
    }
    return nullptr;
}

QList<QAction*> FreqsPage::FileActions() const {
    return {FreqLoadMenu, FreqSaveMenu, FreqSaveAsMenu, FreqImportMenu, FreqExportMenu};
}

void FreqsPage::BuildPanel(QHBoxLayout* row) {
    Panel7 = new QFrame(this);
    Panel7->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel7->setFixedWidth(PanelWidth);
    auto* column = new QVBoxLayout(Panel7);
    column->setContentsMargins(3, 3, 3, 3);
    auto label = [&](QLabel** l, const char* caption, const char* hint) {
        *l = new QLabel(tr(caption), Panel7);
        (*l)->setToolTip(tr(hint));
        column->addWidget(*l);
    };
    auto edit = [&](QLineEdit** e, const char* hint) {
        *e = new QLineEdit(Panel7);
        (*e)->setToolTip(tr(hint));
        PaintAsInput(*e);
        column->addWidget(*e);
    };
    label(&Label17, "From", "Left range edge");
    edit(&FreqMinFreq, "Left range edge");
    label(&Label18, "To", "Right range edge");
    edit(&FreqMaxFreq, "Right range edge");
    label(&Label15, "Modulation", "Modulation type");
    FreqModn = new QComboBox(Panel7);
    for (const char* name : ModulationName)
        FreqModn->addItem(QString::fromLatin1(name));
    FreqModn->setToolTip(tr("Modulation type"));
    PaintAsInput(FreqModn);
    column->addWidget(FreqModn);
    label(&Label16, "Step", "Frequency step");
    FreqStep = new QComboBox(Panel7);
    FreqStep->setEditable(true);
    FreqStep->setInsertPolicy(QComboBox::NoInsert);
    for (const char* item : StepItemText)
        FreqStep->addItem(QString::fromLatin1(item));
    FreqStep->setToolTip(tr("Frequency step"));
    PaintAsInput(FreqStep);
    column->addWidget(FreqStep);
    const struct {
        QCheckBox** Box;
        const char* Caption;
        const char* Hint;
        void (FreqsPage::*Handler)();
    } boxes[] = {{&FreqAttn, "Attenuator", "Attenuate signal", &FreqsPage::FreqAttnClick},
                 {&FreqAuto, "Auto Mode", "Activate auto mode", &FreqsPage::FreqAutoClick},
                 {&FreqMute, "Mute", "Mute sound", &FreqsPage::FreqMuteClick},
                 {&FreqSquelch, "Squelch", "Activate squelch", &FreqsPage::FreqSquelchClick},
                 {&FreqRange, "Range", "Range of frequencies", &FreqsPage::FreqRangeClick}};
    QWidget::setTabOrder(FreqMinFreq, FreqMaxFreq);
    QWidget::setTabOrder(FreqMaxFreq, FreqModn);
    QWidget::setTabOrder(FreqModn, FreqStep);
    QWidget* previous = FreqStep;
    for (const auto& b : boxes) {
        *b.Box = new QCheckBox(tr(b.Caption), Panel7);
        (*b.Box)->setAccessibleName(tr(b.Caption));
        (*b.Box)->setToolTip(tr(b.Hint));
        column->addWidget(*b.Box);
        connect(*b.Box, &QCheckBox::clicked, this, b.Handler);
        QWidget::setTabOrder(previous, *b.Box);
        previous = *b.Box;
    }
    column->addStretch(1);
    row->addWidget(Panel7);

    connect(FreqMinFreq, &QLineEdit::returnPressed, this, &FreqsPage::FreqMinFreqKeyPress);
    connect(FreqMaxFreq, &QLineEdit::returnPressed, this, &FreqsPage::FreqMaxFreqKeyPress);
    connect(FreqMinFreq, &QLineEdit::textChanged, this, &FreqsPage::FreqMinFreqChange);
    connect(FreqModn, &QComboBox::currentIndexChanged, this, &FreqsPage::FreqModnChange);
    connect(FreqStep, &QComboBox::activated, this, &FreqsPage::FreqStepChange);
    connect(FreqStep->lineEdit(), &QLineEdit::editingFinished, this, &FreqsPage::FreqStepEdited);
}

// The desktop's Save As, or Ctrl+Shift+S where its scheme has none.
static QKeySequence SaveAsKey() {
    return QKeySequence::keyBindings(QKeySequence::SaveAs)
        .value(0, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
}

void FreqsPage::BuildMenu() {
    FreqMenu = new QMenu(this);
    // Where an item's key reaches it: only while the tree has the focus (not while a label is
    // edited), or through the window's menu bar, whose File and Edit items carry the keys
    // everywhere; such an item shows its key here but does not bind it a second time.
    enum class Keys { OnTree, InMenuBar };
    const struct {
        QAction** Item;
        const char* Caption;
        const char* Hint;
        QKeySequence Shortcut;
        Keys Where;
        void (FreqsPage::*Handler)();
    } items[] = {
        {&FreqNewMenu, "&New", "Create new entry", QKeySequence(QKeySequence::New), Keys::OnTree,
         &FreqsPage::FreqNewMenuClick},
        {&FreqCutMenu, "Cu&t", "Cut entry", QKeySequence(QKeySequence::Cut), Keys::InMenuBar,
         &FreqsPage::FreqCutMenuClick},
        {&FreqPasteMenu, "&Paste", "Paste cut entry", QKeySequence(QKeySequence::Paste),
         Keys::InMenuBar, &FreqsPage::FreqPasteMenuClick},
        {&FreqDeleteMenu, "&Delete", "Delete the entry and what it holds (Undo brings it back)",
         QKeySequence(QKeySequence::Delete), Keys::InMenuBar, &FreqsPage::FreqDeleteMenuClick},
        {&FreqScanMenu, "&Scan", "Add to scan list", QKeySequence(Qt::CTRL | Qt::Key_J),
         Keys::OnTree, &FreqsPage::FreqScanMenuClick},
        {&FreqLoadMenu, "&Load", "Load tree from a file", QKeySequence(QKeySequence::Open),
         Keys::InMenuBar, &FreqsPage::FreqLoadMenuClick},
        {&FreqSaveMenu, "Sa&ve", "Save tree to a file", QKeySequence(QKeySequence::Save),
         Keys::InMenuBar, &FreqsPage::FreqSaveMenuClick},
        {&FreqSaveAsMenu, "Save &As...", "Save tree to a file", SaveAsKey(), Keys::InMenuBar,
         &FreqsPage::FreqSaveAsMenuClick},
        {&FreqLockMenu, "Lock out", "The search steps over it and the scan skips it",
         QKeySequence(Qt::CTRL | Qt::Key_L), Keys::InMenuBar, &FreqsPage::FreqLockMenuClick},
        {&FreqImportMenu, "&Import CSV…",
         "Add the channels of a CHIRP or gqrx CSV file as a folder under the selected one",
         QKeySequence(), Keys::InMenuBar, &FreqsPage::FreqImportMenuClick},
        {&FreqExportMenu, "&Export CSV…",
         "Write the channels of the selected folder to a CHIRP or gqrx CSV file", QKeySequence(),
         Keys::InMenuBar, &FreqsPage::FreqExportMenuClick},
    };
    for (const auto& i : items) {
        *i.Item = FreqMenu->addAction(tr(i.Caption));
        // A menu shows no tool tips: the hint goes to the status bar while the item is hovered.
        (*i.Item)->setToolTip(tr(i.Hint));
        (*i.Item)->setStatusTip(tr(i.Hint));
        (*i.Item)->setShortcut(i.Shortcut);
        (*i.Item)->setShortcutContext(Qt::WidgetShortcut);
        if (i.Where == Keys::OnTree) FreqList->addAction(*i.Item);
        connect(*i.Item, &QAction::triggered, this, i.Handler);
    }
    // Undo and Redo name the step they take back or do again ("Undo Import CHIRP file"); their
    // keys are the menu bar's, which undoes a typed text in a box as well.
    FreqUndoMenu = Db.History().createUndoAction(this, tr("Undo"));
    FreqRedoMenu = Db.History().createRedoAction(this, tr("Redo"));
    FreqUndoMenu->setShortcuts(QKeySequence::Undo);
    FreqRedoMenu->setShortcuts(QKeySequence::Redo);
    QAction* first = FreqMenu->actions().value(0);
    for (QAction* a : {FreqUndoMenu, FreqRedoMenu}) {
        a->setShortcutContext(Qt::WidgetShortcut);
        FreqMenu->insertAction(first, a);
    }
    FreqMenu->insertSeparator(first);
    connect(FreqMenu, &QMenu::aboutToShow, this, [this] {
        const bool entry = SelectedEntry && SelectedEntry != &Db.Root();
        FreqDeleteMenu->setEnabled(entry);
        FreqLockMenu->setEnabled(entry);
        FreqLockMenu->setText(entry && IsLockedOut(*SelectedEntry) ? tr("Unlock") : tr("Lock out"));
    });
    FreqList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FreqList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { FreqMenu->popup(FreqList->viewport()->mapToGlobal(at)); });
}

void FreqsPage::FreqListChange(const QModelIndex& current) {
    // While rows go, or the find box makes them again, the view's current row moves by itself.
    FreqEntry* entry = FreqTree->EntryAt(current);
    if (!entry || Leaving || Destroying) return;
    SelectedEntry = entry;
    ShowFreqEntry();
}

void FreqsPage::ShowFreqEntry() {
    if (!SelectedEntry) SelectedEntry = &Db.Root();
    const FreqEntry* entry = SelectedEntry;
    const bool root = entry == &Db.Root();
    const int32_t flags = entry->GetFlags();
    const int modulation = flags & ModulationMask;
    FillingFreqPanel = true;
    for (QLineEdit* box : {FreqMinFreq, FreqMaxFreq, FreqStep->lineEdit()})
        MarkBox(box, {});
    FreqMinFreq->setText(Text(entry->GetMinFreq()));
    FreqMaxFreq->setText(Text(entry->GetMaxFreq()));
    FreqStep->setEditText(Text(entry->GetStep()));
    FreqModn->setCurrentIndex(modulation < FreqModn->count() ? modulation : -1);
    FreqAttn->setChecked(flags & FlagAttn);
    FreqAuto->setChecked(flags & FlagAuto);
    FreqMute->setChecked(flags & FlagMute);
    FreqSquelch->setChecked(flags & FlagSquelch);
    // The root keeps the database's whole range: a narrower one would refuse the folders
    // that searches and downloads add.
    FreqMinFreq->setEnabled(!root);
    FreqMaxFreq->setEnabled(!root && !entry->IsSingle());
    FreqRange->setChecked(!entry->IsSingle());
    FreqRange->setEnabled(!root);
    // Kept with the selection, not only when the menu shows: a menu last shown on the root
    // would leave the Del key dead on every entry chosen after.
    FreqDeleteMenu->setEnabled(!root);
    FreqLockMenu->setEnabled(!root);
    FillingFreqPanel = false;
}

void FreqsPage::ApplyFreqPanel() {
    FreqEntry* entry = SelectedEntry;
    if (!entry) return;
    const int modulation = FreqModn->currentIndex();
    int32_t flags = modulation >= 0 ? modulation : entry->GetFlags() & ModulationMask;
    if (FreqAttn->isChecked()) flags |= FlagAttn;
    if (FreqAuto->isChecked()) flags |= FlagAuto;
    if (FreqMute->isChecked()) flags |= FlagMute;
    if (FreqSquelch->isChecked()) flags |= FlagSquelch;
    // What cannot be read, or what the tree refuses, changes nothing: the user's text stays
    // in the panel to be put right, the box marked and the status bar saying why.
    const bool root = entry == &Db.Root();
    const struct {
        QLineEdit* Box;
        QString Caption;
        FreqReading Read;
    } boxes[] = {
        {FreqMinFreq, tr("From"),
         root ? FreqReading{entry->GetMinFreq(), {}} : ReadFreqBox(FreqMinFreq->text())},
        {FreqMaxFreq, tr("To"),
         root ? FreqReading{entry->GetMaxFreq(), {}} : ReadFreqBox(FreqMaxFreq->text())},
        {FreqStep->lineEdit(), tr("Step"), ReadStepBox(FreqStep->currentText())},
    };
    QString problem;
    for (const auto& b : boxes) {
        MarkBox(b.Box, b.Read.Problem);
        if (!b.Read.Read() && problem.isEmpty())
            problem = tr("%1: %2").arg(b.Caption, b.Read.Problem);
    }
    if (!problem.isEmpty()) {
        Host.ShowProblem(problem);
        return;
    }
    const EntryValues asked{entry->GetName(), boxes[0].Read.Hz, boxes[1].Read.Hz, boxes[2].Read.Hz,
                            flags};
    const QString why =
        Db.Edit(*entry, asked, tr("Edit %1").arg(QString::fromStdString(entry->GetName())));
    if (!why.isEmpty()) {
        MarkBox(FreqMinFreq, why);
        if (FreqMaxFreq->isEnabled()) MarkBox(FreqMaxFreq, why);
        Host.ShowProblem(why);
        return;
    }
    // Taken, but not all as typed: the panel shows what was stored, the status bar why.
    const QString changed = WhatSetChanged(asked, *entry);
    if (!changed.isEmpty()) Host.ShowProblem(changed);
    ShowFreqEntry();
    if (FreqList->isVisible()) FreqList->setFocus();
}

void FreqsPage::FreqListEdited(const QString& text) {
    // A name of nothing but blanks cannot be stored in a file: the old name stays.
    const QString name = text.trimmed();
    FreqEntry* entry = SelectedEntry;
    if (!entry || name.isEmpty() || FillingFreqPanel) return;
    EntryValues values = ValuesOf(*entry);
    values.Name = name.toStdString();
    const QString why =
        Db.Edit(*entry, values, tr("Rename %1").arg(QString::fromStdString(entry->GetName())));
    if (!why.isEmpty()) Host.ShowProblem(why);
}

void FreqsPage::FreqMinFreqChange() {
    if (FillingFreqPanel) return;
    if (!FreqRange->isChecked()) FreqMaxFreq->setText(FreqMinFreq->text());
}

void FreqsPage::FreqModnChange() {
    if (!FillingFreqPanel) ApplyFreqPanel();
}

void FreqsPage::FreqStepChange() {
    if (!FillingFreqPanel) ApplyFreqPanel();
}

void FreqsPage::FreqStepEdited() {
    if (FillingFreqPanel || !SelectedEntry) return;
    // Leaving the box unchanged applies nothing (and keeps the focus where the user put it).
    const FreqReading step = ReadStepBox(FreqStep->currentText());
    if (step.Read() && step.Hz == SelectedEntry->GetStep()) return;
    ApplyFreqPanel();
}

void FreqsPage::FreqSwitchClick() {
    if (!FillingFreqPanel) ApplyFreqPanel();
}

void FreqsPage::FreqRangeClick() {
    if (FillingFreqPanel) return;
    if (FreqRange->isChecked()) {
        FreqMaxFreq->setEnabled(true);
        if (FreqList->isVisible()) FreqList->setFocus();
        return;
    }
    FreqMaxFreq->setText(FreqMinFreq->text());
    ApplyFreqPanel();
}
