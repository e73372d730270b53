/*
 * Fills a window from the program's lockouts and takes the selected ones out of the list, through
 * free functions that the AR8000 page uses on its own list widget too. Rows are matched to
 * lockouts by position alone, so a view has to be filled again after each change to the list.
 * Unlocking edits the shared list and then tells the host; the dialog does not redraw itself
 * there.
 */
#include "LockoutDialog.h"

#include "FreqText.h"
#include "Lockouts.h"
#include "PageHost.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

QString LockoutSaveProblem(const Lockouts& list) {
    // An empty result is what makes Refresh hide the red label.
    if (list.Problem().empty()) return QString();
    return QString::fromStdString(list.Problem()) +
           QCoreApplication::translate(
               "LockoutDialog",
               " They apply until Tunerix ends; check that the folder can be written "
               "to, then change a lockout to save them again.");
}

LockoutDialog::LockoutDialog(PageHost& host, Lockouts& list, QWidget* parent)
    : QDialog(parent), Host(host), List(list) {
    setWindowTitle(tr("Lockouts"));
    auto* column = new QVBoxLayout(this);
    auto* where = new QLabel(tr("The search steps over these and the scan skips them. Kept in %1")
                                 .arg(QString::fromStdString(list.Path().string())),
                             this);
    where->setWordWrap(true);
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(where);
    SaveProblem = new QLabel(this);
    SaveProblem->setWordWrap(true);
    SaveProblem->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette red = SaveProblem->palette();
    red.setColor(QPalette::WindowText, QColor(0xc0, 0, 0));
    SaveProblem->setPalette(red);
    column->addWidget(SaveProblem);
    LockoutList = new QListWidget(this);
    LockoutList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    column->addWidget(LockoutList, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    UnlockButton = buttons->addButton(tr("Unlock"), QDialogButtonBox::ActionRole);
    column->addWidget(buttons);
    connect(UnlockButton, &QPushButton::clicked, this, &LockoutDialog::UnlockClick);
    // Close has the reject role, so its click arrives as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    connect(LockoutList, &QListWidget::itemSelectionChanged, this,
            [this] { UnlockButton->setEnabled(!LockoutList->selectedItems().isEmpty()); });
    resize(420, 300);
    // Comes last, as it writes to the list, the button and the label made above.
    Refresh();
}

void ShowLockoutLines(QListWidget& view, const Lockouts& list) {
    view.clear();
    for (const LockedRange& r : list.Ranges()) {
        // A lockout whose two ends are equal is one frequency and is shown once, not as a range.
        const std::string where = r.LowHz == r.HighHz
                                      ? FreqToText(r.LowHz)
                                      : FreqToText(r.LowHz) + " - " + FreqToText(r.HighHz);
        view.addItem(QString::fromStdString(where + "   " + r.Name));
    }
}

bool UnlockSelected(const QListWidget& view, Lockouts& list) {
    std::vector<int> rows;
    for (const QListWidgetItem* item : view.selectedItems())
        rows.push_back(view.row(item));
    // With rows 1 and 3 selected, 3 goes first; removing 1 first would move the other to 2.
    std::sort(rows.rbegin(), rows.rend()); // from the end, so the others keep their places
    bool changed = false;
    for (int row : rows)
        changed = list.Remove(size_t(row)) || changed;
    return changed;
}

void LockoutDialog::Refresh() {
    ShowLockoutLines(*LockoutList, List);
    // The first fill changes no selection, so the selection handler would not grey the button.
    UnlockButton->setEnabled(false);
    SaveProblem->setText(LockoutSaveProblem(List));
    SaveProblem->setVisible(!SaveProblem->text().isEmpty());
}

void LockoutDialog::UnlockClick() {
    if (UnlockSelected(*LockoutList, List)) Host.LockoutsChanged(); // which shows the list again
}
