// The model's rows: made per folder when asked, kept in step with the database's signals.
// The pictures and the filter are in FreqTreeFilter.cpp.
#include "FreqTreeModel.h"

#include "FreqFile.h"
#include "FreqText.h"

#include <QBrush>
#include <QMimeData>

#include <algorithm>
#include <numeric>
#include <thread>
#include <tuple>

namespace {

const QColor FoundBackground(255, 236, 140);
// Up to this many sort keys known, those of a subtree leaving are found by looking up from
// each; beyond, by a walk of the subtree.
constexpr std::size_t ForgetByLookingUp = 4096;
// From this many rows on, a folder's rows are sorted on several threads.
constexpr std::size_t ParallelSortRows = 20000;
constexpr const char* DragMimeType = "application/x-tunerix-entries";

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::pair<int32_t, int32_t> Range(const FreqEntry& e) {
    return {e.GetMinFreq(), e.GetMaxFreq()};
}

// The order of a folder's rows, on values alone: by name as the language sorts it, equal
// names by range; a search's hits (byRange) by range, as they are named after their
// frequencies, which sort wrongly as text ("99MHz" after "145.5MHz").
bool RowBefore(bool byRange, const QCollatorSortKey& aKey, std::pair<int32_t, int32_t> a,
               const QCollatorSortKey& bKey, std::pair<int32_t, int32_t> b) {
    if (byRange && a != b) return a < b;
    const int byName = aKey.compare(bKey);
    return byName != 0 ? byName < 0 : a < b;
}

// Sorts order by before; a long list in parts on several threads, then merged, as comparing
// the collation keys of 100,000 names takes the one thread most of a tenth of a second.
// before reads only copies (the names' keys, the ranges), never an entry.
template <typename Before> void SortRows(std::vector<std::size_t>& order, Before before) {
    const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
    if (order.size() < ParallelSortRows || threads < 2) {
        std::sort(order.begin(), order.end(), before);
        return;
    }
    const std::size_t share = (order.size() + threads - 1) / threads;
    std::vector<std::size_t> bounds;
    for (std::size_t from = 0; from < order.size(); from += share)
        bounds.push_back(from);
    bounds.push_back(order.size());
    std::vector<std::thread> workers;
    for (std::size_t p = 0; p + 1 < bounds.size(); ++p)
        workers.emplace_back([&, p] {
            std::sort(order.begin() + static_cast<std::ptrdiff_t>(bounds[p]),
                      order.begin() + static_cast<std::ptrdiff_t>(bounds[p + 1]), before);
        });
    for (std::thread& w : workers)
        w.join();
    // Neighbouring parts merged pairwise until one is left.
    for (std::size_t width = 1; width + 1 < bounds.size(); width *= 2)
        for (std::size_t p = 0; p + width < bounds.size() - 1; p += 2 * width) {
            const auto first = order.begin() + static_cast<std::ptrdiff_t>(bounds[p]);
            const auto middle = order.begin() + static_cast<std::ptrdiff_t>(bounds[p + width]);
            const auto last =
                order.begin() +
                static_cast<std::ptrdiff_t>(bounds[std::min(p + 2 * width, bounds.size() - 1)]);
            std::inplace_merge(first, middle, last, before);
        }
}

} // namespace

std::string RangeText(const FreqEntry& entry) {
    std::string range = FreqToText(entry.GetMinFreq());
    // Appended in two steps: GCC 12 warns wrongly about "-" + a string (-Wrestrict).
    if (!entry.IsSingle()) range.append(1, '-').append(FreqToText(entry.GetMaxFreq()));
    return range;
}

FreqTreeModel::FreqTreeModel(FrequencyDatabase& database, QObject* parent)
    : QAbstractItemModel(parent), Db(database) {
    for (TreePicture p : {PictureRange, PictureSingle, PictureSearch})
        Pictures[p] = DrawTreePicture(p);
    BoldFont.setBold(true);
    connect(&Db, &FrequencyDatabase::EntryAdded, this, &FreqTreeModel::Added);
    connect(&Db, &FrequencyDatabase::EntryAboutToBeRemoved, this, &FreqTreeModel::AboutToRemove);
    connect(&Db, &FrequencyDatabase::EntryChanged, this, &FreqTreeModel::Changed);
    connect(&Db, &FrequencyDatabase::AboutToReplaceAll, this, [this] {
        beginResetModel();
        Folders.clear();
        RowOf.clear();
        Dragged.clear();
        SortKeys.clear();
    });
    connect(&Db, &FrequencyDatabase::ReplacedAll, this, [this] { endResetModel(); });
}

