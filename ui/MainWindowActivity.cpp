// The main window's part in the lockouts and the activity log: their files in the folder of
// the settings, the lockouts' saving and list, and the rows that end with their activity.
#include "MainWindow.h"

#include "ActivityPage.h"
#include "LockoutDialog.h"
#include "ScanPage.h"
#include "SearchDisplay.h"
#include "SearchPage.h"

#include <QListWidget>

void MainWindow::StartLockoutsAndLog(const IniFile& ini, int32_t maxLevel) {
    const std::filesystem::path folder = IniPath.parent_path();
    LockedOut = Lockouts(folder / LockoutFileName);
    LockedOut.Load();
    Entries.LockedOut = &LockedOut;
    ActivitySheet->SetFolder(folder);
    ActivitySheet->ReadSettings(ini, maxLevel);
}

void MainWindow::LockoutsChanged() {
    if (!LockedOut.Save())
        ShowProblem(QString::fromStdString(LockedOut.Problem()) +
                    QStringLiteral(" They apply until Tunerix ends; check that the folder can "
                                   "be written to."));
    if (LockoutBox) LockoutBox->Refresh();
    SearchSheet->SearchDisplay->update();
    ScanSheet->ScanList->viewport()->update();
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
