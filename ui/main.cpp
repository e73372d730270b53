// The program: the application titled "Tunerix", the main window, the message loop. An
// exception that escapes is shown in a box; the program still ends with exit code 0.
#include "Unit1.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tunerix"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tunerix"));
    try {
        TMain Main;
        Main.show();
        QApplication::exec();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Tunerix"), QString::fromUtf8(e.what()));
    }
    return 0;
}
