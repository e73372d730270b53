// The main window's part in where files live, the lockouts and the activity log: the folders
// chosen at start-up, the files kept there (lockouts, scan list, console history), the
// lockouts' saving and list, and the rows that end with their activity.
#include "MainWindow.h"

#include "AboutPage.h"
#include "ActivityPage.h"
#include "ConsolePage.h"
#include "FreqsPage.h"
#include "LockoutDialog.h"
#include "MemoryPage.h"
#include "RegularFile.h"
#include "ScanPage.h"
#include "SearchDisplay.h"
#include "SearchPage.h"

#include <QLabel>
#include <QListWidget>
#include <QStatusBar>

#include <cstdlib>

// FormCreate sets StartDir before calling this, and TakeFolders and StartKeptFiles then work on
// the Folders filled in here, so this has to run first.
void MainWindow::FindFolders() {
    Folders =
        ChooseFolders(StartDir, ConfigDir, [](const char* name) { return std::getenv(name); });
    MakeFolders(Folders);
    const QString config = QString::fromStdString(Folders.Config.string());
    const QString data = QString::fromStdString(Folders.Data.string());
    QString where;
    switch (Folders.How) {
    case AppFolders::Rule::Portable:
        where = tr("Files in %1 (a Tunerix.ini there keeps them with it)").arg(config);
        break;
    case AppFolders::Rule::Chosen:
        where = tr("Files in %1 (--config-dir)").arg(config);
        break;
    case AppFolders::Rule::Xdg:
        where = tr("Settings in %1, lists and logs in %2").arg(config, data);
        break;
    }
    AboutSheet->ShowFolders(where, QString::fromStdString(Folders.Problem));
}

// True means start-up goes on, either with the lock held or read-only. False comes only from the
// user's choice to quit; FormCreate then returns before it sets Created, so FormDestroy writes
// nothing.
bool MainWindow::TakeFolders() {
    if (Lock.Take({Folders.Config, Folders.Data})) {
        // Done only with the lock held: otherwise a temporary file here could belong to a save
        // that another Tunerix is still making.
        for (const std::filesystem::path& folder : {Folders.Config, Folders.Data})
            RemoveStaleTempFiles(folder);
        return true;
    }
    const QString text =
        Lock.Problem() + tr(". Open Tunerix read-only (nothing is saved there: not the "
                            "frequencies, the lockouts nor the settings), or quit?");
    if (!AskSecondInstance()(text)) {
        QuitAtStart = true;
        return false;
    }
    // A non-empty reason is what marks the window as read-only, for WriteSettings and
    // LockoutsChanged among others. It carries no full stop, because those who show it add their
    // own.
    ReadOnlyReason = Lock.Problem() + tr(", so this one is read-only");
    return true;
}

// Returns the problems of the scan list and the console history. That of the lockouts is left out,
// since FormCreate asks LockedOut for it directly and would otherwise show it twice.
QStringList MainWindow::StartKeptFiles(const IniFile& ini) {
    const std::filesystem::path folder = Folders.Data;
    LockedOut = Lockouts(folder / LockoutFileName);
    LockedOut.Load();
    // Has to follow the assignment above, which replaces the whole object and with it any mark set
    // earlier.
    if (!ReadOnlyReason.isEmpty()) LockedOut.SetReadOnly(ReadOnlyReason.toStdString() + ".");
    ScannerSheet->ShowLockouts();
    ScanSheet->AddToScanList(ScanKept.Read(folder / ScanFileName).get());
    ScanKept.Keep(ReadOnlyReason);
    // The unique connection keeps a second call from reporting each failed save twice.
    connect(&ScanKept, &ScanListFile::SaveFailed, this, &MainWindow::ShowProblem,
            Qt::UniqueConnection);
    QStringList problems;
    if (!ScanKept.Problem().isEmpty()) problems << ScanKept.Problem();
    const QString history =
        TermSheet->StartHistory(folder / ConsoleHistoryFileName, ReadOnlyReason.isEmpty());
    if (!history.isEmpty()) problems << history;
    ActivitySheet->SetFolder(folder);
    ActivitySheet->ReadSettings(ini, 0); // the receiver's levels follow once it was read
    return problems;
}

void MainWindow::LockoutsChanged() {
    // A read-only window stops at the first test and is never asked about overwriting. If the user
    // refuses, neither the save nor the warning's update runs, so the status bar keeps what it
    // showed before.
    if (ReadOnlyReason.isEmpty() && LockedOut.ChangedOnDisk() &&
        !FreqSheet->ConfirmOverwrite(
            tr("%1 was changed by another program since Tunerix read it. Overwrite "
               "it with this list of lockouts, and lose those changes?")
                .arg(QString::fromStdString(LockedOut.Path().string())))) {
        ShowProblem(tr("The lockouts were not saved: %1 is kept as the other program "
                       "left it. They apply until Tunerix ends.")
                        .arg(QString::fromStdString(LockedOut.Path().filename().string())));
    } else {
        LockedOut.Save();
        ShowLockoutProblem();
    }
    // The views are refreshed after a refusal too, because the list in memory has changed whatever
    // became of the file. The box is null until ShowLockouts first makes it.
    if (LockoutBox) LockoutBox->Refresh();
    ScannerSheet->ShowLockouts();
    SearchSheet->ShowLockouts();
    ScanSheet->ShowLockouts();
    ActivityChanged(); // the sweep or the scan runs on with the new list
}

// A failed save stays in the status bar, red, until a save succeeds; the lockouts box, a
// click away, says why in full.
void MainWindow::ShowLockoutProblem() {
    const QString problem = LockoutSaveProblem(LockedOut);
    // The label is made at the first failure; after that it is only shown or hidden, so a later
    // success has to go on past this test to hide it.
    if (!LockoutWarning && problem.isEmpty()) return;
    if (!LockoutWarning) {
        LockoutWarning = new QLabel(
            QStringLiteral("<a href=\"lockouts\" style=\"color:#c00000\">Lockouts not saved</a>"),
            StatusBar);
        // The link's target is no real address: the label passes the click on as a signal instead
        // of opening it.
        connect(LockoutWarning, &QLabel::linkActivated, this, &MainWindow::ShowLockouts);
        StatusBar->addPermanentWidget(LockoutWarning);
    }
    LockoutWarning->setToolTip(problem);
    LockoutWarning->setVisible(!problem.isEmpty());
}

void MainWindow::ShowLockouts() {
    if (!LockoutBox) LockoutBox = new LockoutDialog(*this, LockedOut, this);
    LockoutBox->Refresh();
    LockoutBox->show();
    LockoutBox->raise();
}

// The flags tell what still runs, and the rows of the other source are ended: with sweeping true
// and scanning false, only the scan's rows end.
void MainWindow::EndActivityRows(bool sweeping, bool scanning) {
    if (!sweeping) ActivitySheet->EndAll(ActivitySource::Search);
    if (!scanning) ActivitySheet->EndAll(ActivitySource::Scan);
}
