// The menu bar on a real window: every command reaches what its page's own item or button
// does, by the menu and by its key; no key means two things where both could fire; F1 shows
// the page's help.
#include "AboutPage.h"
#include "ActivityPage.h"
#include "ConsolePage.h"
#include "FreqsFixture.h"
#include "FreqsPageProbe.h"
#include "Lockouts.h"
#include "MemoryPage.h"
#include "ScanPage.h"
#include "ScanPageProbe.h"
#include "SearchPage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSet>
#include <QTextBrowser>

#include <functional>
#include <map>

namespace {

// The menu bar's item of that menu and caption (mnemonics ignored).
QAction* BarItem(MainWindow& w, const char* menu, const char* item) {
    for (QAction* m : w.menuBar()->actions())
        if (m->menu() && m->text().remove(QLatin1Char('&')) == QString::fromUtf8(menu))
            for (QAction* a : m->menu()->actions())
                if (a->text().remove(QLatin1Char('&')) == QString::fromUtf8(item)) return a;
    return nullptr;
}

// Where an action's key fires: "window" for the menu bar's and window-wide items, the page's
// tab text for an item bound to a page's widget, empty where it cannot fire (a popup menu).
QString ContextOf(MainWindow& w, QAction* a) {
    for (QObject* o : a->associatedObjects()) {
        auto* widget = qobject_cast<QWidget*>(o);
        if (!widget) continue;
        if (qobject_cast<QMenu*>(widget)) {
            for (QObject* up = widget; up; up = up->parent())
                if (up == w.menuBar()) return QStringLiteral("window");
            continue;
        }
        if (widget->window() != &w) continue; // a dialog's own keys, Qt's in a file dialog
        if (a->shortcutContext() == Qt::WindowShortcut ||
            a->shortcutContext() == Qt::ApplicationShortcut)
            return QStringLiteral("window");
        for (int i = 0; i < w.PageControl->count(); ++i)
            if (w.PageControl->widget(i)->isAncestorOf(widget)) return w.PageControl->tabText(i);
        return QStringLiteral("window");
    }
    return {};
}

} // namespace

class MenusTest : public FreqsTest {
protected:
    MainWindow& OpenMenus() {
        MainWindow& w = OpenFreqs();
        Activate();
        return w;
    }
    // The key pressed where the keyboard is, as the user does.
    void Key(const QKeySequence& keys) {
        ASSERT_FALSE(keys.isEmpty());
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : Window.get();
        const QKeyCombination k = keys[0];
        QTest::keyClick(focus, k.key(), k.keyboardModifiers());
        Settle();
    }
    void Show(QWidget* sheet) {
        ClickTab(sheet);
        Activate();
    }
    // The window is active again, as after the user closed a box it had opened.
    void Reactivate() {
        Window->activateWindow();
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return QApplication::activeWindow() == Window.get(); }));
    }
    // A new folder for the next case: what one saved (a file, the lockouts) is not the next's.
    void Fresh() {
        TearDown();
        Dialogs.clear();
        SetUp();
    }
    bool Locked(int32_t freqHz) const { return Window->LockedOut.Contains(freqHz); }
};