FreqTreeModel::~FreqTreeModel() = default;

FreqEntry* FreqTreeModel::EntryAt(const QModelIndex& index) const {
    return index.isValid() && index.model() == this
               ? static_cast<FreqEntry*>(index.internalPointer())
               : nullptr;
}

// Kept from one making of a folder's rows to the next (the find box makes them anew at each
// change of its text); forgotten as the entry changes or leaves.
QCollatorSortKey FreqTreeModel::KeyOf(const FreqEntry& entry) const {
    if (auto known = SortKeys.find(&entry); known != SortKeys.end()) return known->second;
    return SortKeys.emplace(&entry, Collator.sortKey(ToQString(entry.GetName()))).first->second;
}

bool FreqTreeModel::Before(const FreqEntry& folder, const FreqEntry& a,
                           const QCollatorSortKey& aKey, const FreqEntry& b,
                           const QCollatorSortKey& bKey) const {
    return RowBefore(Db.IsMarkedHuntFolder(&folder), aKey, Range(a), bKey, Range(b));
}

FreqTreeModel::Folder* FreqTreeModel::BuiltRows(const FreqEntry* folder) const {
    auto it = Folders.find(folder);
    return it == Folders.end() ? nullptr : &it->second;
}

FreqTreeModel::Folder& FreqTreeModel::RowsOf(const FreqEntry* folder) const {
    if (Folder* built = BuiltRows(folder)) return *built;
    std::vector<FreqEntry*> kids;
    std::vector<QCollatorSortKey> keys;
    std::vector<std::pair<int32_t, int32_t>> ranges;
    for (FreqEntry* c = folder->GetFirstChild(); c; c = c->GetNext())
        if (!FilterOn || Shown(*c)) {
            kids.push_back(c);
            keys.push_back(KeyOf(*c));
            ranges.push_back(Range(*c));
        }
    // On copies: the sort may run on other threads, which touch no entry.
    const bool byRange = Db.IsMarkedHuntFolder(folder);
    std::vector<std::size_t> order(kids.size());
    std::iota(order.begin(), order.end(), 0);
    SortRows(order, [&](std::size_t a, std::size_t b) {
        return RowBefore(byRange, keys[a], ranges[a], keys[b], ranges[b]);
    });
    Folder& rows = Folders[folder];
    rows.Rows.reserve(kids.size());
    rows.Keys.reserve(kids.size());
    for (std::size_t i : order) {
        rows.Rows.push_back(kids[i]);
        rows.Keys.push_back(std::move(keys[i]));
    }
    Renumber(rows, 0);
    return rows;
}

void FreqTreeModel::Renumber(const Folder& rows, std::size_t from) const {
    for (std::size_t i = from; i < rows.Rows.size(); ++i)
        RowOf[rows.Rows[i]] = static_cast<int>(i);
}

int FreqTreeModel::PlaceOf(const Folder& rows, const FreqEntry& folder, const FreqEntry& entry,
                           const QCollatorSortKey& key) const {
    int lo = 0, hi = static_cast<int>(rows.Rows.size());
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const FreqEntry& other = *rows.Rows[static_cast<std::size_t>(mid)];
        if (Before(folder, entry, key, other, rows.Keys[static_cast<std::size_t>(mid)]))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

QModelIndex FreqTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column < 0 || column >= TreeColumnCount) return {};
    const FreqEntry* folder = EntryAt(parent);
    if (!folder) return row == 0 ? createIndex(0, column, &Db.Root()) : QModelIndex();
    const Folder& rows = RowsOf(folder);
    if (static_cast<std::size_t>(row) >= rows.Rows.size()) return {};
    return createIndex(row, column, rows.Rows[static_cast<std::size_t>(row)]);
}

