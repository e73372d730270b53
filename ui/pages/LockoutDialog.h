// The list of lockouts, to unlock from: opened from the Search page's button and the scan
// list's menu, and kept up to date while it is open.
#pragma once

#include <QDialog>
#include <QString>

class Lockouts;
class PageHost;
class QLabel;
class QListWidget;
class QPushButton;

// Why the lockouts were not saved and what to do, whole; empty once a save has succeeded.
QString LockoutSaveProblem(const Lockouts& list);
// Shows list in view, a line per lockout in the list's order, none selected.
void ShowLockoutLines(QListWidget& view, const Lockouts& list);
// Removes from list the lockouts selected in view; true when any went (the caller then tells
// the host, which saves them and has the views follow).
bool UnlockSelected(const QListWidget& view, Lockouts& list);

class LockoutDialog : public QDialog {
    Q_OBJECT
public:
    LockoutDialog(PageHost& host, Lockouts& list, QWidget* parent);

    QListWidget* LockoutList = nullptr;
    QPushButton* UnlockButton = nullptr;
    QLabel* SaveProblem = nullptr; // red, while the last save failed

    // Shows the list and whether it was saved as it is now.
    void Refresh();
    // Unlocks the selected lockouts.
    void UnlockClick();

private:
    PageHost& Host;
    Lockouts& List;
};
