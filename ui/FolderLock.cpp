#include "FolderLock.h"

#include <QCoreApplication>
#include <QLockFile>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

FolderLock::FolderLock() = default;
FolderLock::~FolderLock() = default;

bool FolderLock::Take(const std::vector<std::filesystem::path>& folders) {
    Why.clear();
    std::vector<std::filesystem::path> taken;
    for (const std::filesystem::path& folder : folders) {
        if (std::find(taken.begin(), taken.end(), folder) != taken.end()) continue;
        taken.push_back(folder);
        auto lock =
            std::make_unique<QLockFile>(QString::fromStdString((folder / FolderLockName).string()));
        // Never stale by age: a Tunerix may run for weeks. One whose process has gone is
        // stale at once, and tryLock takes its lock over.
        lock->setStaleLockTime(0);
        if (lock->tryLock(0)) {
            Held.push_back(std::move(lock));
            continue;
        }
        // A folder that takes no lock file takes no other file either: that is told as the
        // folder's own problem, and there is nothing to keep from being overwritten.
        if (lock->error() != QLockFile::LockFailedError) continue;
        const QString where = QString::fromStdString(folder.string());
        qint64 pid = 0;
        QString host, app;
        Why = lock->getLockInfo(&pid, &host, &app)
                  ? QCoreApplication::translate("FolderLock",
                                                "Another Tunerix (process %1) uses the folder %2")
                        .arg(pid)
                        .arg(where)
                  : QCoreApplication::translate("FolderLock", "Another Tunerix uses the folder %1")
                        .arg(where);
        return false;
    }
    return true;
}

SecondInstanceQuestion& AskSecondInstance() {
    static SecondInstanceQuestion ask = [](const QString& text) {
        QMessageBox box(QMessageBox::Warning, QCoreApplication::translate("FolderLock", "Tunerix"),
                        text);
        QPushButton* readOnly = box.addButton(
            QCoreApplication::translate("FolderLock", "Open Read-Only"), QMessageBox::AcceptRole);
        box.addButton(QCoreApplication::translate("FolderLock", "Quit"), QMessageBox::RejectRole);
        box.setDefaultButton(readOnly);
        box.exec();
        return box.clickedButton() == readOnly;
    };
    return ask;
}
