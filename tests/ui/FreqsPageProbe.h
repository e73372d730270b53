// The tests' view of the Freqs page: its controls found by their accessible names and its
// menu's items by their captions; the state no control shows exactly (the selected entry, the
// file Save writes, the tree's model) and the modal parts (file dialogs, questions,
// messages), which tests answer in place of a user.
#pragma once

#include "Controls.h"
#include "FreqTreeModel.h"
#include "FreqsPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QTreeView>

struct FreqsPageProbe {
    explicit FreqsPageProbe(FreqsPage& page)
        : Page(page), FreqTree(page.FreqTree), Db(page.Db), SelectedEntry(page.SelectedEntry),
          FreqFilePath(page.FreqFilePath), SettingsPath(page.SettingsPath),
          FreqFileStamp(page.FreqFileStamp), FreqFindTimer(page.FreqFindTimer),
          FreqSaveAsDialog(page.FreqSaveAsDialog), FreqLoadDialog(page.FreqLoadDialog),
          FreqImportDialog(page.FreqImportDialog), FreqExportDialog(page.FreqExportDialog),
          RunFileDialog(page.RunFileDialog), AskFreqQuestion(page.AskFreqQuestion),
          ShowFreqMessage(page.ShowFreqMessage), AskOverwrite(page.AskOverwrite),
          ShowCsvReport(page.ShowCsvReport) {}

    FreqsPage& Page;
    FreqTreeModel*& FreqTree;
    FrequencyDatabase& Db;
    FreqEntry*& SelectedEntry;
    std::filesystem::path& FreqFilePath;
    std::filesystem::path& SettingsPath;
    FileStamp& FreqFileStamp;
    QTimer*& FreqFindTimer;
    QFileDialog *&FreqSaveAsDialog, *&FreqLoadDialog, *&FreqImportDialog, *&FreqExportDialog;
    std::function<QString(QFileDialog& dialog)>& RunFileDialog;
    std::function<int(const QString& text)>& AskFreqQuestion;
    std::function<void(const QString& text)>& ShowFreqMessage;
    std::function<bool(const QString& text)>& AskOverwrite;
    std::function<void(const QString& title, const QString& report)>& ShowCsvReport;

    // The controls, by name.
    template <class T> T* Named(const char* name) const { return Control<T>(&Page, name); }
    QLineEdit* FreqFind() const { return Named<QLineEdit>("Find"); }
    QLabel* FreqFileName() const { return Named<QLabel>("File name"); }
    QTreeView* FreqList() const { return Named<QTreeView>("Frequencies"); }
    QLineEdit* FreqMinFreq() const { return Named<QLineEdit>("From"); }
    QLineEdit* FreqMaxFreq() const { return Named<QLineEdit>("To"); }
    QComboBox* FreqModn() const { return Named<QComboBox>("Modulation"); }
    QComboBox* FreqStep() const { return Named<QComboBox>("Step"); }
    QCheckBox* FreqAttn() const { return Named<QCheckBox>("Attenuator"); }
    QCheckBox* FreqAuto() const { return Named<QCheckBox>("Auto Mode"); }
    QCheckBox* FreqMute() const { return Named<QCheckBox>("Mute"); }
    QCheckBox* FreqSquelch() const { return Named<QCheckBox>("Squelch"); }
    QCheckBox* FreqRange() const { return Named<QCheckBox>("Range"); }
    QMenu* FreqMenu() const { return Named<QMenu>("Frequency menu"); }
    QAction* FreqNewMenu() const { return MenuItem(&Page, "New"); }
    QAction* FreqCutMenu() const { return MenuItem(&Page, "Cut"); }
    QAction* FreqPasteMenu() const { return MenuItem(&Page, "Paste"); }
    QAction* FreqScanMenu() const { return MenuItem(&Page, "Scan"); }
    QAction* FreqDeleteMenu() const { return MenuItem(&Page, "Delete"); }
    // "Undo" or "Redo" and the name of the step they take back or do again.
    QAction* FreqUndoMenu() const { return Captioned("Undo"); }
    QAction* FreqRedoMenu() const { return Captioned("Redo"); }
    QAction* Captioned(const char* start) const {
        for (QAction* a : FreqMenu()->actions())
            if (a->text() == start || a->text().startsWith(QString::fromLatin1(start) + ' '))
                return a;
        return nullptr;
    }
    // The tree has changes that no Save has written.
    bool FreqsChanged() const { return Db.IsModified(); }
    // The entry held by Cut for Paste, or null.
    const FreqEntry* CutEntry() const { return Db.Clip(); }
    QAction* FreqLoadMenu() const { return MenuItem(&Page, "Load"); }
    QAction* FreqSaveMenu() const { return MenuItem(&Page, "Save"); }
    QAction* FreqSaveAsMenu() const { return MenuItem(&Page, "Save As..."); }
    QAction* FreqImportMenu() const { return MenuItem(&Page, "Import CSV…"); }
    QAction* FreqExportMenu() const { return MenuItem(&Page, "Export CSV…"); }
    // "Lock out" or "Unlock", whichever it says.
    QAction* FreqLockMenu() const {
        QAction* a = MenuItem(&Page, "Lock out");
        return a ? a : MenuItem(&Page, "Unlock");
    }
};

inline FreqsPageProbe Probe(FreqsPage* page) {
    return FreqsPageProbe(*page);
}
