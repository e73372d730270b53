// The main window's part in where files live, the lockouts and the activity log: the folders
// chosen at start-up, the lockouts' saving and list, and the rows that end with their activity.
#include "MainWindow.h"

#include "AboutPage.h"
#include "ActivityPage.h"
#include "LockoutDialog.h"
#include "ScanPage.h"
#include "SearchDisplay.h"
#include "SearchPage.h"

#include <QListWidget>

#include <cstdlib>

void MainWindow::FindFolders() {
    Folders =
        ChooseFolders(StartDir, ConfigDir, [](const char* name) { return std::getenv(name); });
    MakeFolders(Folders);
    const QString config = QString::fromStdString(Folders.Config.string());
    const QString data = QString::fromStdString(Folders.Data.string());
    QString where;
    switch (Folders.How) {
    case AppFolders::Rule::Portable:
        where = QStringLiteral("Files in %1 (a Tunerix.ini there keeps them with it)").arg(config);
        break;
    case AppFolders::Rule::Chosen:
        where = QStringLiteral("Files in %1 (--config-dir)").arg(config);
        break;
    case AppFolders::Rule::Xdg:
        where = QStringLiteral("Settings in %1, lists and logs in %2").arg(config, data);
        break;
    }
    AboutSheet->ShowFolders(where, QString::fromStdString(Folders.Problem));
}

void MainWindow::StartLockoutsAndLog(const IniFile& ini) {
    const std::filesystem::path folder = Folders.Data;
    LockedOut = Lockouts(folder / LockoutFileName);
    LockedOut.Load();
    Entries.LockedOut = &LockedOut;
    ActivitySheet->SetFolder(folder);
    ActivitySheet->ReadSettings(ini, 0); // the receiver's levels follow once it was read
}

void MainWindow::LockoutsChanged() {
    if (!LockedOut.Save())
        ShowProblem(QString::fromStdString(LockedOut.Problem()) +
                    QStringLiteral(" They apply until Tunerix ends; check that the folder can "
                                   "be written to."));
    if (LockoutBox) LockoutBox->Refresh();
    SearchSheet->ShowLockouts();
    ScanSheet->ShowLockouts();
    ActivityChanged(); // the sweep or the scan runs on with the new list
}

void MainWindow::ShowLockouts() {
    if (!LockoutBox) LockoutBox = new LockoutDialog(*this, LockedOut, this);
    LockoutBox->Refresh();
    LockoutBox->show();
    LockoutBox->raise();
}

void MainWindow::EndActivityRows(bool sweeping, bool scanning) {
    if (!sweeping) ActivitySheet->EndAll(ActivitySource::Search);
    if (!scanning) ActivitySheet->EndAll(ActivitySource::Scan);
}
