// tunerix-driven: the program's main window, started as the program starts it (serial
// receiver, error boxes; the receiver only counts its failures besides), driven by a test through
// its standard input. One command a line, one answer a line on standard output: "ok <text>" or
// "error <why>". A command is read in the message loop, so how soon its answer comes shows how well
// the window answers.
//
//   ping                      answers at once
//   tab <caption>             clicks that tab of the page control
//   click <sheet> <caption>   clicks the button with that caption on that tab's sheet
//   tune <text>               types text into the frequency input and presses ENT
//   wait <ms>                 lets the message loop run for that long (timer ticks included)
//   display | status          the frequency display's text | the status bar's text
//   scanlist                  puts every single frequency of the tree on the scan list
//   savetree <path>           saves the frequency tree there (the writer of the Save command)
//   errors                    "ok <receive> <send> <other>": the receiver's failures so far,
//                             whether or not they showed a box
//   quit                      closes the window as the user would
// A box that opens is answered after a moment (Save, Yes or OK) and reported on standard
// error as "box: <text>", so a run never waits for a user.
#include "Controls.h"
#include "FreqFile.h"
#include "MainWindow.h"
#include "ScanPage.h"
#include "TunePage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSocketNotifier>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>

namespace {

constexpr int BoxLookMs = 200;
constexpr size_t ReadBytes = 4096;
// A question is answered with the first of these it offers: changes are saved, so that a
// run also goes through the program's own save at exit.
constexpr QMessageBox::StandardButton AnswerChoices[] = {QMessageBox::Save, QMessageBox::Yes,
                                                         QMessageBox::Ok};

void Answer(const std::string& text) {
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

// Closes whatever modal box is open, telling standard error what it said.
void CloseBoxes() {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        std::fprintf(stderr, "box: %s\n", box->text().toStdString().c_str());
        for (QMessageBox::StandardButton choice : AnswerChoices)
            if (QAbstractButton* button = box->button(choice)) return button->click();
        box->done(QMessageBox::Ok);
    }
}

QWidget* SheetOf(MainWindow& main, const QString& caption) {
    for (int i = 0; i < main.PageControl->count(); ++i)
        if (main.PageControl->tabText(i).remove('&') == caption) return main.PageControl->widget(i);
    return nullptr;
}

// The program's serial receiver, counting the failures it reports (on the engine thread).
struct ErrorCounts {
    std::atomic<long> Receive = 0, Send = 0, Other = 0;
};
ErrorCounts Failures;

class CountingWin8000 : public Win8000 {
public:
    using Win8000::Win8000;
    void ShowError(int code, const char* text) override {
        ++(code == ErrReceive ? Failures.Receive
           : code == ErrSend  ? Failures.Send
                              : Failures.Other);
        Win8000::ShowError(code, text);
    }
};

std::unique_ptr<AR8000> MakeCountingReceiver(const char* portName, int baudRate,
                                             const char* lineEnd, ErrorBoxFn box) {
    return std::make_unique<CountingWin8000>(portName, baudRate, lineEnd, std::move(box));
}

class Driver {
public:
    explicit Driver(MainWindow& main) : Main(main), Input(STDIN_FILENO, QSocketNotifier::Read) {
        QObject::connect(&Input, &QSocketNotifier::activated, &main, [this] { ReadInput(); });
    }

private:
    void ReadInput() {
        char bytes[ReadBytes];
        const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (n <= 0) {
            Input.setEnabled(false);
            Main.close();
            return;
        }
        Pending.append(bytes, size_t(n));
        for (size_t end; (end = Pending.find('\n')) != std::string::npos;) {
            const std::string line = Pending.substr(0, end);
            Pending.erase(0, end + 1);
            Run(QString::fromStdString(line));
        }
    }

    void Run(const QString& line) {
        const QString verb = line.section(' ', 0, 0);
        const QString rest = line.section(' ', 1);
        if (verb == "ping") return Answer("ok");
        if (verb == "display") return Answer("ok " + Main.FreqDisplay->text().toStdString());
        if (verb == "status")
            return Answer("ok " + Main.statusBar()->currentMessage().toStdString());
        if (verb == "tab") return Tab(rest);
        if (verb == "click") return Click(rest.section(' ', 0, 0), rest.section(' ', 1));
        if (verb == "tune") {
            Control<QLineEdit>(Main.TuneSheet, "Frequency")->setText(rest);
            Control<QPushButton>(Main.TuneSheet, "ENT")->click();
            return AnswerDisplayWhenIdle();
        }
        if (verb == "wait") {
            // The answer comes from the message loop once the time is up.
            QTimer::singleShot(rest.toInt(), &Main, [] { Answer("ok"); });
            return;
        }
        if (verb == "scanlist") {
            Main.ScanSheet->AddToScanList(&Main.Db.Root());
            return Answer("ok");
        }
        if (verb == "savetree") {
            const bool saved = WriteFreqFile(Main.Db.Root(), rest.toStdString());
            return Answer(saved ? "ok" : "error not saved");
        }
        if (verb == "errors")
            return Answer("ok " + std::to_string(Failures.Receive.load()) + " " +
                          std::to_string(Failures.Send.load()) + " " +
                          std::to_string(Failures.Other.load()));
        if (verb == "quit") {
            Answer("ok");
            Main.close();
            return;
        }
        Answer("error unknown command: " + line.toStdString());
    }

    void Tab(const QString& caption) {
        QWidget* sheet = SheetOf(Main, caption);
        if (!sheet) return Answer("error no tab " + caption.toStdString());
        QTabBar* bar = Main.PageControl->findChild<QTabBar*>();
        const int index = Main.PageControl->indexOf(sheet);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        AnswerDisplayWhenIdle();
    }

    void Click(const QString& sheetCaption, const QString& caption) {
        QWidget* sheet = SheetOf(Main, sheetCaption);
        if (!sheet) return Answer("error no tab " + sheetCaption.toStdString());
        for (QAbstractButton* b : sheet->findChildren<QAbstractButton*>())
            if (b->text().remove('&') == caption) {
                if (!b->isEnabled()) return Answer("error disabled " + caption.toStdString());
                b->click();
                return AnswerDisplayWhenIdle();
            }
        Answer("error no button " + caption.toStdString());
    }

    // The display once the engine has done what the command asked (a request queued behind
    // the command's own) and the window has taken the result; the message loop runs
    // meanwhile, as it would for a user.
    void AnswerDisplayWhenIdle() {
        if (!Main.Engine().IsOpen()) return Answer("ok " + Main.FreqDisplay->text().toStdString());
        Main.Engine().Post(Origin::None, {},
                           [this] { Answer("ok " + Main.FreqDisplay->text().toStdString()); });
    }

    MainWindow& Main;
    QSocketNotifier Input;
    std::string Pending;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tunerix"));
    // Boxes can open while the window is built, before the driver listens.
    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, &CloseBoxes);
    boxes.start(BoxLookMs);
    MainWindow Main(MakeCountingReceiver);
    Driver driver(Main);
    Main.show();
    // Ready once start-up has read the receiver (or found it silent): the window shows at
    // once and connects behind it.
    if (Main.Link.Now() == Connection::State::Connecting)
        QObject::connect(
            &Main.Link, &Connection::Opened, &Main, [] { Answer("ready"); },
            Qt::SingleShotConnection);
    else
        Answer("ready");
    QApplication::exec();
    return 0;
}
