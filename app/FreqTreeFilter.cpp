// The model's filter (the find box) and the tree's pictures. A filter pass matches the
// entries' texts, kept side by side in tree order: reading 100,000 entries scattered over the
// heap cost more than the matching.
#include "FreqTreeModel.h"

#include "FreqText.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <cctype>
#include <deque>

namespace {

constexpr int PictureSize = 16;
// A name and a frequency text take about this many characters together.
constexpr std::size_t ExpectedTextChars = 24;

std::u16string_view View(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

bool Holds(std::u16string_view text, std::u16string_view part) {
    return text.find(part) != std::u16string_view::npos;
}

void DrawWave(QPainter& p) {
    QPainterPath path(QPointF(1, 8));
    for (int x = 1; x < 15; x += 4) {
        path.quadTo(QPointF(x + 1, 2), QPointF(x + 2, 8));
        path.quadTo(QPointF(x + 3, 14), QPointF(x + 4, 8));
    }
    p.setPen(QPen(QColor(0, 96, 192), 1.6));
    p.drawPath(path);
}

void DrawMast(QPainter& p) {
    p.setPen(QPen(QColor(64, 64, 64), 1.4));
    p.drawLine(QPointF(8, 3), QPointF(4, 15));
    p.drawLine(QPointF(8, 3), QPointF(12, 15));
    p.drawLine(QPointF(6, 9), QPointF(10, 9));
    p.drawLine(QPointF(5, 12), QPointF(11, 12));
    p.setPen(QPen(QColor(200, 0, 0), 1.2));
    p.drawArc(QRectF(4, 0, 8, 6), 30 * 16, 120 * 16);
    p.drawArc(QRectF(2, -2, 12, 10), 30 * 16, 120 * 16);
}

void DrawSearchFrame(QPainter& p) {
    QPen dots(QColor(0, 0, 0), 1, Qt::DotLine);
    p.setPen(dots);
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    p.setPen(QPen(QColor(200, 0, 0), 2));
    p.drawLine(QPointF(8, 4), QPointF(8, 9.5));
    p.drawPoint(QPointF(8, 12.5));
}

} // namespace

QIcon DrawTreePicture(TreePicture picture) {
    QPixmap pixmap(PictureSize, PictureSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (picture == PictureRange) DrawWave(p);
    if (picture == PictureSingle) DrawMast(p);
    if (picture == PictureSearch) DrawSearchFrame(p);
    p.end();
    return QIcon(pixmap);
}

TreeFilter::TreeFilter(const QString& text) {
    const QString trimmed = text.trimmed();
    Folded = View(trimmed.toCaseFolded());
    std::string compact = trimmed.toStdString();
    std::erase_if(compact, [](unsigned char c) { return std::isspace(c); });
    // Only a text that starts as a number is looked for among frequencies: "m" or "h" would
    // otherwise find every "MHz".
    if (compact.empty() ||
        !(std::isdigit(static_cast<unsigned char>(compact.front())) || compact.front() == '.'))
        return;
    FreqFolded = View(QString::fromStdString(compact).toCaseFolded());
    const bool unit = std::any_of(compact.begin(), compact.end(),
                                  [](unsigned char c) { return std::isalpha(c); });
    FreqHz = TextToFreq(unit ? compact : compact + "M");
}

bool TreeFilter::Matches(std::u16string_view nameFolded, std::u16string_view freqFolded,
                         int32_t minHz, int32_t maxHz) const {
    if (Holds(nameFolded, Folded)) return true;
    // The widest range (the root, a folder made new) is no range the user gave: it would
    // match every frequency.
    if (FreqFolded.empty() || (minHz == MinEntryFreq && maxHz == MaxEntryFreq)) return false;
    if (Holds(freqFolded, FreqFolded)) return true;
    return FreqHz != 0 && minHz <= FreqHz && FreqHz <= maxHz;
}

bool FreqTreeModel::IsFound(const FreqEntry* entry) const {
    if (!FilterOn) return false;
    auto at = IndexRowOf.find(entry);
    if (at == IndexRowOf.end()) return MatchesNow(*entry);
    return State[static_cast<std::size_t>(at->second)] & Found;
}

bool FreqTreeModel::Shown(const FreqEntry& entry) const {
    if (ShownSince.count(&entry)) return true;
    auto at = IndexRowOf.find(&entry);
    // Made since the last pass: shown when it matches.
    if (at == IndexRowOf.end()) return MatchesNow(entry);
    return State[static_cast<std::size_t>(at->second)] != 0;
}

bool FreqTreeModel::MatchesNow(const FreqEntry& entry) const {
    const QString name = QString::fromStdString(entry.GetName()).toCaseFolded();
    const QString freq = QString::fromStdString(RangeText(entry)).toCaseFolded();
    return Active.Matches(View(name), View(freq), entry.GetMinFreq(), entry.GetMaxFreq());
}

void FreqTreeModel::Reveal(const FreqEntry& entry) {
    if (FilterOn && Db.InTree(&entry) && &entry != &Db.Root() && !RowOf.count(&entry))
        ShowUnderFilter(const_cast<FreqEntry&>(entry)); // the database's: the model only shows it
}

void FreqTreeModel::ShowUnderFilter(FreqEntry& entry) {
    FreqEntry* top = &entry; // the topmost of entry and its folders that is no row yet
    for (FreqEntry* e = &entry; e != &Db.Root(); e = e->GetParent()) {
        ShownSince.insert(e);
        if (auto at = IndexRowOf.find(e); at != IndexRowOf.end() && e != &entry)
            State[static_cast<std::size_t>(at->second)] |= Holds;
        if (!RowOf.count(e)) top = e;
    }
    if (!RowOf.count(top)) InsertRow(*top);
}

namespace {

// Appends text case-folded: ASCII (every frequency, most names) without a QString made.
void AppendFolded(std::u16string& out, std::string_view text) {
    if (std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; })) {
        for (char c : text)
            out += static_cast<char16_t>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        return;
    }
    const QString folded =
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toCaseFolded();
    out += View(folded);
}

} // namespace

