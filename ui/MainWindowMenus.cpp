// The window's menu bar: File and Edit reach the pages' own items (Edit on the page shown, or
// on the text box that has the focus), View shows the pages, Receiver presses the pages' own
// buttons, Help shows the page's help, the keys and the program's name.
#include "MainWindow.h"

#include "FreqsPage.h"
#include "ScanPage.h"
#include "SearchPage.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// A command of the Edit menu on a text box of either kind; remove deletes its selection.
template <typename Box, typename Remove>
bool EditBox(Box* box, PageCommand command, Remove remove) {
    // The result says whether the command belongs to a text box, not whether anything changed:
    // Undo with nothing to undo still returns true, so EditCommand does not go on to undo a change
    // in the database.
    switch (command) {
    case PageCommand::Undo:
        box->undo();
        return true;
    case PageCommand::Redo:
        box->redo();
        return true;
    case PageCommand::Cut:
        box->cut();
        return true;
    case PageCommand::Paste:
        box->paste();
        return true;
    case PageCommand::Delete:
        remove();
        return true;
    // False lets EditCommand pass Lock out to the page shown, even while a text box has the focus.
    case PageCommand::LockOut:
        return false;
    }
    return false;
}

// A command of the Edit menu carried out by the text box that has the focus; false when the
// focus is not in one, or the command is not a text box's.
bool EditText(QWidget* focus, PageCommand command) {
    // An editable combo box holds the focus on behalf of its line edit, so the inner box has to be
    // fetched for the cast below to match. A null focus fails each cast and ends in false.
    if (auto* combo = qobject_cast<QComboBox*>(focus); combo && combo->isEditable())
        focus = combo->lineEdit();
    // With nothing selected, del() takes the character after the cursor, while the removal used
    // for the plain text box below does nothing.
    if (auto* line = qobject_cast<QLineEdit*>(focus))
        return EditBox(line, command, [line] { line->del(); });
    // textCursor() returns a copy, but an edit made through the copy still changes the box's
    // document.
    if (auto* text = qobject_cast<QPlainTextEdit*>(focus))
        return EditBox(text, command, [text] { text->textCursor().removeSelectedText(); });
    return false;
}

// The desktop's keys for a command, or fallback where its scheme has none (Quit on some).
QList<QKeySequence> StandardKeys(QKeySequence::StandardKey key, const QKeySequence& fallback) {
    QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    if (keys.isEmpty()) keys << fallback;
    return keys;
}

// Redo's keys: the desktop's, and Ctrl+Y, which the tree always took.
QList<QKeySequence> RedoKeys() {
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Redo);
    const QKeySequence y(Qt::CTRL | Qt::Key_Y);
    // Where the desktop already gives Redo this key, it is not added again, which would also list
    // it twice in ShortcutsText.
    if (!keys.contains(y)) keys << y;
    return keys;
}

} // namespace