QModelIndex FreqTreeModel::parent(const QModelIndex& child) const {
    const FreqEntry* e = EntryAt(child);
    if (!e || e == &Db.Root()) return {};
    FreqEntry* up = e->GetParent();
    if (!up) return {};
    if (up == &Db.Root()) return createIndex(0, 0, up);
    auto row = RowOf.find(up);
    return row == RowOf.end() ? QModelIndex() : createIndex(row->second, 0, up);
}

int FreqTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0) return 0;
    const FreqEntry* folder = EntryAt(parent);
    if (!folder) return 1;
    return static_cast<int>(RowsOf(folder).Rows.size());
}

int FreqTreeModel::columnCount(const QModelIndex&) const {
    return TreeColumnCount;
}

bool FreqTreeModel::hasChildren(const QModelIndex& parent) const {
    if (parent.column() > 0) return false;
    const FreqEntry* folder = EntryAt(parent);
    if (!folder) return true;
    if (const Folder* rows = BuiltRows(folder)) return !rows->Rows.empty();
    if (!folder->GetFirstChild()) return false;
    if (!FilterOn) return true;
    auto at = IndexRowOf.find(folder);
    return at == IndexRowOf.end() ? true : (State[static_cast<std::size_t>(at->second)] & Holds);
}

// An entry with a row number is a row of its folder's rows; the rows above one without are
// made from the nearest entry up that has one.
QModelIndex FreqTreeModel::IndexOf(const FreqEntry* entry, int column) {
    if (!entry) return {};
    auto* e = const_cast<FreqEntry*>(entry);
    if (e == &Db.Root()) return createIndex(0, column, e);
    if (auto row = RowOf.find(e); row != RowOf.end()) return createIndex(row->second, column, e);
    if (!Db.InTree(e)) return {};
    std::vector<const FreqEntry*> path; // from entry up to the nearest with a row
    for (const FreqEntry* up = e; up != &Db.Root() && !RowOf.count(up); up = up->GetParent())
        path.push_back(up);
    for (auto p = path.rbegin(); p != path.rend(); ++p) {
        RowsOf((*p)->GetParent());
        if (!RowOf.count(*p)) return {}; // the filter hides it
    }
    return createIndex(RowOf.at(e), column, e);
}

TreePicture FreqTreeModel::PictureOf(const FreqEntry& entry) const {
    if (Db.IsMarkedHuntFolder(&entry)) return PictureSearch;
    return entry.IsSingle() ? PictureSingle : PictureRange;
}

QVariant FreqTreeModel::data(const QModelIndex& index, int role) const {
    const FreqEntry* e = EntryAt(index);
    if (!e) return {};
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (column) {
        case ColumnName:
            return ToQString(e->GetName());
        case ColumnFrequency:
            return ToQString(RangeText(*e));
        case ColumnModulation: {
            const auto m = static_cast<std::size_t>(e->GetFlags() & ModulationMask);
            return m < ModeNames.size() ? ToQString(ModeNames[m]) : QString();
        }
        case ColumnStep:
            // A folder made without a step (the root, a search's folder) has no step to show.
            if (!e->IsSingle() && e->GetStep() == BlankEntryStep) return QString();
            return ToQString(FreqToText(e->GetStep()));
        }
        return {};
    case Qt::DecorationRole:
        if (column == ColumnName) return Pictures[PictureOf(*e)];
        return {};
    case Qt::FontRole:
        if (column == ColumnName && IsFound(e)) return BoldFont;
        return {};
    case Qt::BackgroundRole:
        if (IsFound(e)) return QBrush(FoundBackground);
        return {};
    }
    return {};
}

QVariant FreqTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const names[TreeColumnCount] = {"Name", "Frequency", "Modulation", "Step"};
    return section >= 0 && section < TreeColumnCount ? tr(names[section]) : QVariant();
}

Qt::ItemFlags FreqTreeModel::flags(const QModelIndex& index) const {
    const FreqEntry* e = EntryAt(index);
    if (!e) return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == ColumnName) f |= Qt::ItemIsEditable;
    if (e != &Db.Root()) f |= Qt::ItemIsDragEnabled;
    if (!e->IsSingle()) f |= Qt::ItemIsDropEnabled;
    return f;
}

