// A main window started on a small frequency database, with helpers that act on the Freqs
// page as the user does.
#pragma once

#include "WindowFixture.h"

#include "FreqsPageProbe.h"

#include "QtTreeView.h"
#include "WinEntry.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTreeWidget>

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
        if (!from) from = Window->Entries.RootEntry;
        for (FreqEntry* e = from; e; e = e->GetNext()) {
            if (e->GetName() == name) return e;
            if (FreqEntry* found = e->GetFirstChild() ? Find(name, e->GetFirstChild()) : nullptr)
                return found;
        }
        return nullptr;
    }
    static QTreeWidgetItem* Item(FreqEntry* e) {
        auto* w = dynamic_cast<WinEntry*>(e);
        return w ? QtTreeView::ItemOf(w->GetNode()) : nullptr;
    }
    // Clicks the entry's node.
    FreqEntry* Select(std::string_view name) {
        FreqEntry* e = Find(name);
        EXPECT_NE(e, nullptr) << name;
        if (!e) return nullptr;
        QTreeWidgetItem* item = Item(e);
        Probe(Window->FreqSheet).FreqList()->scrollToItem(item);
        QTest::mouseClick(Probe(Window->FreqSheet).FreqList()->viewport(), Qt::LeftButton, {},
                          Probe(Window->FreqSheet).FreqList()->visualItemRect(item).center());
        return e;
    }
    void DoubleClick(std::string_view name) {
        FreqEntry* e = Select(name);
        if (!e) return;
        QTest::mouseDClick(Probe(Window->FreqSheet).FreqList()->viewport(), Qt::LeftButton, {},
                           Probe(Window->FreqSheet).FreqList()->visualItemRect(Item(e)).center());
    }
    // Replaces the text of an edit box and presses Enter in it.
    static void EnterText(QLineEdit* edit, const char* text) {
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(text));
        QTest::keyClick(edit, Qt::Key_Return);
    }
    static std::string Text(QLineEdit* edit) { return edit->text().toStdString(); }
    std::string Shown() const {
        return Probe(Window->FreqSheet).FreqList()->currentItem()->text(0).toStdString();
    }
    // The names of an entry's child nodes in the order the tree shows them.
    static std::vector<std::string> NodeNames(FreqEntry* e) {
        std::vector<std::string> names;
        QTreeWidgetItem* item = Item(e);
        for (int i = 0; item && i < item->childCount(); ++i)
            names.push_back(item->child(i)->text(0).toStdString());
        return names;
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
