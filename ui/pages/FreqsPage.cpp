// The Freqs page: the frequency database's tree, the panel that shows and edits the selected
// entry, the double-click that tunes or searches, the New, Cut, Paste and Scan commands, and
// the columns of the tree. The file commands are in FreqsPageFile.cpp, the CSV ones in
// FreqsPageCsv.cpp, the find box in FreqsPageFind.cpp.
#include "FreqsPage.h"

#include "ControlSet.h"

#include "FreqText.h"
#include "Lockouts.h"
#include "Look.h"
#include "QtTreeView.h"
#include "WinEntry.h"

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
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace {

constexpr int TreeIndent = 19;
constexpr int TreeFontPixels = 11;
constexpr int PanelWidth = 101;
constexpr int ColumnFitRows = 100;
constexpr const char* NewEntryName = "New Entry";

// A label edited in place is handed to a function instead of being stored in the item: the
// entry decides what its node shows. Only the name is edited in place; the other columns
// show what the panel edits.
class LabelEditDelegate : public QStyledItemDelegate {
public:
    LabelEditDelegate(QObject* parent, std::function<void(const QString&)> edited)
        : QStyledItemDelegate(parent), Edited(std::move(edited)) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        if (index.column() != ColumnName) return nullptr;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const override {
        if (auto* line = qobject_cast<QLineEdit*>(editor)) Edited(line->text());
    }

private:
    std::function<void(const QString&)> Edited;
};

QString Text(int32_t hz) {
    return QString::fromStdString(FreqToText(hz));
}

int32_t Hz(const QString& text) {
    return TextToFreq(text.toStdString());
}

QTreeWidgetItem* ItemOfEntry(FreqEntry* entry) {
    auto* w = dynamic_cast<WinEntry*>(entry);
    return w ? QtTreeView::ItemOf(w->GetNode()) : nullptr;
}

auto Values(const FreqEntry& e) {
    return std::make_tuple(e.GetName(), e.GetMinFreq(), e.GetMaxFreq(), e.GetStep(), e.GetFlags());
}

} // namespace

FreqsPage::FreqsPage(PageHost& host, SharedEntries& entries, QWidget* parent)
    : QWidget(parent), Host(host), Entries(entries) {
    auto* row = new QHBoxLayout(this);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    row->addLayout(column, 1);
    BuildFind(column);
    FreqList = new QTreeWidget(this);
    FreqList->setIndentation(TreeIndent);
    // Every line is as high as the next (one font, 16-pixel pictures): the tree need not ask
    // each of 100,000 items its height when the find box shows or hides them.
    FreqList->setUniformRowHeights(true);
    FreqList->setEditTriggers(QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::SelectedClicked);
    FreqList->setToolTip(QStringLiteral("Frequency database"));
    FreqList->installEventFilter(this); // "*"
    QFont font(FirstInstalledFamily({"MS Sans Serif", "DejaVu Sans", "Liberation Sans"}));
    font.setPixelSize(TreeFontPixels);
    FreqList->setFont(font);
    FreqList->setItemDelegate(
        new LabelEditDelegate(FreqList, [this](const QString& text) { FreqListEdited(text); }));
    column->addWidget(FreqList, 1);
    FreqTree = std::make_unique<QtTreeView>(FreqList);
    // The name takes the room the short columns leave.
    QHeaderView* header = FreqList->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(ColumnName, QHeaderView::Stretch);
    for (int c = ColumnFrequency; c < TreeColumnCount; ++c)
        header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    // Fitted to the rows around those in sight: measuring Qt's default of 1,000 rows for each
    // column took longer than the rest of a find box's key on a large tree.
    header->setResizeContentsPrecision(ColumnFitRows);
    Entries.FreqTree = FreqTree.get();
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
        n.Control->setAccessibleName(QString::fromLatin1(n.Name));

    connect(FreqList, &QTreeWidget::currentItemChanged, this, &FreqsPage::FreqListChange);
    connect(FreqList, &QTreeWidget::itemDoubleClicked, this, &FreqsPage::FreqListDblClick);
    // Whatever adds or removes entries (editing, search hits, downloads) leaves unsaved work.
    QAbstractItemModel* model = FreqList->model();
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] { FreqsChanged = true; });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { FreqsChanged = true; });
}