// Within the window-wide keys, and within them and each page's, every key is bound once; the
// keys that once meant two things mean one now, and the menu bar uses the desktop's own.
TEST_F(MenusTest, NoKeyIsBoundTwiceWithinAContext) {
    MainWindow& w = OpenMenus();
    std::map<QString, QMap<QString, QStringList>> bound; // context -> key -> items
    for (QAction* a : w.findChildren<QAction*>()) {
        const QString context = ContextOf(w, a);
        if (context.isEmpty()) continue;
        for (const QKeySequence& k : a->shortcuts())
            bound[context][k.toString()] << a->text().remove(QLatin1Char('&'));
    }
    ASSERT_TRUE(bound.count(QStringLiteral("window")));
    const QMap<QString, QStringList> window = bound[QStringLiteral("window")];
    for (const auto& [context, keys] : bound) {
        SCOPED_TRACE(context.toStdString());
        QMap<QString, QStringList> all = window;
        if (context != QStringLiteral("window"))
            for (auto k = keys.begin(); k != keys.end(); ++k)
                all[k.key()] += k.value();
        for (auto k = all.begin(); k != all.end(); ++k)
            EXPECT_EQ(k.value().size(), 1)
                << k.key().toStdString() << ": " << k.value().join(", ").toStdString();
    }
    EXPECT_EQ(window.value("Ctrl+L"), QStringList{"Lock out"});
    EXPECT_EQ(window.value("Ctrl+O"), QStringList{"Load"});
    EXPECT_FALSE(window.contains("Ctrl+A"));
    EXPECT_EQ(bound[QStringLiteral("Freqs")].value("Ctrl+J"), QStringList{"Scan"});
    EXPECT_FALSE(bound[QStringLiteral("Freqs")].contains("Ctrl+A"));

    const struct {
        const char* Menu;
        const char* Item;
        QKeySequence::StandardKey Key;
    } standard[] = {
        {"File", "Load", QKeySequence::Open},
        {"File", "Save", QKeySequence::Save},
        {"File", "Save As...", QKeySequence::SaveAs},
        {"File", "Quit", QKeySequence::Quit},
        {"Edit", "Undo", QKeySequence::Undo},
        {"Edit", "Redo", QKeySequence::Redo},
        {"Edit", "Cut", QKeySequence::Cut},
        {"Edit", "Paste", QKeySequence::Paste},
        {"Edit", "Delete", QKeySequence::Delete},
        {"Edit", "Find", QKeySequence::Find},
        {"Help", "Help for this page", QKeySequence::HelpContents},
    };
    for (const auto& s : standard) {
        SCOPED_TRACE(std::string(s.Menu) + " > " + s.Item);
        QAction* a = BarItem(w, s.Menu, s.Item);
        ASSERT_NE(a, nullptr);
        for (const QKeySequence& k : QKeySequence::keyBindings(s.Key))
            EXPECT_TRUE(a->shortcuts().contains(k)) << k.toString().toStdString();
    }
}

