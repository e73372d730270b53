// A scan bank saved while the user clicks through the Freqs page's tree: the engine writes
// the bank from its copy of the scan list while the GUI thread moves the tree's current
// entry. Under ThreadSanitizer this shows whether anything the engine does with that copy
// (freeing it included) touches the state of the pages.
#include "WindowFixture.h"

#include "FreqsPage.h"
#include "MemoryPage.h"
#include "ScanPage.h"
#include "SimMemory.h"

#include <QAbstractItemView>
#include <QStatusBar>
#include <QTreeView>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using Channels = std::vector<std::pair<int, std::string>>; // frequency, tag

// Tabs line the fields up as the program writes them.
const char* const Tree = "Marine\t156MHz-162MHz\tNFM\t.\t25kHz\n"
                         "\tCh16\t156.8MHz\tNFM\t.\t25kHz\n"
                         "\tCh06\t156.3MHz\tNFM\t.\t25kHz\n"
                         "\tCh12\t156.6MHz\tNFM\t.\t25kHz\n"
                         "\tCh67\t156.375MHz\tNFM\t.\t25kHz\n"
                         "Airband\t118MHz-137MHz\tAM\t.\t25kHz\n"
                         "\tTower\t118.1MHz\tAM\t.\t25kHz\n"
                         "\tGround\t121.9MHz\tAM\t.\t25kHz\n";
const Channels Marine = {
    {156300000, "Ch06"}, {156375000, "Ch67"}, {156600000, "Ch12"}, {156800000, "Ch16"}};

class BankSaveTest : public WindowTest {
protected:
    // Every row of the tree's model, folders opened, parents before their children.
    static std::vector<QModelIndex> Rows(QTreeView* tree) {
        tree->expandAll();
        QAbstractItemModel* model = tree->model();
        std::vector<QModelIndex> rows;
        std::vector<QModelIndex> open = {QModelIndex()};
        while (!open.empty()) {
            const QModelIndex parent = open.back();
            open.pop_back();
            while (model->canFetchMore(parent))
                model->fetchMore(parent);
            for (int r = model->rowCount(parent) - 1; r >= 0; --r) {
                rows.push_back(model->index(r, 0, parent));
                open.push_back(rows.back());
            }
        }
        return rows;
    }
    // The row of the tree whose text is name.
    static QModelIndex RowNamed(const std::vector<QModelIndex>& rows, const char* name) {
        for (const QModelIndex& i : rows)
            if (i.data().toString() == QLatin1String(name)) return i;
        return {};
    }
    // The channels the simulated receiver holds in a bank, by frequency.
    Channels Bank(int bank) {
        Channels held;
        for (int n = 0; n < SimChannelsPerBank; ++n) {
            const SimChannel& c = Sim->Model().Memory().Channel(bank, n);
            if (c.Filled) held.emplace_back(c.Tuning.FreqHz, c.Tag);
        }
        std::sort(held.begin(), held.end());
        return held;
    }
    std::string Status() const { return Window->StatusBar->currentMessage().toStdString(); }
};

// Each of the 20 banks is saved in turn; between the press and the answer, and once more
// after it, the current entry of the tree moves, as a user clicking through it would.
TEST_F(BankSaveTest, SavesEveryBankWhileTheTreeIsClicked) {
    WriteFile("Tunerix.frq", Tree);
    MainWindow& w = Open();
    // The scan made current by Scan steps only when asked: the engine runs just the saves.
    w.StepByHand();
    ClickTab(w.FreqSheet);
    auto* tree = Control<QTreeView>(w.FreqSheet, "Frequencies");
    ASSERT_NE(tree, nullptr);
    const std::vector<QModelIndex> rows = Rows(tree);
    ASSERT_GE(rows.size(), 2u);
    const QModelIndex marine = RowNamed(rows, "Marine");
    ASSERT_TRUE(marine.isValid());
    tree->setCurrentIndex(marine);
    QAction* scan = MenuItem(w.FreqSheet, "Scan");
    ASSERT_NE(scan, nullptr);
    scan->trigger();
    Settle();
    auto* scanList = Control<QAbstractItemView>(w.ScanSheet, "Scanned frequencies");
    ASSERT_NE(scanList, nullptr);
    ASSERT_EQ(scanList->model()->rowCount(), int(Marine.size()));

    size_t next = 0;
    auto click = [&] { tree->setCurrentIndex(rows[next++ % rows.size()]); };
    auto* banks = Control<QComboBox>(w.ScannerSheet, "Current Scan Bank");
    auto* save = Control<QPushButton>(w.ScannerSheet, "Save Scan To This Bank");
    ASSERT_NE(banks, nullptr);
    ASSERT_NE(save, nullptr);
    for (int bank = 0; bank < SimBankCount; ++bank) {
        const char letter = BankLetter(bank);
        SCOPED_TRACE(letter);
        banks->setCurrentIndex(bank);
        save->click();
        ASSERT_EQ(Status(), std::string("Saving scan bank #") + letter + "...");
        const std::string saved =
            "Saved " + std::to_string(Marine.size()) + " channels to bank #" + letter;
        // Each look at the status first moves the tree on.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                click();
                return Status() == saved;
            },
            10000))
            << Status();
        click();
    }
    Settle();
    for (int bank = 0; bank < SimBankCount; ++bank)
        EXPECT_EQ(Bank(bank), Marine) << BankLetter(bank);
    EXPECT_TRUE(Boxes.empty());
}

} // namespace
