// The frequency database as a Qt item model for the Freqs page's tree view. Lazy: a folder's
// rows are made only when a view asks for them (it opens the folder), sorted by name as the
// user's language sorts it (a search's hits by frequency). The find box's filter works inside
// the model: a filtered model shows only the entries that match and the folders above them.
// GUI thread only.
#pragma once

#include "FrequencyDatabase.h"

#include <QAbstractItemModel>
#include <QCollator>
#include <QFont>
#include <QIcon>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The columns of the tree.
enum TreeColumn : int { ColumnName = 0, ColumnFrequency, ColumnModulation, ColumnStep };
constexpr int TreeColumnCount = 4;

// The picture an entry shows.
enum TreePicture : int {
    PictureRange = 0,  // a wave: a frequency range (and the root)
    PictureSingle = 1, // an antenna mast: a single frequency
    PictureSearch = 2, // a dotted frame with "!": the folder that collects search hits
};
// The three 16 x 16 pictures.
QIcon DrawTreePicture(TreePicture picture);

// What the find box looks for: a part of a name (any case), and a frequency. A number without
// a unit is MHz, as on the Tune page ("145.5" is 145.5 MHz). An entry matches when its name
// contains the text, when its Frequency column contains it ("145.5" finds "145.5MHz" and
// "145.5125MHz"), or when its frequency or range holds the frequency ("145.5" finds
// "145.2MHz-145.8MHz").
struct TreeFilter {
    explicit TreeFilter(const QString& text);
    // nameFolded, freqFolded: the Name and Frequency columns case-folded.
    bool Matches(std::u16string_view nameFolded, std::u16string_view freqFolded, int32_t minHz,
                 int32_t maxHz) const;
    bool IsEmpty() const { return Folded.empty(); }

    std::u16string Folded; // the text without blanks at its ends, case-folded
    // The text without any blanks and case-folded when it starts as a number, else empty.
    std::u16string FreqFolded;
    int32_t FreqHz = 0; // 0: the text is no frequency
};

// The Frequency column's text: "145.5MHz" or "144MHz-146MHz".
std::string RangeText(const FreqEntry& entry);

class FreqTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit FreqTreeModel(FrequencyDatabase& database, QObject* parent = nullptr);
    ~FreqTreeModel() override;

    // The entry of an index of this model (null for an invalid one).
    FreqEntry* EntryAt(const QModelIndex& index) const;
    // The index of entry, making the rows above it; invalid when the filter hides it or it is
    // no entry of the tree.
    QModelIndex IndexOf(const FreqEntry* entry, int column = ColumnName);

    // The filter: only what matches text and the folders above it are rows; an empty text
    // shows every entry again. The model is reset (a view forgets what it had open). Gives
    // the number of matches.
    int SetFilter(const QString& text);
    bool Filtering() const { return FilterOn; }
    bool IsFound(const FreqEntry* entry) const;
    // The folders holding matches to open so that they are in sight, breadth first, while
    // the rows they show stay within rows and the entries they hold within entries.
    std::vector<QModelIndex> FoldersToOpen(int rows, int entries);
    // Under the filter: entry (which a command made or chose) is a row from now until the
    // next filter, with the folders above it.
    void Reveal(const FreqEntry& entry);
    // Reads the entries' texts for the next filter, when the tree changed since: up to count
    // more of them (a large tree is read a slice at a time between events, starting again
    // when it changes). True once the texts match the tree.
    bool PrepareFilter(std::size_t count = SIZE_MAX);
    const QIcon& Picture(TreePicture picture) const { return Pictures[picture]; }
    TreePicture PictureOf(const FreqEntry& entry) const;
    // A name typed in place is handed here instead of being stored by the model.
    std::function<void(FreqEntry& entry, const QString& name)> Rename;
    // Entries dropped onto parent (a move by drag); false when nothing moved.
    std::function<bool(const std::vector<FreqEntry*>& entries, FreqEntry& parent)> MoveDropped;

    QModelIndex index(int row, int column, const QModelIndex& parent) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent) const override;
    int columnCount(const QModelIndex& parent) const override;
    bool hasChildren(const QModelIndex& parent) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

private:
    struct Folder {
        std::vector<FreqEntry*> Rows;
        std::vector<QCollatorSortKey> Keys; // the names' sort keys, row by row
    };
    // The rows of folder, made when first asked for.
    Folder& RowsOf(const FreqEntry* folder) const;
    Folder* BuiltRows(const FreqEntry* folder) const;
    // Whether a goes before b in folder (key: a's sort key).
    bool Before(const FreqEntry& folder, const FreqEntry& a, const QCollatorSortKey& aKey,
                const FreqEntry& b, const QCollatorSortKey& bKey) const;
    QCollatorSortKey KeyOf(const FreqEntry& entry) const;
    // The place entry takes among folder's rows (entry itself left out).
    int PlaceOf(const Folder& rows, const FreqEntry& folder, const FreqEntry& entry,
                const QCollatorSortKey& key) const;
    void Renumber(const Folder& rows, std::size_t from) const;
    // Under the filter: whether entry is a row (it matches or holds a match).
    bool Shown(const FreqEntry& entry) const;
    bool MatchesNow(const FreqEntry& entry) const;
    // Under the filter: entry and the folders above it are to be rows; the topmost of them
    // that is none yet becomes one.
    void ShowUnderFilter(FreqEntry& entry);
    // folder's rows in the order Before gives now.
    void Resort(const FreqEntry& folder);
    // entry, a row of no built folder's rows yet, placed among its folder's rows (if made).
    void InsertRow(FreqEntry& entry);
    // Forgets the rows made below top (which is leaving the tree).
    void ForgetBelow(const FreqEntry* top);

    void Added(FreqEntry* entry);
    void AboutToRemove(FreqEntry* entry);
    void Changed(FreqEntry* entry);

    // The filter's flat copy of the tree's texts, in tree order (parents first).
    struct IndexRow {
        FreqEntry* Entry;
        int Parent; // row, -1 for the root's children
        int32_t MinHz, MaxHz;
        uint32_t NameAt, NameSize, FreqAt, FreqSize; // in IndexText
    };
    enum : uint8_t { Found = 1, Holds = 2 };

    FrequencyDatabase& Db;
    QCollator Collator;
    QIcon Pictures[3];
    QFont BoldFont;
    mutable std::unordered_map<const FreqEntry*, Folder> Folders;
    mutable std::unordered_map<const FreqEntry*, int> RowOf;
    mutable std::unordered_map<const FreqEntry*, QCollatorSortKey> SortKeys;
    std::vector<FreqEntry*> Dragged; // what a drag started with; emptied when one leaves
    bool FilterOn = false;
    TreeFilter Active{QString()};
    std::vector<IndexRow> IndexRows;
    std::u16string IndexText;
    std::unordered_map<const FreqEntry*, int> IndexRowOf;
    std::vector<uint8_t> State; // Found and Holds, by index row
    std::vector<int> ShownKids; // the children the pass shows, by index row
    int RootShownKids = 0;
    // Rows under the filter that its pass did not find: matches added since and entries a
    // command revealed, with the folders above them that the pass did not know.
    std::unordered_set<const FreqEntry*> ShownSince;
    uint64_t IndexedGeneration = ~uint64_t{0};
    // A reading of the texts under way: where it goes on, and the tree it reads.
    FreqEntry* IndexNext = nullptr;
    std::vector<int> IndexAbove;
    uint64_t IndexingGeneration = ~uint64_t{0};
};

// How far a filter opens folders at once (see FoldersToOpen).
constexpr int FilterShownRows = 1000;
constexpr int FilterSyncedItems = 5000;
