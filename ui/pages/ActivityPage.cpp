/*
 * Samples from the search and the scan become percent readings for Tracker, which calls back into
 * AddRow, UpdateRow and FinishRow as rows start, change and end. A row is held twice: as data in
 * Kept, sorted by rising id, and as a list item in Items under the same id, so both must gain and
 * lose it together. Filtering hides items and leaves Kept alone. Finished rows go on to Daily, and
 * a timer retries while some wait there. ReadSettings passes the thresholds to Tracker, so it
 * belongs before the first sample.
 */
#include "ActivityPage.h"

#include "FreqEntry.h"
#include "FreqFile.h"
#include "FreqText.h"
#include "IniFile.h"
#include "Lockouts.h"
#include "Settings.h"

#include <QComboBox>
#include <QDateTime>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The item's start column carries the row's id under this role, which is how RowOf gets from a
// line of the list back to its data.
constexpr int RowIdRole = Qt::UserRole;
// The order matters: Passes compares the combo box index with 1 for the search and 2 for the scan.
constexpr const char* Sources[] = {"All", "Search", "Scan"};

// Local time, to the second.
QString StartText(WallClock::time_point t) {
    return QDateTime::fromSecsSinceEpoch(WallClock::to_time_t(t))
        .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// Hours appear from 3600 s on: 65 gives 1:05, 3599 gives 59:59 and 3725 gives 1:02:05.
QString Duration(std::chrono::seconds d) {
    const long long s = d.count();
    return s >= 3600 ? QString::asprintf("%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60)
                     : QString::asprintf("%lld:%02lld", s / 60, s % 60);
}

} // namespace

ActivityPage::ActivityPage(PageHost& host, FrequencyDatabase& database, QWidget* parent)
    : QWidget(parent), Host(host), Db(database) {
    // The controls come first, since the callbacks below fill the list built here.
    BuildControls();
    Tracker.Started = [this](const ActivityRow& row) { AddRow(row); };
    Tracker.Changed = [this](const ActivityRow& row) { UpdateRow(row); };
    Tracker.Ended = [this](const ActivityRow& row) { FinishRow(row); };
    Tracker.NameOf = [this](int32_t hz) { return NameAt(hz); };
    AskExportPath = [this] {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Export activity"), QString(),
                                            tr("CSV Files (*.csv);;All Files (*)"));
    };
    ShowExportProblem = [this](const QString& text) {
        QMessageBox::warning(this, tr("Tunerix"), text);
    };
    // Not started here: DailyWritten starts it when a write fails and stops it when one succeeds.
    DailyRetry = new QTimer(this);
    DailyRetry->setInterval(DailyRetryMs);
    connect(DailyRetry, &QTimer::timeout, this, &ActivityPage::RetryDaily);
}

