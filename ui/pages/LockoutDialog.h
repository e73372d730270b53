// The list of lockouts, to unlock from: opened from the Search page's button and the scan
// list's menu, and kept up to date while it is open.
#pragma once

#include <QDialog>

class Lockouts;
class PageHost;
class QListWidget;
class QPushButton;

class LockoutDialog : public QDialog {
    Q_OBJECT
public:
    LockoutDialog(PageHost& host, Lockouts& list, QWidget* parent);

    QListWidget* LockoutList = nullptr;
    QPushButton* UnlockButton = nullptr;

    // Shows the list as it is now.
    void Refresh();
    // Unlocks the selected lockouts.
    void UnlockClick();

private:
    PageHost& Host;
    Lockouts& List;
};