// The pages must already be in PageControl, since View gets one item for each tab there is now.
// Call it once: a second call would add every menu again.
void MainWindow::BuildMenus() {
    QMenuBar* bar = menuBar();
    QMenu* file = bar->addMenu(tr("&File"));
    for (QAction* a : FreqSheet->FileActions()) {
        // These are the page's own actions, not copies, so their enabled state shows here as well.
        // The window context makes their keys work from any page, and ShortcutsText relies on it
        // to list them only once.
        a->setShortcutContext(Qt::WindowShortcut);
        file->addAction(a);
    }
    file->addSeparator();
    QAction* quit = file->addAction(tr("&Quit"), this, &QWidget::close);
    quit->setShortcuts(StandardKeys(QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q)));

    QMenu* edit = bar->addMenu(tr("&Edit"));
    // The rows are in menu order. The captions are plain literals, translated by the tr call in
    // the loop.
    const struct {
        PageCommand Command;
        const char* Caption;
        QList<QKeySequence> Keys;
    } edits[] = {
        {PageCommand::Undo, "&Undo", QKeySequence::keyBindings(QKeySequence::Undo)},
        {PageCommand::Redo, "&Redo", RedoKeys()},
        {PageCommand::Cut, "Cu&t", QKeySequence::keyBindings(QKeySequence::Cut)},
        {PageCommand::Paste, "&Paste", QKeySequence::keyBindings(QKeySequence::Paste)},
        {PageCommand::Delete, "&Delete", QKeySequence::keyBindings(QKeySequence::Delete)},
        {PageCommand::LockOut, "Loc&k out", {QKeySequence(Qt::CTRL | Qt::Key_L)}},
    };
    for (const auto& e : edits) {
        // The command is captured by value because the table is a local that is gone by the time
        // an item is chosen.
        QAction* a =
            edit->addAction(tr(e.Caption), this, [this, c = e.Command] { EditCommand(c); });
        a->setShortcuts(e.Keys);
        if (e.Command == PageCommand::Delete) edit->addSeparator();
    }
    // The page is shown first, as a widget on a hidden page cannot take the keyboard focus at
    // once.
    QAction* find = edit->addAction(tr("&Find"), this, [this] {
        PageControl->setCurrentWidget(FreqSheet);
        FreqSheet->FocusFind();
    });
    find->setShortcuts(QKeySequence::Find);

    QMenu* view = bar->addMenu(tr("&View"));
    // The group is exclusive by default, so ticking one page's item clears the tick of the one
    // before.
    auto* shown = new QActionGroup(view);
    // Each item keeps its tab's index, and the handler below finds the item by the same index, so
    // tabs must not be moved, added or removed after this.
    for (int i = 0; i < PageControl->count(); ++i) {
        QAction* a = view->addAction(PageControl->tabText(i), this,
                                     [this, i] { PageControl->setCurrentIndex(i); });
        a->setCheckable(true);
        a->setChecked(i == PageControl->currentIndex());
        // The first tab (i = 0) gets Alt+1 and the ninth (i = 8) Alt+9; a tenth would have no
        // digit left and gets no key.
        if (i < 9) a->setShortcut(QKeySequence(Qt::ALT | Qt::Key(Qt::Key_1 + i)));
        shown->addAction(a);
    }
    // Moves the tick when the page changes by other means than this menu. setChecked does not emit
    // triggered, so it does not switch the page again. An index of -1, when there is no tab, finds
    // a null action and is passed over.
    connect(PageControl, &QTabWidget::currentChanged, view, [shown](int index) {
        if (QAction* a = shown->actions().value(index)) a->setChecked(true);
    });

    QMenu* receiver = bar->addMenu(tr("&Receiver"));
    QAction* connectItem = receiver->addAction(tr("&Connect"), this, &MainWindow::ConnectClick);
    receiver->addSeparator();
    receiver->addAction(tr("Start/Stop &search"), this, [this] { SearchSheet->ClickStart(); });
    receiver->addAction(tr("Start/Stop s&can"), this, [this] { ScanSheet->ClickScan(); });
    receiver->addAction(tr("&Hold/Resume"), this, &MainWindow::HoldOrResume);
    // The caption is set each time the menu opens, so nothing else has to keep it in step with the
    // link. ConnectClick itself decides between connecting and disconnecting.
    connect(receiver, &QMenu::aboutToShow, this, [this, connectItem] {
        connectItem->setText(IsConnected() ? tr("&Disconnect") : tr("&Connect"));
    });

    QMenu* help = bar->addMenu(tr("&Help"));
    QAction* pageHelp = help->addAction(tr("&Help for this page"), this,
                                        [this] { ShowHelp(tr("Help"), PageHelp(ShownPage())); });
    pageHelp->setShortcuts(QKeySequence::HelpContents);
    help->addAction(tr("&Keyboard shortcuts"), this,
                    [this] { ShowHelp(tr("Keyboard shortcuts"), ShortcutsText()); });
    help->addSeparator();
    // The text is shown as HTML, so the title is escaped before it goes in.
    help->addAction(tr("&About Tunerix"), this, [this] {
        ShowHelp(tr("About Tunerix"),
                 tr("<p><b>%1</b></p><p>Controls an AOR AR8000 scanning receiver over its serial "
                    "cable: tuning, a frequency database, scanning, range searches, the "
                    "receiver's memory, and a rigctld-compatible network server.</p>")
                     .arg(windowTitle().toHtmlEscaped()));
    });
}

// Text boxes do their own editing; otherwise the page shown does it to what it has selected.
// Undo and Redo belong to the database, whichever page made the change.
void MainWindow::EditCommand(PageCommand command) {
    if (EditText(QApplication::focusWidget(), command)) return;
    QAction* item = nullptr;
    // Ctrl+Z on the Scan page thus undoes in the database, while Cut there goes to the scan list's
    // own action. On a page other than these two, Cut, Paste, Delete and Lock out leave item null
    // and do nothing.
    if (command == PageCommand::Undo || command == PageCommand::Redo)
        item = FreqSheet->CommandAction(command);
    else if (PageControl->currentWidget() == FreqSheet)
        item = FreqSheet->CommandAction(command);
    else if (PageControl->currentWidget() == ScanSheet)
        item = ScanSheet->CommandAction(command);
    if (item) item->trigger(); // a disabled item does nothing, as in its own menu
}

// The Scan or Search page shown, or else the one that runs: the scan moves on or holds, the
// search's Hold on hit switches.
void MainWindow::HoldOrResume() {
    QWidget* page = PageControl->currentWidget();
    // Current is null after a disconnect, and the cast then gives null. That, or a Current that is
    // another page such as Tune, matches neither page below and ends in the message.
    if (page != ScanSheet && page != SearchSheet) page = dynamic_cast<QWidget*>(Current);
    if (page == ScanSheet)
        ScanSheet->HoldOrResume();
    else if (page == SearchSheet)
        SearchSheet->ClickHold();
    else
        ShowProblem(tr("Hold and Resume work on the Scan and Search pages."));
}