bool FreqTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    FreqEntry* e = EntryAt(index);
    if (!e || role != Qt::EditRole || index.column() != ColumnName) return false;
    if (Rename) Rename(*e, value.toString());
    return true;
}

Qt::DropActions FreqTreeModel::supportedDropActions() const {
    return Qt::MoveAction;
}

QStringList FreqTreeModel::mimeTypes() const {
    return {QString::fromLatin1(DragMimeType)};
}

// The entries themselves stay here: a drop can only come from this model's own drag, and
// pointers never travel through the data.
QMimeData* FreqTreeModel::mimeData(const QModelIndexList& indexes) const {
    auto& dragged = const_cast<std::vector<FreqEntry*>&>(Dragged);
    dragged.clear();
    for (const QModelIndex& i : indexes)
        if (FreqEntry* e = EntryAt(i);
            e && e != &Db.Root() && std::find(dragged.begin(), dragged.end(), e) == dragged.end())
            dragged.push_back(e);
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(DragMimeType), QByteArray::number(quintptr(this)));
    return data;
}

bool FreqTreeModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int, int,
                                 const QModelIndex& parent) {
    if (action != Qt::MoveAction || !data ||
        data->data(QString::fromLatin1(DragMimeType)) != QByteArray::number(quintptr(this)))
        return false;
    FreqEntry* into = EntryAt(parent);
    std::vector<FreqEntry*> entries = std::exchange(Dragged, {});
    if (!into || entries.empty() || !MoveDropped) return false;
    MoveDropped(entries, *into);
    // The view must not remove the dragged rows itself: the database's signals did that.
    return false;
}

void FreqTreeModel::ForgetBelow(const FreqEntry* top) {
    auto below = [&](const FreqEntry* d) {
        for (const FreqEntry* e = d; e; e = e->GetParent())
            if (e == top) return true;
        return false;
    };
    std::erase_if(Dragged, below);
    std::erase_if(ShownSince, below);
    RowOf.erase(top);
    auto drop = [this](std::unordered_map<const FreqEntry*, Folder>::iterator it) {
        for (const FreqEntry* r : it->second.Rows)
            RowOf.erase(r);
        return Folders.erase(it);
    };
    // Few folders are open as a rule: looking up from each costs less than a walk of what
    // may be a large subtree.
    if (Folders.size() < 64) {
        for (auto it = Folders.begin(); it != Folders.end();) {
            bool below = false;
            for (const FreqEntry* e = it->first; e && !below; e = e->GetParent())
                below = e == top;
            it = below ? drop(it) : std::next(it);
        }
        return;
    }
    for (const FreqEntry* e = top; e; e = FreqEntry::NextInTree(e, top))
        if (auto it = Folders.find(e); it != Folders.end()) drop(it);
}

void FreqTreeModel::Added(FreqEntry* entry) {
    FreqEntry* up = entry->GetParent();
    if (!up) return;
    if (FilterOn) {
        // A match arriving (a search's hit) shows with the folders above it.
        for (const FreqEntry* e = entry; e; e = FreqEntry::NextInTree(e, entry))
            if (MatchesNow(*e)) {
                ShowUnderFilter(*entry);
                break;
            }
        return;
    }
    Folder* rows = BuiltRows(up);
    const bool parentShown = up == &Db.Root() || RowOf.count(up);
    if (!rows) {
        // A folder that had no children shows it has some now; one not yet opened will make
        // its rows when it is.
        if (!parentShown || up->GetFirstChild() != entry || entry->GetNext()) return;
        Folders[up];
        rows = BuiltRows(up);
    }
    InsertRow(*entry);
}

