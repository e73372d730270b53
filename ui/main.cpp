// The program: the application titled "Tunerix", the main window, the message loop. An
// exception that escapes is shown in a box; the program still ends with exit code 0.
// SIGTERM, SIGINT and SIGHUP close the window as the user would, so the settings are saved.
// --rigctl-port N lets other programs tune the receiver over rigctld's protocol on port N;
// --config-dir DIR keeps every file of the program in DIR. --help and --version need no display;
// without one the program says in a line that it needs a graphical session.
#include "MainWindow.h"
#include "Settings.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QIcon>
#include <QMessageBox>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <cstdlib>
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

// The options, read before any window system is touched: --help and --version work without
// a display. Ends the program (0 for help and version, 1 for a wrong option) where asked.
struct Options {
    int RigctlPort = 0;
    std::string ConfigDir;
};

Options ReadOptions(int argc, char** argv) {
    QCoreApplication reader(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tunerix"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TUNERIX_VERSION));
    QCommandLineParser options;
    options.setApplicationDescription(QCoreApplication::translate(
        "main", "Controls an AR8000 scanning receiver over a serial cable."));
    options.addHelpOption();
    options.addVersionOption();
    const QCommandLineOption rigctlPort(
        QStringLiteral("rigctl-port"),
        QCoreApplication::translate(
            "main", "Let other programs tune the receiver: a rigctld-compatible server on "
                    "<port> of the About page's address (127.0.0.1 unless set otherwise)."),
        QStringLiteral("port"));
    options.addOption(rigctlPort);
    const QCommandLineOption configDir(
        QStringLiteral("config-dir"),
        QCoreApplication::translate(
            "main", "Keep the settings, the frequency database, the lockouts and the activity "
                    "logs in <folder> instead of the usual folders."),
        QStringLiteral("folder"));
    options.addOption(configDir);
    options.process(reader); // help and version are printed, a wrong option is told: then exit
    Options o;
    o.ConfigDir = options.value(configDir).toStdString();
    if (options.isSet(rigctlPort)) {
        bool number = false;
        o.RigctlPort = options.value(rigctlPort).toInt(&number);
        if (!number || o.RigctlPort < Limit::MinPort || o.RigctlPort > Limit::MaxPort) {
            std::fprintf(stderr, "tunerix: --rigctl-port takes a port from %d to %d\n",
                         Limit::MinPort, Limit::MaxPort);
            std::exit(2);
        }
    }
    return o;
}

constexpr const char* NoDisplay =
    "tunerix: Tunerix needs a graphical session, and no X11 or Wayland display could be opened; "
    "tunerix-ctl works without one.\n";

// Qt ends a program whose window system cannot be opened with an abort and advice to
// reinstall; say in one line what is missing instead.
void OnQtMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtFatalMsg && text.contains(QLatin1String("platform plugin"))) {
        std::fputs(NoDisplay, stderr);
        std::_Exit(1);
    }
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    if (type == QtFatalMsg) std::abort();
}

bool GraphicalSession() {
    for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    const Options options = ReadOptions(argc, argv);
    if (!GraphicalSession()) {
        std::fputs(NoDisplay, stderr);
        return 1;
    }
    const QtMessageHandler qtDefault = qInstallMessageHandler(OnQtMessage);
    QApplication app(argc, argv);
    qInstallMessageHandler(qtDefault);
    QApplication::setApplicationName(QStringLiteral("Tunerix"));
    const QString appId = QStringLiteral("org.tunerix.Tunerix"); // desktop file and icon name
    QGuiApplication::setDesktopFileName(appId);
    QApplication::setWindowIcon(QIcon::fromTheme(appId, QIcon(":/" + appId + ".png")));
    const int port = options.RigctlPort;
    try {
        MainWindow Main(MakeSerialReceiver, ShowReceiverErrorBox, options.ConfigDir);
        if (Main.QuitAtStart) return 0; // another Tunerix has the folders
        if (port != 0) Main.ServeRigctlOn(port);
        const bool piped = pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) == 0;
        QSocketNotifier notifier(piped ? SignalPipe[0] : 0, QSocketNotifier::Read);
        notifier.setEnabled(piped);
        if (piped) CloseOnStopSignals(notifier, Main);
        Main.show();
        QApplication::exec();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QCoreApplication::translate("main", "Tunerix"),
                              QString::fromUtf8(e.what()));
    }
    return 0;
}