void ActivityPage::BuildControls() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    auto* bar = new QHBoxLayout;
    FilterInput = new QLineEdit(this);
    FilterInput->setPlaceholderText(tr("Filter by name or frequency"));
    FilterInput->setClearButtonEnabled(true);
    SourceInput = new QComboBox(this);
    for (const char* s : Sources)
        SourceInput->addItem(tr(s));
    SourceInput->setToolTip(tr("Rows from the search, the scan or both"));
    ThresholdInput = new QSpinBox(this);
    // The range is set before the value, because a spin box clamps a value to the range it has at
    // that moment.
    ThresholdInput->setRange(1, 100);
    ThresholdInput->setSuffix(QStringLiteral(" %"));
    ThresholdInput->setValue(Default::ActivityThreshold);
    ThresholdInput->setToolTip(tr("Signals from this level on are logged"));
    HoldInput = new QSpinBox(this);
    HoldInput->setRange(0, Limit::MaxActivityHoldS);
    HoldInput->setSuffix(QStringLiteral(" s"));
    HoldInput->setValue(Default::ActivityHoldS);
    HoldInput->setToolTip(tr("A scanned channel's row ends after this long below the level"));
    ExportButton = new QPushButton(tr("E&xport…"), this);
    ExportButton->setToolTip(tr("Save the selected rows, or all, as CSV"));
    bar->addWidget(FilterInput, 1);
    bar->addWidget(SourceInput);
    bar->addWidget(new QLabel(tr("Log at"), this));
    bar->addWidget(ThresholdInput);
    bar->addWidget(new QLabel(tr("Hold"), this));
    bar->addWidget(HoldInput);
    bar->addWidget(ExportButton);
    column->addLayout(bar);

    ActivityList = new QTreeWidget(this);
    ActivityList->setRootIsDecorated(false);
    ActivityList->setUniformRowHeights(true);
    // Several rows can be selected, and ExportTo writes just those.
    ActivityList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ActivityList->setHeaderLabels({tr("Start"), tr("Duration"), tr("Frequency"), tr("Name"),
                                   tr("Modulation"), tr("Peak"), tr("Source")});
    ActivityList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // After the call for the whole header, which would otherwise overwrite this column's own mode.
    ActivityList->header()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    ActivityList->setToolTip(tr("Signals heard; double-click tunes to one"));
    column->addWidget(ActivityList, 1);
    const struct {
        QWidget* Control;
        const char* Name;
    } names[] = {{FilterInput, "Filter"}, {SourceInput, "Source"},  {ThresholdInput, "Log at"},
                 {HoldInput, "Hold"},     {ExportButton, "Export"}, {ActivityList, "Activity"}};
    for (const auto& n : names)
        n.Control->setAccessibleName(tr(n.Name));

    // Connected after the initial values are in place, so that setting them runs neither
    // ApplyFilter nor RulesChanged.
    connect(FilterInput, &QLineEdit::textChanged, this, &ActivityPage::ApplyFilter);
    connect(SourceInput, &QComboBox::currentIndexChanged, this, &ActivityPage::ApplyFilter);
    connect(ThresholdInput, &QSpinBox::valueChanged, this, &ActivityPage::RulesChanged);
    connect(HoldInput, &QSpinBox::valueChanged, this, &ActivityPage::RulesChanged);
    connect(ExportButton, &QPushButton::clicked, this, &ActivityPage::ExportClick);
    connect(ActivityList, &QTreeWidget::itemDoubleClicked, this, &ActivityPage::ItemDoubleClicked);
}

void ActivityPage::ReadSettings(const IniFile& ini, int32_t maxLevel) {
    SetMaxLevel(maxLevel);
    ThresholdInput->setValue(ini.ReadInt(Key::ActivityThreshold, Default::ActivityThreshold));
    HoldInput->setValue(ini.ReadInt(Key::ActivityHold, Default::ActivityHoldS));
    // Called outright, because a spin box sends no signal when the value read equals the one it
    // has; Tracker would then keep its own rules.
    RulesChanged();
}

void ActivityPage::SetMaxLevel(int32_t maxLevel) {
    // An unknown level (0) leaves the present scale in force. The count of levels is stored, not
    // the highest one, so Percent has a divisor of at least 2.
    if (maxLevel > 0) LevelsPlusOne = maxLevel + 1;
}

void ActivityPage::WriteSettings(IniFile& ini) const {
    ini.WriteInt(Key::ActivityThreshold, ThresholdInput->value());
    ini.WriteInt(Key::ActivityHold, HoldInput->value());
}

void ActivityPage::RulesChanged() {
    // Starts from the rules in force, so that those without a control on this page are kept.
    ActivityRules rules = Tracker.GetRules();
    rules.ThresholdPercent = ThresholdInput->value();
    rules.ScanHold = std::chrono::seconds(HoldInput->value());
    Tracker.SetRules(rules);
}

// The same percent the search display and the scan list show.
int32_t ActivityPage::Percent(int32_t level) const {
    // With 64 levels, level 0 gives 100 / 64 = 1, level 31 gives 50 and level 63 gives 100. A
    // negative level gives -1, below the lowest threshold that can be set, 1.
    return level < 0 ? -1 : (level + 1) * 100 / LevelsPlusOne;
}

void ActivityPage::TakeSearchSample(const Sample& sample, int32_t stepHz, bool up) {
    const int32_t hz = sample.State.FreqHz;
    // A locked-out frequency is still reported, with -1 for its level, so that Tracker follows the
    // search past it without hearing a signal there.
    const bool locked = Db.LockedOut().Contains(hz);
    Tracker.SearchReading(
        {Clock(), hz, stepHz, sample.State.Flags, locked ? -1 : Percent(sample.Level)}, up);
}

