// The Tune page's front-panel extras: the recent frequencies and "Add to database".
#include "TunePage.h"

#include "FreqText.h"

#include <QInputDialog>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

void TunePage::BuildPanel(QBoxLayout* column) {
    auto* add = new QPushButton(tr("Add to database"), this);
    add->setAccessibleName(tr("Add to database"));
    add->setToolTip(tr("Keep the current frequency, modulation and step in the folder selected "
                       "on the Freqs page (Ctrl+D)"));
    column->addWidget(add);
    connect(add, &QPushButton::clicked, this, &TunePage::AddToDatabaseClick);
    auto* key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_D), this);
    // Ctrl+D acts only while the focus is on this page or a widget in it.
    key->setContext(Qt::WidgetWithChildrenShortcut);
    connect(key, &QShortcut::activated, this, &TunePage::AddToDatabaseClick);
    // A cancelled dialog returns an empty string, which AddToDatabaseClick takes as Cancel.
    AskName = [this](const QString& suggested) {
        return QInputDialog::getText(this, tr("Add to database"), tr("Name of the new entry:"),
                                     QLineEdit::Normal, suggested);
    };
}

// Remember and RecentFrequencies use Recent without a check, so this has to run in the constructor
// before either is called. The caller puts the returned layout into its own.
QLayout* TunePage::BuildRecent() {
    auto* column = new QVBoxLayout;
    auto* caption = new QLabel(tr("Recent frequencies"), this);
    Recent = new QListWidget(this);
    Recent->setAccessibleName(tr("Recent frequencies"));
    Recent->setToolTip(tr("Click one to tune back to it"));
    caption->setBuddy(Recent);
    column->addWidget(caption);
    column->addWidget(Recent, 1);
    connect(Recent, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // The frequency is read out as a number first: tuning may go through TuneTo to Remember,
        // which deletes the clicked item and inserts a new one.
        if (!Host.Ignoring()) TuneExactly(item->data(Qt::UserRole).toInt());
    });
    return column;
}

void TunePage::Remember(int32_t freqHz) {
    // Runs from the bottom up so that removing a row doesn't shift those still to be looked at.
    // takeItem hands the item over, so it must be deleted here.
    for (int i = Recent->count() - 1; i >= 0; --i)
        if (Recent->item(i)->data(Qt::UserRole).toInt() == freqHz) delete Recent->takeItem(i);
    auto* item = new QListWidgetItem(QString::fromStdString(FreqToText(freqHz)));
    item->setData(Qt::UserRole, freqHz);
    Recent->insertItem(0, item);
    // Drops the oldest entries from the end: a 21st frequency pushes out the last row.
    while (Recent->count() > RecentCount)
        delete Recent->takeItem(Recent->count() - 1);
}

std::vector<int32_t> TunePage::RecentFrequencies() const {
    std::vector<int32_t> hz;
    for (int i = 0; i < Recent->count(); ++i)
        hz.push_back(Recent->item(i)->data(Qt::UserRole).toInt());
    return hz;
}

// The receiver's frequency while connected (another page may have moved it), else the Tune
// settings'; the Tune page's step and switches with the modulation heard.
void TunePage::AddToDatabaseClick() {
    if (Host.Ignoring()) return;
    // Copies, not references, because the receiver's state may change while the name is being
    // asked.
    int32_t freqHz = TuneFreq, stepHz = TuneStep, flags = TuneFlags;
    if (Host.IsConnected()) {
        const ReceiverState& rx = Host.Engine().State();
        freqHz = rx.FreqHz;
        stepHz = rx.StepHz;
        flags = rx.Flags;
    }
    // The Tune settings are 0 until Start has run, so there may be nothing to keep yet.
    if (freqHz <= 0) return;
    const QString name = AskName(QString::fromStdString(FreqToText(freqHz)));
    if (name.isEmpty()) return;
    emit AddToDatabase(name, freqHz, stepHz, flags);
}