bool FreqTreeModel::PrepareFilter(std::size_t count) {
    if (IndexedGeneration == Db.Generation()) return true;
    const FreqEntry& root = Db.Root();
    // A change since the last slice: the index so far no longer matches the tree.
    if (IndexingGeneration != Db.Generation() || !IndexNext) {
        const std::size_t entries = Db.EntryCount();
        IndexRows.clear();
        IndexText.clear();
        IndexRowOf.clear();
        IndexRows.reserve(entries);
        IndexText.reserve(entries * ExpectedTextChars);
        IndexRowOf.reserve(entries);
        IndexAbove.clear();
        IndexNext = root.GetFirstChild();
        IndexingGeneration = Db.Generation();
    }
    // Tree order, parents before their children; IndexAbove: the rows of the folders above.
    for (FreqEntry* e = IndexNext; e && count > 0; --count) {
        const auto row = static_cast<int>(IndexRows.size());
        const auto at = static_cast<uint32_t>(IndexText.size());
        AppendFolded(IndexText, e->GetName());
        const auto freqAt = static_cast<uint32_t>(IndexText.size());
        AppendFolded(IndexText, RangeText(*e));
        IndexRows.push_back({e, IndexAbove.empty() ? -1 : IndexAbove.back(), e->GetMinFreq(),
                             e->GetMaxFreq(), at, freqAt - at, freqAt,
                             static_cast<uint32_t>(IndexText.size()) - freqAt});
        IndexRowOf.emplace(e, row);
        if (FreqEntry* child = e->GetFirstChild()) {
            IndexAbove.push_back(row);
            IndexNext = e = child;
            continue;
        }
        while (e != &root && !e->GetNext()) {
            e = e->GetParent();
            if (!IndexAbove.empty()) IndexAbove.pop_back();
        }
        IndexNext = e = e == &root ? nullptr : e->GetNext();
    }
    if (IndexNext) return false;
    State.assign(IndexRows.size(), 0);
    IndexedGeneration = Db.Generation();
    return true;
}

int FreqTreeModel::SetFilter(const QString& text) {
    TreeFilter filter(text);
    beginResetModel();
    Folders.clear();
    RowOf.clear();
    Dragged.clear();
    ShownSince.clear();
    int found = 0;
    FilterOn = !filter.IsEmpty();
    if (FilterOn) {
        Active = std::move(filter);
        PrepareFilter();
        const std::u16string_view all(IndexText);
        std::fill(State.begin(), State.end(), 0);
        ShownKids.assign(IndexRows.size(), 0);
        RootShownKids = 0;
        // Children lie after their parents: from the end, a row's children are all marked
        // by the time it is reached.
        for (auto r = static_cast<int>(IndexRows.size()) - 1; r >= 0; --r) {
            const IndexRow& row = IndexRows[static_cast<std::size_t>(r)];
            uint8_t& state = State[static_cast<std::size_t>(r)];
            if (Active.Matches(all.substr(row.NameAt, row.NameSize),
                               all.substr(row.FreqAt, row.FreqSize), row.MinHz, row.MaxHz)) {
                state |= Found;
                ++found;
            }
            if (!state) continue;
            if (row.Parent < 0) {
                ++RootShownKids;
                continue;
            }
            State[static_cast<std::size_t>(row.Parent)] |= Holds;
            ++ShownKids[static_cast<std::size_t>(row.Parent)];
        }
    } else {
        Active = TreeFilter(QString());
    }
    endResetModel();
    return found;
}

// The counts come from the pass, so that only the folders opened get rows made. The root is
// always open: its rows are the lists themselves.
std::vector<QModelIndex> FreqTreeModel::FoldersToOpen(int rows, int entries) {
    std::vector<QModelIndex> open;
    if (!FilterOn) return open;
    std::deque<const FreqEntry*> queue;
    auto queueHolders = [&](const FreqEntry& folder) {
        for (const FreqEntry* c = folder.GetFirstChild(); c; c = c->GetNext())
            if (auto at = IndexRowOf.find(c);
                at != IndexRowOf.end() && (State[static_cast<std::size_t>(at->second)] & Holds))
                queue.push_back(c);
    };
    open.push_back(IndexOf(&Db.Root()));
    rows -= RootShownKids;
    for (const FreqEntry* c = Db.Root().GetFirstChild(); c && entries > 0; c = c->GetNext())
        --entries;
    queueHolders(Db.Root());
    while (!queue.empty() && rows > 0) {
        const FreqEntry* folder = queue.front();
        queue.pop_front();
        const int count = ShownKids[static_cast<std::size_t>(IndexRowOf.at(folder))];
        int all = 0;
        for (const FreqEntry* c = folder->GetFirstChild(); c && all <= entries; c = c->GetNext())
            ++all;
        if (count > rows || all > entries) continue;
        rows -= count;
        entries -= all;
        open.push_back(IndexOf(folder));
        queueHolders(*folder);
    }
    return open;
}
