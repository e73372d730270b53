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

void FreqTreeModel::PrepareFilter() {
    if (IndexedGeneration == Db.Generation()) return;
    IndexRows.clear();
    IndexText.clear();
    IndexRowOf.clear();
    const FreqEntry& root = Db.Root();
    // Parents come before their children: a row's parent is found by the row it was given.
    std::unordered_map<const FreqEntry*, int>& rowOf = IndexRowOf;
    for (FreqEntry* e = FreqEntry::NextInTree(&root, &root); e;
         e = FreqEntry::NextInTree(e, &root)) {
        const FreqEntry* up = e->GetParent();
        const int parent = up == &root ? -1 : rowOf.at(up);
        const QString name = QString::fromStdString(e->GetName()).toCaseFolded();
        const QString freq = QString::fromStdString(RangeText(*e)).toCaseFolded();
        const auto at = static_cast<uint32_t>(IndexText.size());
        IndexText += View(name);
        IndexText += View(freq);
        const auto nameSize = static_cast<uint32_t>(name.size());
        rowOf.emplace(e, static_cast<int>(IndexRows.size()));
        IndexRows.push_back({e, parent, e->GetMinFreq(), e->GetMaxFreq(), at, nameSize,
                             at + nameSize, static_cast<uint32_t>(freq.size())});
    }
    State.assign(IndexRows.size(), 0);
    IndexedGeneration = Db.Generation();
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
            if (state && row.Parent >= 0) State[static_cast<std::size_t>(row.Parent)] |= Holds;
        }
    } else {
        Active = TreeFilter(QString());
    }
    endResetModel();
    return found;
}

std::vector<QModelIndex> FreqTreeModel::FoldersToOpen(int rows, int entries) {
    std::vector<QModelIndex> open;
    if (!FilterOn) return open;
    std::deque<const FreqEntry*> queue{&Db.Root()};
    while (!queue.empty()) {
        const FreqEntry* folder = queue.front();
        queue.pop_front();
        const auto at = IndexRowOf.find(folder);
        const bool holds = folder == &Db.Root() ||
                           (at != IndexRowOf.end() && (State[static_cast<std::size_t>(at->second)] & Holds));
        if (!holds) continue;
        const Folder& shown = RowsOf(folder);
        const int count = static_cast<int>(shown.Rows.size());
        int all = 0;
        for (const FreqEntry* c = folder->GetFirstChild(); c && all <= entries; c = c->GetNext())
            ++all;
        if (count > rows || all > entries) continue;
        rows -= count;
        entries -= all;
        open.push_back(IndexOf(folder));
        for (const FreqEntry* c : shown.Rows)
            if (c->GetFirstChild()) queue.push_back(c);
    }
    return open;
}