void FreqTreeModel::Resort(const FreqEntry& folder) {
    Folder* rows = BuiltRows(&folder);
    if (!rows) return;
    std::vector<std::size_t> order(rows->Rows.size());
    std::iota(order.begin(), order.end(), 0);
    auto before = [&](std::size_t a, std::size_t b) {
        return Before(folder, *rows->Rows[a], rows->Keys[a], *rows->Rows[b], rows->Keys[b]);
    };
    if (std::is_sorted(order.begin(), order.end(), before)) return;
    const QModelIndex parent = IndexOf(&folder);
    emit layoutAboutToBeChanged({QPersistentModelIndex(parent)});
    std::sort(order.begin(), order.end(), before);
    Folder sorted;
    for (std::size_t i : order) {
        sorted.Rows.push_back(rows->Rows[i]);
        sorted.Keys.push_back(std::move(rows->Keys[i]));
    }
    *rows = std::move(sorted);
    Renumber(*rows, 0);
    const QModelIndexList was = persistentIndexList();
    for (const QModelIndex& i : was)
        if (i.parent() == parent)
            changePersistentIndex(
                i, createIndex(RowOf.at(EntryAt(i)), i.column(), i.internalPointer()));
    emit layoutChanged({QPersistentModelIndex(parent)});
}

void FreqTreeModel::InsertRow(FreqEntry& entry) {
    FreqEntry* up = entry.GetParent();
    Folder* rows = BuiltRows(up);
    if (!rows) return; // made with it when the folder is opened
    const QCollatorSortKey key = KeyOf(entry);
    const int at = PlaceOf(*rows, *up, entry, key);
    beginInsertRows(IndexOf(up), at, at);
    rows->Rows.insert(rows->Rows.begin() + at, &entry);
    rows->Keys.insert(rows->Keys.begin() + at, key);
    Renumber(*rows, static_cast<std::size_t>(at));
    endInsertRows();
}

void FreqTreeModel::AboutToRemove(FreqEntry* entry) {
    // Whichever is shorter: the keys known, or the subtree leaving.
    if (SortKeys.size() < ForgetByLookingUp) {
        std::erase_if(SortKeys, [entry](const auto& known) {
            for (const FreqEntry* e = known.first; e; e = e->GetParent())
                if (e == entry) return true;
            return false;
        });
    } else {
        for (const FreqEntry* e = entry; e; e = FreqEntry::NextInTree(e, entry))
            SortKeys.erase(e);
    }
    FreqEntry* up = entry->GetParent();
    if (!up) return;
    auto row = RowOf.find(entry);
    Folder* rows = BuiltRows(up);
    if (!rows || row == RowOf.end()) {
        ForgetBelow(entry); // no row of its own: hidden by the filter, or never asked for
        return;
    }
    const int at = row->second;
    beginRemoveRows(IndexOf(up), at, at);
    rows->Rows.erase(rows->Rows.begin() + at);
    rows->Keys.erase(rows->Keys.begin() + at);
    Renumber(*rows, static_cast<std::size_t>(at));
    ForgetBelow(entry);
    endRemoveRows();
}

void FreqTreeModel::Changed(FreqEntry* entry) {
    SortKeys.erase(entry); // its name may be another
    // The hunt folder edited no longer orders its hits by frequency.
    if (Db.IsHuntFolder(entry)) Resort(*entry);
    FreqEntry* up = entry->GetParent();
    if (!up) {
        if (entry == &Db.Root())
            emit dataChanged(index(0, 0, {}), index(0, TreeColumnCount - 1, {}));
        return;
    }
    Folder* rows = BuiltRows(up);
    auto row = RowOf.find(entry);
    if (!rows || row == RowOf.end()) return;
    const int at = row->second;
    const QCollatorSortKey key = KeyOf(*entry);
    // Its place among the others, found without it.
    rows->Rows.erase(rows->Rows.begin() + at);
    rows->Keys.erase(rows->Keys.begin() + at);
    const int to = PlaceOf(*rows, *up, *entry, key);
    rows->Rows.insert(rows->Rows.begin() + at, entry);
    rows->Keys.insert(rows->Keys.begin() + at, key);
    const QModelIndex folder = IndexOf(up);
    if (to != at) {
        beginMoveRows(folder, at, at, folder, to > at ? to + 1 : to);
        rows->Rows.erase(rows->Rows.begin() + at);
        rows->Keys.erase(rows->Keys.begin() + at);
        rows->Rows.insert(rows->Rows.begin() + to, entry);
        rows->Keys.insert(rows->Keys.begin() + to, key);
        Renumber(*rows, static_cast<std::size_t>(std::min(at, to)));
        endMoveRows();
    }
    emit dataChanged(index(to, 0, folder), index(to, TreeColumnCount - 1, folder));
}
