// The program: the application titled "Tunerix", the main window, the message loop. An
// exception that escapes is shown in a box; the program still ends with exit code 0.
// SIGTERM, SIGINT and SIGHUP close the window as the user would, so the settings are saved.
// --rigctl-port N lets other programs tune the receiver over rigctld's protocol on port N;
// --config-dir DIR keeps every file of the program in DIR.
#include "MainWindow.h"
#include "Settings.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QMessageBox>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <unistd.h>

namespace {

int SignalPipe[2] = {-1, -1};

void OnStopSignal(int) {
    const char byte = 1;
    [[maybe_unused]] ssize_t n = write(SignalPipe[1], &byte, 1);
}

// A stop signal becomes a close of the window, handled in the message loop.
void CloseOnStopSignals(QSocketNotifier& notifier, MainWindow& window) {
    QObject::connect(&notifier, &QSocketNotifier::activated, &window, [&window] {
        char bytes[16];
        while (read(SignalPipe[0], bytes, sizeof bytes) > 0) {
        }
        window.close();
    });
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &sa, nullptr);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tunerix"));
    const QString appId = QStringLiteral("org.tunerix.Tunerix"); // desktop file and icon name
    QGuiApplication::setDesktopFileName(appId);
    QApplication::setWindowIcon(QIcon::fromTheme(appId, QIcon(":/" + appId + ".png")));
    QCommandLineParser options;
    options.addHelpOption();
    const QCommandLineOption rigctlPort(
        QStringLiteral("rigctl-port"),
        QStringLiteral("Let other programs tune the receiver: a rigctld-compatible server on "
                       "<port> of the About page's address (127.0.0.1 unless set otherwise)."),
        QStringLiteral("port"));
    options.addOption(rigctlPort);
    const QCommandLineOption configDir(
        QStringLiteral("config-dir"),
        QStringLiteral("Keep the settings, the frequency database, the lockouts and the activity "
                       "logs in <folder> instead of the usual folders."),
        QStringLiteral("folder"));
    options.addOption(configDir);
    options.process(app); // a wrong option is told, and the program ends
    int port = 0;
    if (options.isSet(rigctlPort)) {
        bool number = false;
        port = options.value(rigctlPort).toInt(&number);
        if (!number || port < Limit::MinPort || port > Limit::MaxPort) {
            std::fprintf(stderr, "tunerix: --rigctl-port takes a port from %d to %d\n",
                         Limit::MinPort, Limit::MaxPort);
            return 2;
        }
    }
    try {
        MainWindow Main(MakeSerialReceiver, ShowReceiverErrorBox,
                        options.value(configDir).toStdString());
        if (Main.QuitAtStart) return 0; // another Tunerix has the folders
        if (port != 0) Main.ServeRigctlOn(port);
        const bool piped = pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) == 0;
        QSocketNotifier notifier(piped ? SignalPipe[0] : 0, QSocketNotifier::Read);
        notifier.setEnabled(piped);
        if (piped) CloseOnStopSignals(notifier, Main);
        Main.show();
        QApplication::exec();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Tunerix"), QString::fromUtf8(e.what()));
    }
    return 0;
}