void ActivityPage::TakeScanSample(const Sample& sample) {
    const int32_t hz = sample.State.FreqHz;
    // Unlike in the search, a locked-out frequency gives no reading at all.
    if (Db.LockedOut().Contains(hz)) return;
    Tracker.ScanReading(
        {Clock(), hz, sample.State.StepHz, sample.State.Flags, Percent(sample.Level)},
        sample.Channel);
}

void ActivityPage::EndAll(ActivitySource source) {
    Tracker.EndAll(source, Clock());
}

// Tracker asks for this through NameOf. The first match in tree order wins where several entries
// share a frequency; an empty string means that none was found.
std::string ActivityPage::NameAt(int32_t freqHz) const {
    // The whole tree, but only the folders whose range holds the frequency; rows start seldom.
    const FreqEntry* root = &Db.Root();
    // A folder whose range misses the frequency is skipped with all it holds, so a parent's range
    // has to cover its children's. The root is a starting point and is not itself taken as a
    // match.
    for (const FreqEntry* e = root; e;) {
        if (e != root && e->IsSingle() && e->GetMinFreq() == freqHz) return e->GetName();
        const bool within = e->GetMinFreq() <= freqHz && freqHz <= e->GetMaxFreq();
        e = within ? FreqEntry::NextInTree(e, root) : FreqEntry::NextPastChildren(e, root);
    }
    // Else the scan list's channel there: a list downloaded from the receiver, say.
    for (const FreqEntry* c = Db.ScanList().GetFirstChild(); c; c = c->GetNext())
        if (c->GetMinFreq() == freqHz) return c->GetName();
    return {};
}

// Rows have to arrive with rising ids: they go to the end of Kept, and UpdateRow and RowOf find
// them there by binary search.
void ActivityPage::AddRow(const ActivityRow& row) {
    if (Kept.size() >= size_t(Limit::MaxActivityRows)) {
        // The oldest finished row leaves the list; the day's file has it.
        auto old =
            std::find_if(Kept.begin(), Kept.end(), [](const ActivityRow& r) { return !r.Open; });
        // Open rows are not dropped, since Tracker still reports on them; if all are open, the
        // list grows past the limit.
        if (old != Kept.end()) {
            // Deleting the item also takes it out of the tree. Kept is erased last, because old
            // points into it and its id is needed until then.
            delete Items[old->Id];
            Items.erase(old->Id);
            Kept.erase(old);
        }
    }
    Kept.push_back(row);
    auto* item = new QTreeWidgetItem;
    item->setData(StartColumn, RowIdRole, QVariant::fromValue<qulonglong>(row.Id));
    // Inserted at the top, so the newest row comes first; the tree now owns the item. ShowRow has
    // to follow, because an item can be hidden only once it is in a tree.
    ActivityList->insertTopLevelItem(0, item);
    Items[row.Id] = item;
    ShowRow(item, row);
}

void ActivityPage::UpdateRow(const ActivityRow& row) {
    auto it = std::lower_bound(Kept.begin(), Kept.end(), row.Id,
                               [](const ActivityRow& r, uint64_t id) { return r.Id < id; });
    // An id that is not kept is ignored.
    if (it == Kept.end() || it->Id != row.Id) return;
    *it = row;
    if (auto item = Items.find(row.Id); item != Items.end()) ShowRow(item->second, row);
}

void ActivityPage::FinishRow(const ActivityRow& row) {
    // The list gets the final values first, whether or not the file can be written.
    UpdateRow(row);
    // Until SetFolder is called the path is empty, and rows stay in the list alone.
    if (!Daily.Where().empty()) DailyWritten(Daily.Append(row));
}

void ActivityPage::RetryDaily() {
    // With no row waiting there is no result to report, so DailyWritten is not called.
    if (Daily.Waiting() > 0) DailyWritten(Daily.Retry());
}

// Said once in red when rows start to wait, and once when they have all been written.
void ActivityPage::DailyWritten(bool written) {
    if (written) {
        DailyRetry->stop();
        // The usual case: a write that follows no failure passes without a message.
        if (!DailyFailed) return;
        DailyFailed = false;
        const ActivityFile::CatchUp& done = Daily.CaughtUp();
        QString text = tr("Activity log writing again: %1 rows caught up").arg(done.Written);
        if (done.Lost > 0) text += tr(", %1 older rows lost for want of room").arg(done.Lost);
        Host.ShowStatus(text);
        return;
    }
    if (!DailyFailed)
        Host.ShowProblem(tr("The activity log could not be written: %1. Rows wait and "
                            "are written once it can be; Export saves them.")
                             .arg(QString::fromStdString(Daily.Problem())));
    DailyFailed = true;
    // Starting a timer that runs would begin its interval anew, so rows failing more often than
    // every DailyRetryMs would put the retry off for ever.
    if (!DailyRetry->isActive()) DailyRetry->start();
}