// Each command, once from its menu and once by its key on a real window, does what its
// page's item or button does.
TEST_F(MenusTest, EveryMenuCommandAndKeyReachesItsAction) {
    using Step = std::function<void(MainWindow&)>;
    const struct {
        const char* Menu;
        const char* Item;
        Step Before; // where the user is
        Step Check;  // what the command did
    } cases[] = {
        {"File", "Load", [this](MainWindow& w) { Show(w.TuneSheet); },
         [this](MainWindow&) {
             ASSERT_EQ(Dialogs.size(), 1u); // the page's own dialog, cancelled
         }},
        {"File", "Save As...", [this](MainWindow& w) { Show(w.ScanSheet); },
         [this](MainWindow&) { EXPECT_EQ(Dialogs.size(), 1u); }},
        {"File", "Save",
         [this](MainWindow& w) {
             Select("R1");
             Probe(w.FreqSheet).FreqDeleteMenu()->trigger();
             Show(w.TuneSheet);
             ASSERT_TRUE(w.Db.IsModified());
         },
         [this](MainWindow& w) {
             EXPECT_FALSE(w.Db.IsModified());
             EXPECT_EQ(ReadFile("Tunerix.frq").find("R1"), std::string::npos);
         }},
        {"Edit", "Cut", [this](MainWindow&) { Select("R1"); },
         [](MainWindow& w) {
             ASSERT_NE(w.Db.Clip(), nullptr);
             EXPECT_EQ(w.Db.Clip()->GetName(), "R1");
         }},
        {"Edit", "Paste",
         [this](MainWindow& w) {
             Select("R1");
             Probe(w.FreqSheet).FreqCutMenu()->trigger();
             Select("Simplex");
         },
         [this](MainWindow& w) {
             EXPECT_EQ(w.Db.Clip(), nullptr);
             EXPECT_EQ(Find("R1")->GetParent(), Find("Simplex"));
         }},
        {"Edit", "Delete", [this](MainWindow&) { Select("Tower"); },
         [this](MainWindow&) { EXPECT_EQ(Find("Tower"), nullptr); }},
        {"Edit", "Undo",
         [this](MainWindow& w) {
             Select("Tower");
             Probe(w.FreqSheet).FreqDeleteMenu()->trigger();
             Show(w.ScanSheet); // the database's undo, whichever page is shown
         },
         [this](MainWindow&) { EXPECT_NE(Find("Tower"), nullptr); }},
        {"Edit", "Redo",
         [this](MainWindow& w) {
             Select("Tower");
             Probe(w.FreqSheet).FreqDeleteMenu()->trigger();
             w.Db.History().undo();
             Select("R1");
         },
         [this](MainWindow&) { EXPECT_EQ(Find("Tower"), nullptr); }},
        {"Edit", "Lock out", [this](MainWindow&) { Select("Tower"); },
         [this](MainWindow&) { EXPECT_TRUE(Locked(118100000)); }},
        {"Edit", "Lock out",
         [this](MainWindow& w) {
             w.ScanSheet->AddToScanList(Find("2m amateur band"));
             Show(w.ScanSheet);
             ScanPageProbe s = Probe(w.ScanSheet);
             s.ScanList()->setCurrentRow(0);
             s.ScanList()->setFocus();
         },
         [this](MainWindow&) { EXPECT_TRUE(Locked(145612500)); }},
        {"Edit", "Find", [this](MainWindow& w) { Show(w.TuneSheet); },
         [](MainWindow& w) {
             EXPECT_EQ(w.PageControl->currentWidget(), w.FreqSheet);
             EXPECT_EQ(QApplication::focusWidget(), Probe(w.FreqSheet).FreqFind());
         }},
        {"View", "Search", [](MainWindow&) {},
         [](MainWindow& w) { EXPECT_EQ(w.PageControl->currentWidget(), w.SearchSheet); }},
        {"Receiver", "Start/Stop search", [this](MainWindow& w) { Show(w.TuneSheet); },
         [](MainWindow& w) {
             EXPECT_FALSE(w.SearchSheet->Doing().isEmpty());
             EXPECT_EQ(w.Current, w.SearchSheet);
         }},
        {"Receiver", "Start/Stop scan",
         [this](MainWindow& w) { w.ScanSheet->AddToScanList(Find("Simplex")); },
         [](MainWindow& w) { EXPECT_FALSE(w.ScanSheet->Doing().isEmpty()); }},
        {"Receiver", "Hold/Resume",
         [this](MainWindow& w) {
             Show(w.ScanSheet);
             ASSERT_FALSE(Probe(w.ScanSheet).HoldBox()->isChecked());
         },
         [](MainWindow& w) { EXPECT_TRUE(Probe(w.ScanSheet).HoldBox()->isChecked()); }},
        {"Receiver", "Connect", [](MainWindow& w) { ASSERT_TRUE(w.IsConnected()); },
         [](MainWindow& w) { EXPECT_FALSE(w.IsConnected()); }},
        {"Help", "Help for this page", [this](MainWindow& w) { Show(w.ScanSheet); },
         [](MainWindow& w) {
             ASSERT_NE(w.HelpBox, nullptr);
             EXPECT_TRUE(w.HelpBox->isVisible());
             EXPECT_TRUE(w.HelpText->toPlainText().startsWith("Scan"));
         }},
        {"Help", "Keyboard shortcuts", [](MainWindow&) {},
         [](MainWindow& w) {
             ASSERT_NE(w.HelpBox, nullptr);
             const QString text = w.HelpText->toPlainText();
             EXPECT_TRUE(text.contains("Lock out")) << text.toStdString();
             EXPECT_TRUE(text.contains("Ctrl+J")) << text.toStdString();
         }},
        {"Help", "About Tunerix", [](MainWindow&) {},
         [](MainWindow& w) {
             ASSERT_NE(w.HelpBox, nullptr);
             EXPECT_TRUE(w.HelpText->toPlainText().contains("Tunerix 1.0"));
         }},
        {"File", "Quit", [](MainWindow&) {}, [](MainWindow& w) { EXPECT_FALSE(w.isVisible()); }},
    };
    for (const auto& c : cases)
        for (const bool byKey : {false, true}) {
            SCOPED_TRACE(std::string(c.Menu) + " > " + c.Item + (byKey ? " by key" : " by menu"));
            MainWindow& w = OpenMenus();
            c.Before(w);
            Settle();
            QAction* a = BarItem(w, c.Menu, c.Item);
            ASSERT_NE(a, nullptr);
            if (byKey && a->shortcuts().isEmpty()) {
                Fresh();
                continue; // a command without a key
            }
            if (byKey) {
                Key(a->shortcut());
            } else {
                a->trigger();
                Settle();
            }
            c.Check(w);
            Fresh();
        }
}

