// A main window started on a small frequency database, with helpers that act on the Freqs
// page as the user does.
#pragma once

#include "WindowFixture.h"

#include "FreqsPageProbe.h"

#include "FreqFile.h"
#include "FreqTreeModel.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTreeView>

#include <string_view>

// Tabs line the fields up as the program writes them; the reader takes any blanks.
inline const char* const SampleTree = "2m amateur band\t144MHz-146MHz\tNFM\t.\t12.5kHz\n"
                                      "\tR1\t145.6125MHz\tNFM\tM\t12.5kHz\n"
                                      "\tCalling\t145.5MHz\tNFM\t.\t12.5kHz\n"
                                      "\tSSB\t144.1MHz-144.4MHz\tUSB\t.\t100Hz\n"
                                      "Simplex\t145.2MHz-145.8MHz\tNFM\t.\t12.5kHz\n"
                                      "\tS20\t145.5MHz\tNFM\t.\t12.5kHz\n"
                                      "Airband\t118MHz-137MHz\tAM\t.\t25kHz\n"
                                      "\tTower\t118.1MHz\tAM\tT\t25kHz\n"
                                      "Empty band\t430MHz-440MHz\tNFM\t.\t25kHz\n"
                                      "MW\t531kHz-1602kHz\tAM\t.\t9kHz\n"
                                      "High\t1960MHz\tWFM\t.\t100kHz\n";
constexpr int SampleEntries = 11;

class FreqsTest : public WindowTest {
protected:
    // Starts the window on tree (SampleTree unless told) as the default file, on the Freqs
    // page.
    MainWindow& OpenFreqs(const std::string& tree = SampleTree) {
        WriteFile("Tunerix.frq", tree);
        MainWindow& w = Open();
        ClickTab(w.FreqSheet);
        Probe(w.FreqSheet).FreqList()->expandAll();
        TakeBoxes();
        return w;
    }
    // The page's boxes and dialogs answer as the test says and tell it what they showed.
    void TakeBoxes() {
        FreqsPageProbe f(*Window->FreqSheet);
        f.RunFileDialog = [this](QFileDialog& d) {
            Dialogs.push_back(d.windowTitle().toStdString());
            if (!NextFilter.empty()) d.selectNameFilter(QString::fromStdString(NextFilter));
            return QString::fromStdString(NextFile);
        };
        f.AskFreqQuestion = [this](const QString& q) {
            Questions.push_back(q.toStdString());
            return Answer;
        };
        f.ShowFreqMessage = [this](const QString& m) { Messages.push_back(m.toStdString()); };
        f.ShowCsvReport = [this](const QString&, const QString& r) {
            Reports.push_back(r.toStdString());
        };
        f.AskOverwrite = [this](const QString& q) {
            Questions.push_back(q.toStdString());
            return Overwrite;
        };
    }

    // The entry of that name, searched in the whole tree.
    FreqEntry* Find(std::string_view name, FreqEntry* from = nullptr) const {
        if (!from) from = &Window->Db.Root();
        for (FreqEntry* e = from; e; e = e->GetNext()) {
            if (e->GetName() == name) return e;
            if (FreqEntry* found = e->GetFirstChild() ? Find(name, e->GetFirstChild()) : nullptr)
                return found;
        }
        return nullptr;
    }
    // The entry's row in the tree (invalid when the tree does not show it).
    QModelIndex Item(const FreqEntry* e, int column = ColumnName) const {
        return Model()->IndexOf(e, column);
    }
    FreqTreeModel* Model() const { return Probe(Window->FreqSheet).FreqTree; }
    QTreeView* Tree() const { return Probe(Window->FreqSheet).FreqList(); }
    // What the tree shows of the row in that column.
    static std::string TextOf(const QModelIndex& row, int column = ColumnName) {
        return row.sibling(row.row(), column).data().toString().toStdString();
    }
    // Clicks the entry's row.
    FreqEntry* Select(std::string_view name) {
        FreqEntry* e = Find(name);
        EXPECT_NE(e, nullptr) << name;
        if (!e) return nullptr;
        const QModelIndex item = Item(e);
        EXPECT_TRUE(item.isValid()) << name;
        for (QModelIndex up = item.parent(); up.isValid(); up = up.parent())
            Tree()->expand(up);
        Tree()->scrollTo(item);
        QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {},
                          Tree()->visualRect(item).center());
        return e;
    }
    void DoubleClick(std::string_view name) {
        FreqEntry* e = Select(name);
        if (!e) return;
        QTest::mouseDClick(Tree()->viewport(), Qt::LeftButton, {},
                           Tree()->visualRect(Item(e)).center());
    }
    // Replaces the text of an edit box and presses Enter in it.
    static void EnterText(QLineEdit* edit, const char* text) {
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(text));
        QTest::keyClick(edit, Qt::Key_Return);
    }
    static std::string Text(QLineEdit* edit) { return edit->text().toStdString(); }
    std::string Shown() const { return TextOf(Tree()->currentIndex()); }
    // The names of an entry's child rows in the order the tree shows them.
    std::vector<std::string> NodeNames(FreqEntry* e) const {
        std::vector<std::string> names;
        const QModelIndex item = Item(e);
        const QAbstractItemModel* m = Model();
        for (int i = 0; item.isValid() && i < m->rowCount(item); ++i)
            names.push_back(TextOf(m->index(i, 0, item)));
        return names;
    }
    // The row's picture, to compare with the model's (Picture()).
    static qint64 PictureKey(const QModelIndex& row) {
        return row.data(Qt::DecorationRole).value<QIcon>().cacheKey();
    }
    // The entry is a row and every folder above it is open.
    bool InSight(const FreqEntry* e) const {
        const QModelIndex row = Item(e);
        if (!row.isValid()) return false;
        for (QModelIndex up = row.parent(); up.isValid(); up = up.parent())
            if (!Tree()->isExpanded(up)) return false;
        return true;
    }
    // Shown as a match of the find box.
    static bool Highlighted(const QModelIndex& row) {
        return row.isValid() &&
               (row.data(Qt::FontRole).value<QFont>().bold() ||
                row.sibling(row.row(), ColumnFrequency).data(Qt::BackgroundRole).isValid());
    }
    // Every entry below from, parents first.
    static std::vector<FreqEntry*> EntriesBelow(const FreqEntry& from) {
        std::vector<FreqEntry*> all;
        for (FreqEntry* e = FreqEntry::NextInTree(&from, &from); e;
             e = FreqEntry::NextInTree(e, &from))
            all.push_back(e);
        return all;
    }
    // The whole tree as Save writes it.
    std::string TreeText(const char* name = "tree.frq") const {
        EXPECT_TRUE(WriteFreqFile(Window->Db.Root(), Dir / name));
        return ReadFile(name);
    }
    // The label editor the tree has open.
    QLineEdit* Editor() const {
        for (auto* e : Probe(Window->FreqSheet).FreqList()->findChildren<QLineEdit*>())
            if (e->isVisible()) return e;
        return nullptr;
    }
    void Activate() {
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    }
    std::string Status() const { return Window->StatusBar->currentMessage().toStdString(); }

    std::vector<std::string> Dialogs;   // titles of the file dialogs run
    std::string NextFile;               // what the next file dialog chooses ("" cancels)
    std::string NextFilter;             // and the name filter it chooses ("": as it was)
    std::vector<std::string> Questions; // questions asked
    int Answer = QMessageBox::Cancel;   // and the answer to give
    bool Overwrite = false;             // the answer to "overwrite another program's changes?"
    std::vector<std::string> Messages;  // messages shown in a box
    std::vector<std::string> Reports;   // import and export reports shown
};