void ActivityPage::ShowRow(QTreeWidgetItem* item, const ActivityRow& row) {
    item->setText(StartColumn, StartText(row.Start));
    // A row still open is marked, as in "1:05 on".
    item->setText(DurationColumn, Duration(row.Duration()) + (row.Open ? tr(" on") : QString()));
    item->setText(FreqColumn, QString::fromStdString(FreqToText(row.FreqHz)));
    item->setText(NameColumn, QString::fromStdString(row.Name));
    item->setText(ModeColumn, QString::fromLatin1(ModeNameOf(row.Flags).data(),
                                                  qsizetype(ModeNameOf(row.Flags).size())));
    item->setText(PeakColumn, QStringLiteral("%1%").arg(row.PeakPercent));
    item->setText(SourceColumn, QString::fromLatin1(SourceName(row.Source).data(),
                                                    qsizetype(SourceName(row.Source).size())));
    // Checked on each update, as a changed row may begin or cease to match the filter.
    item->setHidden(!Passes(row));
}

// A row must pass both the source and the text. The text may stand anywhere in the name or in the
// frequency as the list writes it; blanks alone filter nothing.
bool ActivityPage::Passes(const ActivityRow& row) const {
    const int source = SourceInput->currentIndex();
    if (source == 1 && row.Source != ActivitySource::Search) return false;
    if (source == 2 && row.Source != ActivitySource::Scan) return false;
    const QString text = FilterInput->text().trimmed();
    if (text.isEmpty()) return true;
    return QString::fromStdString(row.Name).contains(text, Qt::CaseInsensitive) ||
           QString::fromStdString(FreqToText(row.FreqHz)).contains(text, Qt::CaseInsensitive);
}

void ActivityPage::ApplyFilter() {
    for (const ActivityRow& row : Kept)
        if (auto item = Items.find(row.Id); item != Items.end())
            item->second->setHidden(!Passes(row));
}

// The pointer leads into Kept and holds only until a row is added or dropped. Items carry ids
// rather than such pointers for the same reason.
const ActivityRow* ActivityPage::RowOf(const QTreeWidgetItem* item) const {
    if (!item) return nullptr;
    const uint64_t id = item->data(StartColumn, RowIdRole).toULongLong();
    auto it = std::lower_bound(Kept.begin(), Kept.end(), id,
                               [](const ActivityRow& r, uint64_t i) { return r.Id < i; });
    return it != Kept.end() && it->Id == id ? &*it : nullptr;
}

bool ActivityPage::ExportTo(const QString& path) {
    std::vector<ActivityRow> rows;
    for (const QTreeWidgetItem* item : ActivityList->selectedItems())
        if (const ActivityRow* row = RowOf(item)) rows.push_back(*row);
    // No selection means all of Kept, including rows the filter hides.
    if (rows.empty()) rows = Kept;
    // The selection comes in no promised order; sorting by id puts the oldest row first.
    std::sort(rows.begin(), rows.end(),
              [](const ActivityRow& a, const ActivityRow& b) { return a.Id < b.Id; });
    std::string why;
    if (WriteFileAtomically(path.toStdString(), ActivityCsv(rows), &why)) {
        Host.ShowStatus(tr("Exported %1 rows to %2").arg(rows.size()).arg(path));
        return true;
    }
    ShowExportProblem(
        tr("The activity could not be exported to %1: %2").arg(path, QString::fromStdString(why)));
    return false;
}

void ActivityPage::ExportClick() {
    const QString path = AskExportPath();
    if (!path.isEmpty()) ExportTo(path);
}

void ActivityPage::ItemDoubleClicked(QTreeWidgetItem* item) {
    if (Host.Ignoring()) return;
    // Mute and squelch are taken out of the flags, so that tuning to a row does not bring back the
    // switches as they stood when it was heard.
    if (const ActivityRow* row = RowOf(item))
        emit TuneRequested(row->FreqHz, row->StepHz, row->Flags & ~(FlagMute | FlagSquelch));
}