// Alt+1 to Alt+8 show the pages in the order of their tabs, and the View menu marks it.
TEST_F(MenusTest, AltAndADigitShowsThePagesInTabOrder) {
    MainWindow& w = OpenMenus();
    for (int i = w.PageControl->count() - 1; i >= 0; --i) {
        SCOPED_TRACE(w.PageControl->tabText(i).toStdString());
        Key(QKeySequence(Qt::ALT | Qt::Key(Qt::Key_1 + i)));
        EXPECT_EQ(w.PageControl->currentIndex(), i);
        QAction* a = BarItem(w, "View", w.PageControl->tabText(i).toUtf8().constData());
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(a->isChecked());
    }
}

// F1 shows help for the page shown, a text of its own on each.
TEST_F(MenusTest, F1ShowsHelpForThePageShown) {
    MainWindow& w = OpenMenus();
    QStringList seen;
    for (int i = 0; i < w.PageControl->count(); ++i) {
        SCOPED_TRACE(w.PageControl->tabText(i).toStdString());
        Show(w.PageControl->widget(i));
        Key(QKeySequence(Qt::Key_F1));
        ASSERT_NE(w.HelpBox, nullptr);
        EXPECT_TRUE(w.HelpBox->isVisible());
        const QString text = w.HelpText->toPlainText();
        EXPECT_TRUE(text.startsWith(w.PageControl->tabText(i))) << text.toStdString();
        EXPECT_FALSE(seen.contains(text));
        seen << text;
        w.HelpBox->hide();
        Reactivate();
    }
}

// Cut, Paste, Undo and Delete from the menu while a text box has the focus edit its text and
// leave the tree alone.
TEST_F(MenusTest, EditCommandsActOnTheTextBoxWithTheFocus) {
    MainWindow& w = OpenMenus();
    FreqsPageProbe f(*w.FreqSheet);
    Select("Calling");
    QLineEdit* find = f.FreqFind();
    find->setFocus();
    QTest::keyClicks(find, QStringLiteral("Cal"));
    find->selectAll();
    BarItem(w, "Edit", "Cut")->trigger();
    EXPECT_EQ(find->text(), "");
    EXPECT_EQ(w.Db.Clip(), nullptr);
    BarItem(w, "Edit", "Undo")->trigger();
    EXPECT_EQ(find->text(), "Cal");
    find->selectAll();
    BarItem(w, "Edit", "Delete")->trigger();
    EXPECT_EQ(find->text(), "");
    EXPECT_NE(Find("Calling"), nullptr);
    EXPECT_EQ(w.Db.History().count(), 0);
}