// One box serves the page help, the keys and the About text, so each call replaces what it showed.
// It is shown without blocking, and the window can be used while it is open. Callers must escape
// any plain text they put into html.
void MainWindow::ShowHelp(const QString& title, const QString& html) {
    if (!HelpBox) {
        HelpBox = new QDialog(this);
        auto* column = new QVBoxLayout(HelpBox);
        HelpText = new QTextBrowser(HelpBox);
        // Links open in the desktop's browser; otherwise the text box would try to load the target
        // itself.
        HelpText->setOpenExternalLinks(true);
        column->addWidget(HelpText);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, HelpBox);
        // The Close button has the reject role, so this is the signal it sends. The box is only
        // hidden, and the next call uses it again.
        connect(buttons, &QDialogButtonBox::rejected, HelpBox, &QDialog::hide);
        column->addWidget(buttons);
        HelpBox->resize(560, 480);
    }
    HelpBox->setWindowTitle(title);
    HelpText->setHtml(html);
    HelpBox->show();
    HelpBox->raise();
}

QString MainWindow::PageHelp(PageId page) const {
    // The keys named in these texts are plain words, not read from the actions: when a shortcut
    // changes, its text here must change too. There is no default, so a compiler can warn of a
    // page without help; a value that matches no case gives an empty text.
    switch (page) {
    case PageId::Tune:
        return tr("<h3>Tune</h3><p>Type a frequency in MHz and press Enter, or step with Up and "
                  "Down, Page Up and Page Down, or the arrow buttons. Choose the modulation, the "
                  "step and the switches; the gauge shows the signal.</p>");
    case PageId::Freqs:
        return tr("<h3>Freqs</h3><p>The frequency database: folders of channels and ranges. "
                  "Double-click an entry to tune to it or search its range. Ctrl+F finds a name "
                  "or a frequency; Ctrl+N makes an entry, Ctrl+J adds it to the scan list; Cut, "
                  "Paste, Delete and Lock out are in the Edit menu and the right-click menu. "
                  "File saves and loads the tree, and imports or exports CHIRP and gqrx "
                  "CSV.</p>");
    case PageId::Scan:
        return tr("<h3>Scan</h3><p>The scan list, each line with its channel's level history. "
                  "Scan starts and stops the scan; Hold on signal stays on a channel while its "
                  "level is at the threshold, and any key moves on. Enter tunes to the channel "
                  "chosen; Ctrl+M mutes it, Ctrl+L locks it out.</p>");
    case PageId::Search:
        return tr("<h3>Search</h3><p>Sweeps a range and draws each level. Set the range, the "
                  "step and the modulation, then press Start. Click the display to tune there; "
                  "Ctrl+click zooms in. The decay bar sets how fast old levels fade, the hunt "
                  "bar the level that counts as a hit.</p>");
    case PageId::Console:
        return tr("<h3>Console</h3><p>Type a command for the receiver and press Enter; its "
                  "answer appears below. Up and Down recall earlier commands.</p>");
    case PageId::Activity:
        return tr("<h3>Activity</h3><p>The signals the search and the scan heard, newest first, "
                  "kept in a daily file.</p>");
    case PageId::About:
        return tr("<h3>About</h3><p>Choose the serial port, its speed and line end, and press "
                  "Connect. The network server lets rigctl clients tune the receiver.</p>");
    case PageId::Memory:
        return tr("<h3>AR8000</h3><p>The receiver's own memory banks: download them into the "
                  "database or upload a folder to the receiver.</p>");
    }
    return {};
}

// Every key of the menu bar, then the keys that work where a page's list has the focus.
QString MainWindow::ShortcutsText() const {
    QString rows;
    // Actions without a key, separators among them, get no row. The mnemonic mark is taken out, so
    // "Cu&t" is listed as "Cut", and several keys share a cell, parted by commas.
    auto row = [&rows](const QAction* a, const QString& where) {
        QStringList keys;
        for (const QKeySequence& k : a->shortcuts())
            keys << k.toString(QKeySequence::NativeText);
        if (keys.isEmpty()) return;
        rows += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>")
                    .arg(keys.join(QStringLiteral(", ")).toHtmlEscaped(),
                         a->text().remove(QLatin1Char('&')).toHtmlEscaped(), where);
    };
    // Reads the live actions, so a changed key shows at the next call. Only the direct items of
    // each menu are read, not those of a submenu.
    for (QAction* menu : menuBar()->actions())
        if (menu->menu())
            for (QAction* a : menu->menu()->actions())
                row(a, tr("everywhere"));
    // Covers the widgets inside a page, but not actions added to the page widget itself. Those
    // with the window context are skipped, as the File items are already listed above. That is
    // also Qt's default context, so a list's action needs a narrower one to appear here.
    for (int i = 0; i < PageControl->count(); ++i)
        for (QWidget* w : PageControl->widget(i)->findChildren<QWidget*>())
            for (QAction* a : w->actions())
                if (a->shortcutContext() != Qt::WindowShortcut) row(a, PageControl->tabText(i));
    return tr("<h3>Keyboard shortcuts</h3><table cellpadding=\"3\">%1</table>").arg(rows);
}
