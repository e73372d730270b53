#include "SimPort.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

std::string SystemError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// The termios constant of a rate, or 0 for a rate termios does not know.
speed_t SpeedOf(int baud) {
    static const struct {
        int Baud;
        speed_t Speed;
    } speeds[] = {{50, B50},         {75, B75},         {110, B110},       {134, B134},
                  {150, B150},       {200, B200},       {300, B300},       {600, B600},
                  {1200, B1200},     {1800, B1800},     {2400, B2400},     {4800, B4800},
                  {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
                  {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600}};
    for (const auto& s : speeds)
        if (s.Baud == baud) return s.Speed;
    return 0;
}

bool MakeRaw(int fd, int baud, std::string& error) {
    termios t{};
    if (tcgetattr(fd, &t) != 0) {
        error = SystemError("tcgetattr");
        return false;
    }
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    if (speed_t s = SpeedOf(baud); s != 0) {
        cfsetispeed(&t, s);
        cfsetospeed(&t, s);
    }
    if (tcsetattr(fd, TCSANOW, &t) != 0) {
        error = SystemError("tcsetattr");
        return false;
    }
    return true;
}

} // namespace

bool SimPort::OpenPty(std::string& path, std::string& error) {
    Close();
    int fd = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        error = SystemError("posix_openpt");
        return false;
    }
    char name[PATH_MAX];
    if (grantpt(fd) != 0 || unlockpt(fd) != 0 || ptsname_r(fd, name, sizeof name) != 0) {
        error = SystemError("pseudo-terminal");
        close(fd);
        return false;
    }
    int held = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (held < 0 || !MakeRaw(held, 0, error)) {
        if (held < 0) error = SystemError(name);
        if (held >= 0) close(held);
        close(fd);
        return false;
    }
    Fd = fd;
    Held = held;
    path = name;
    return true;
}

void SimPort::LiftExclusive() {
    if (Held >= 0) ioctl(Held, TIOCNXCL);
}

bool SimPort::OpenDevice(const std::string& path, int baud, std::string& error) {
    Close();
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        error = SystemError(path);
        return false;
    }
    if (!MakeRaw(fd, baud, error)) {
        close(fd);
        return false;
    }
    Fd = fd;
    return true;
}

int SimPort::Unread() const {
    int n = 0;
    return Held >= 0 && ioctl(Held, FIONREAD, &n) == 0 ? n : 0;
}

void SimPort::Close() {
    if (Held >= 0) close(Held);
    if (Fd >= 0) close(Fd);
    Held = Fd = -1;
}

bool MakeLink(const std::string& link, const std::string& target, std::string& error) {
    std::string temp = link + ".new";
    unlink(temp.c_str());
    if (symlink(target.c_str(), temp.c_str()) != 0 || rename(temp.c_str(), link.c_str()) != 0) {
        error = SystemError(link);
        unlink(temp.c_str());
        return false;
    }
    return true;
}

void RemoveLink(const std::string& link, const std::string& target) {
    char buf[PATH_MAX];
    ssize_t n = readlink(link.c_str(), buf, sizeof buf - 1);
    if (n < 0) return;
    buf[n] = '\0';
    if (target == buf) unlink(link.c_str());
}