// Tab walks each page's controls in reading order, the bars among them, and the Search page's
// Start is three Tabs from its first box.
TEST_F(MenusTest, TabWalksEachPageInReadingOrder) {
    MainWindow& w = OpenMenus();
    auto name = [](QWidget* f) {
        if (!f) return QString();
        return f->accessibleName().isEmpty() ? QString(f->metaObject()->className())
                                             : f->accessibleName();
    };
    const struct {
        QWidget* Sheet;
        const char* StartAt; // a control given the focus first; null: where showing puts it
        std::vector<const char*> Reached;
    } pages[] = {
        {w.TuneSheet, nullptr, {"Frequency"}},
        {w.FreqSheet, "Find", {"Find", "Frequencies", "Modulation", "Step", "Attenuator"}},
        {w.ScanSheet,
         nullptr,
         {"Scanned frequencies", "Scan/Stop", "Hold on signal", "Hold threshold", "Resume after"}},
        {w.SearchSheet,
         nullptr,
         {"From", "To", "Search down", "Start/Stop", "Tune", "Search up", "Decay rate",
          "Hunt threshold", "Modulation", "Step", "Peak hold"}},
        {w.TermSheet, nullptr, {"Command"}},
        {w.ActivitySheet, nullptr, {"Filter", "Source", "Log at", "Hold", "Export"}},
        {w.AboutSheet, nullptr, {"QScrollArea", "Port", "Speed", "Use CR+LF", "Connect"}},
        {w.ScannerSheet,
         nullptr,
         {"Current Search Range", "Save Search To This Range", "Set This Range To Search"}},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(name(p.Sheet).toStdString() + " " +
                     w.PageControl->tabText(w.PageControl->indexOf(p.Sheet)).toStdString());
        Show(p.Sheet);
        if (p.StartAt) Control<QWidget>(p.Sheet, p.StartAt)->setFocus(Qt::TabFocusReason);
        auto tab = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); };
        // From the tab bar or the frame, into the page.
        for (int n = 0; n < 4 && !p.Sheet->isAncestorOf(QApplication::focusWidget()); ++n)
            tab();
        QStringList reached;
        for (std::size_t n = 0; n < p.Reached.size(); ++n) {
            reached << name(QApplication::focusWidget());
            tab();
        }
        QStringList expected;
        for (const char* r : p.Reached)
            expected << QString::fromUtf8(r);
        EXPECT_EQ(reached.join(", ").toStdString(), expected.join(", ").toStdString());
    }
}

// The manual page names every key the window binds, the first of each command's.
TEST_F(MenusTest, TheManualPageListsEveryKey) {
    MainWindow& w = OpenMenus();
    std::ifstream in(TUNERIX_MANUAL);
    ASSERT_TRUE(in) << TUNERIX_MANUAL;
    std::stringstream manual;
    manual << in.rdbuf();
    const QString text = QString::fromStdString(manual.str());
    QAction* view = nullptr;
    for (QAction* m : w.menuBar()->actions())
        if (m->text().remove(QLatin1Char('&')) == QStringLiteral("View")) view = m;
    ASSERT_NE(view, nullptr);
    for (QAction* a : w.findChildren<QAction*>()) {
        if (ContextOf(w, a).isEmpty() || a->shortcut().isEmpty()) continue;
        if (view->menu()->actions().contains(a)) continue; // a range, below
        const QString key = a->shortcut().toString();
        // A whole word on a .B or .BR line.
        const QRegularExpression listed("^\\.BR? (.* )?" + QRegularExpression::escape(key) +
                                            "( .*)?$",
                                        QRegularExpression::MultilineOption);
        EXPECT_TRUE(listed.match(text).hasMatch())
            << key.toStdString() << " (" << a->text().toStdString() << ")";
    }
    EXPECT_TRUE(
        text.contains(QStringLiteral(".BR Alt+1 \" ... \" Alt+%1\n").arg(w.PageControl->count())));
}

// The Alt letters of each page's buttons are its own: none twice on a page, none a menu's.
TEST_F(MenusTest, NoAltLetterMeansTwoThingsOnAPage) {
    MainWindow& w = OpenMenus();
    QStringList menus;
    for (QAction* m : w.menuBar()->actions())
        menus << QKeySequence::mnemonic(m->text()).toString();
    EXPECT_EQ(menus.size(), 5);
    EXPECT_EQ(QSet<QString>(menus.begin(), menus.end()).size(), menus.size());
    int lettered = 0;
    for (int i = 0; i < w.PageControl->count(); ++i) {
        SCOPED_TRACE(w.PageControl->tabText(i).toStdString());
        QStringList seen = menus;
        for (auto* b : w.PageControl->widget(i)->findChildren<QAbstractButton*>()) {
            const QString key = QKeySequence::mnemonic(b->text()).toString();
            if (key.isEmpty() || b->window() != &w) continue; // a dialog's are its own
            ++lettered;
            EXPECT_FALSE(seen.contains(key)) << key.toStdString() << " " << b->text().toStdString();
            seen << key;
        }
    }
    EXPECT_GT(lettered, 0);
}