void FreqsPage::FocusList() {
    FreqList->setFocus();
}

void FreqsPage::BuildPanel(QHBoxLayout* row) {
    Panel7 = new QFrame(this);
    Panel7->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel7->setFixedWidth(PanelWidth);
    auto* column = new QVBoxLayout(Panel7);
    column->setContentsMargins(3, 3, 3, 3);
    auto label = [&](QLabel** l, const char* caption, const char* hint) {
        *l = new QLabel(QString::fromLatin1(caption), Panel7);
        (*l)->setToolTip(QString::fromLatin1(hint));
        column->addWidget(*l);
    };
    auto edit = [&](QLineEdit** e, const char* hint) {
        *e = new QLineEdit(Panel7);
        (*e)->setToolTip(QString::fromLatin1(hint));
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
    FreqModn->setToolTip(QStringLiteral("Modulation type"));
    PaintAsInput(FreqModn);
    column->addWidget(FreqModn);
    label(&Label16, "Step", "Frequency step");
    FreqStep = new QComboBox(Panel7);
    FreqStep->setEditable(true);
    FreqStep->setInsertPolicy(QComboBox::NoInsert);
    for (const char* item : StepItemText)
        FreqStep->addItem(QString::fromLatin1(item));
    FreqStep->setToolTip(QStringLiteral("Frequency step"));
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
        *b.Box = new QCheckBox(QString::fromLatin1(b.Caption), Panel7);
        (*b.Box)->setAccessibleName(QString::fromLatin1(b.Caption));
        (*b.Box)->setToolTip(QString::fromLatin1(b.Hint));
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

void FreqsPage::BuildMenu() {
    FreqMenu = new QMenu(this);
    const struct {
        QAction** Item;
        const char* Caption;
        const char* Hint;
        QKeySequence Shortcut;
        void (FreqsPage::*Handler)();
    } items[] = {
        {&FreqNewMenu, "New", "Create new entry", QKeySequence(Qt::CTRL | Qt::Key_N),
         &FreqsPage::FreqNewMenuClick},
        {&FreqCutMenu, "Cut", "Cut entry", QKeySequence(Qt::CTRL | Qt::Key_X),
         &FreqsPage::FreqCutMenuClick},
        {&FreqPasteMenu, "Paste", "Paste cut entry", QKeySequence(Qt::CTRL | Qt::Key_V),
         &FreqsPage::FreqPasteMenuClick},
        {&FreqScanMenu, "Scan", "Add to scan list", QKeySequence(Qt::CTRL | Qt::Key_A),
         &FreqsPage::FreqScanMenuClick},
        {&FreqLoadMenu, "Load", "Load tree from a file", QKeySequence(Qt::CTRL | Qt::Key_L),
         &FreqsPage::FreqLoadMenuClick},
        {&FreqSaveMenu, "Save", "Save tree to a file", QKeySequence(Qt::CTRL | Qt::Key_S),
         &FreqsPage::FreqSaveMenuClick},
        {&FreqSaveAsMenu, "Save As...", "Save tree to a file", QKeySequence(),
         &FreqsPage::FreqSaveAsMenuClick},
        {&FreqLockMenu, "Lock out", "The search steps over it and the scan skips it",
         QKeySequence(), &FreqsPage::FreqLockMenuClick},
        {&FreqImportMenu, "Import CSV…",
         "Add the channels of a CHIRP or gqrx CSV file as a folder under the selected one",
         QKeySequence(), &FreqsPage::FreqImportMenuClick},
        {&FreqExportMenu, "Export CSV…",
         "Write the channels of the selected folder to a CHIRP or gqrx CSV file", QKeySequence(),
         &FreqsPage::FreqExportMenuClick},
    };
    for (const auto& i : items) {
        *i.Item = FreqMenu->addAction(QString::fromUtf8(i.Caption));
        // A menu shows no tool tips: the hint goes to the status bar while the item is hovered.
        (*i.Item)->setToolTip(QString::fromLatin1(i.Hint));
        (*i.Item)->setStatusTip(QString::fromLatin1(i.Hint));
        (*i.Item)->setShortcut(i.Shortcut);
        // Only while the tree itself has the focus: not while a label is edited, and not on
        // the Scan page, whose menu uses the same keys.
        (*i.Item)->setShortcutContext(Qt::WidgetShortcut);
        FreqList->addAction(*i.Item);
        connect(*i.Item, &QAction::triggered, this, i.Handler);
    }
    connect(FreqMenu, &QMenu::aboutToShow, this, [this] {
        const bool entry = SelectedEntry && SelectedEntry != Entries.RootEntry;
        FreqLockMenu->setEnabled(entry && Entries.LockedOut);
        FreqLockMenu->setText(entry && IsLockedOut(*SelectedEntry) ? QStringLiteral("Unlock")
                                                                   : QStringLiteral("Lock out"));
    });
    FreqList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FreqList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { FreqMenu->popup(FreqList->viewport()->mapToGlobal(at)); });
}

void FreqsPage::ForgetFreqEntry(const FreqEntry* gone) {
    if (gone == CutEntry) CutEntry = nullptr;
    if (gone != SelectedEntry) return;
    SelectedEntry = nullptr;
    // The panel shows the tree's selection again once the destruction is over.
    QTimer::singleShot(0, this, [this] {
        if (!SelectedEntry && !Destroying && Entries.RootEntry) ShowFreqEntry();
    });
}

void FreqsPage::ShowFreqEntry() {
    QTreeWidgetItem* item = FreqList->currentItem();
    WinEntry* entry = Entries.RootEntry
                          ? WinEntry::FindByNode(Entries.RootEntry, QtTreeView::NodeOf(item))
                          : nullptr;
    if (!entry) {
        // A node without an entry (a folder under construction) never keeps the selection.
        if (ReselectingFreqNode) return;
        ReselectingFreqNode = true;
        if (QTreeWidgetItem* back = ItemOfEntry(SelectedEntry))
            FreqList->setCurrentItem(back);
        else if (!SelectedEntry)
            FreqTree->SelectNode(FreqTree->TopNode());
        ReselectingFreqNode = false;
        return;
    }
    SelectedEntry = entry;
    const bool root = entry == Entries.RootEntry;
    const int32_t flags = entry->GetFlags();
    const int modulation = flags & ModulationMask;
    FillingFreqPanel = true;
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
    const int32_t step = Hz(FreqStep->currentText());
    const bool root = entry == Entries.RootEntry;
    const int32_t maxHz = root ? entry->GetMaxFreq() : Hz(FreqMaxFreq->text());
    const int32_t minHz = root ? entry->GetMinFreq() : Hz(FreqMinFreq->text());
    QTreeWidgetItem* item = ItemOfEntry(entry);
    const std::string name = item ? item->text(0).toStdString() : entry->GetName();
    const auto before = Values(*entry);
    entry->Set(name, minHz, maxHz, step, flags);
    if (Values(*entry) != before) FreqsChanged = true;
    ShowFreqEntry();
    if (FreqList->isVisible()) FreqList->setFocus();
}

void FreqsPage::FreqListEdited(const QString& text) {
    // A name of nothing but blanks cannot be stored in a file: the old name stays.
    const QString name = text.trimmed();
    QTreeWidgetItem* item = ItemOfEntry(SelectedEntry);
    if (!item || name.isEmpty() || FillingFreqPanel) return;
    item->setText(0, name);
    ApplyFreqPanel();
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
    if (Hz(FreqStep->currentText()) == SelectedEntry->GetStep()) return;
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

void FreqsPage::FreqListDblClick() {
    if (!SelectedEntry || Host.Ignoring() || !Host.IsConnected()) return;
    const int32_t minHz = SelectedEntry->GetMinFreq();
    const int32_t maxHz = SelectedEntry->GetMaxFreq();
    const int32_t stepHz = SelectedEntry->GetStep();
    const int32_t flags = SelectedEntry->GetFlags();
    const ReceiverLimits& limits = Host.Engine().Limits();
    if (minHz == maxHz && minHz >= limits.MinFreqHz && minHz <= limits.MaxFreqHz)
        emit TuneRequested(minHz, stepHz, flags);
    else
        emit SearchRequested(minHz, maxHz, stepHz, flags);
}

// The status bar says which frequency the new entry got, and why when it is not the middle.
void FreqsPage::FreqNewMenuClick() {
    if (!SelectedEntry) return;
    const FreqEntry* holder =
        SelectedEntry->IsSingle() ? SelectedEntry->GetParent() : SelectedEntry;
    if (!holder) return;
    const QString folder = QString::fromStdString(holder->GetName());
    const FreqEntry* made = AddNewEntry(SelectedEntry, NewEntryName);
    if (!made) {
        Host.ShowStatus(QStringLiteral("No free frequency in %1 for a new entry").arg(folder));
        return;
    }
    const QString at = QString::fromStdString(FreqToText(made->GetMinFreq()));
    const int32_t middle = MiddleOf(*holder);
    Host.ShowStatus(made->GetMinFreq() == middle
                        ? QStringLiteral("New entry at %1").arg(at)
                        : QStringLiteral("New entry at %1: %2 is taken in %3")
                              .arg(at, QString::fromStdString(FreqToText(middle)), folder));
}

void FreqsPage::FreqCutMenuClick() {
    FreqEntry* entry = SelectedEntry;
    if (!entry || entry == Entries.RootEntry) return;
    FreqEntry* lost = CutEntry; // cut before and never pasted
    CutEntry = nullptr;
    delete lost;
    CutEntry = entry;
    if (QTreeWidgetItem* item = ItemOfEntry(entry); item && item->parent())
        FreqList->setCurrentItem(item->parent());
    entry->Unlink();
    emit EntryCut(entry);
    FreqPasteMenu->setEnabled(true);
}

void FreqsPage::FreqPasteMenuClick() {
    FreqEntry* target = SelectedEntry;
    FreqEntry* entry = CutEntry;
    if (!target || !entry) return;
    FreqEntry* parent = target->GetParent(); // target may be replaced by the paste
    bool pasted = target->Add(entry) != 0;
    if (!pasted && parent) pasted = parent->Add(entry) != 0;
    if (!pasted) return; // still held, Paste still enabled
    FreqPasteMenu->setEnabled(false);
    CutEntry = nullptr;
    if (auto* w = dynamic_cast<WinEntry*>(entry)) w->SelectNode();
}

bool FreqsPage::IsLockedOut(const FreqEntry& e) const {
    const std::vector<LockedRange>& all = Entries.LockedOut->Ranges();
    return std::any_of(all.begin(), all.end(), [&](const LockedRange& r) {
        return r.LowHz == e.GetMinFreq() && r.HighHz == e.GetMaxFreq();
    });
}

// The selected entry's frequency or range, locked out under its name, or unlocked again.
void FreqsPage::FreqLockMenuClick() {
    Lockouts* list = Entries.LockedOut;
    const FreqEntry* e = SelectedEntry;
    if (!list || !e || e == Entries.RootEntry) return;
    bool changed = false;
    if (IsLockedOut(*e)) {
        const auto& all = list->Ranges();
        for (size_t i = all.size(); i-- > 0;)
            if (all[i].LowHz == e->GetMinFreq() && all[i].HighHz == e->GetMaxFreq())
                changed = list->Remove(i) || changed;
    } else {
        changed = list->Add({e->GetMinFreq(), e->GetMaxFreq(), e->GetName()});
    }
    if (changed) Host.LockoutsChanged();
}

void FreqsPage::FreqScanMenuClick() {
    if (!SelectedEntry) return;
    emit ScanRequested(SelectedEntry);
}
