#include "Win8000.h"

#include "SerialPorts.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr const char* ComPrefix = "COM";
constexpr const char* ComDevicePrefix = "/dev/ttyS";
constexpr const char* DevFolder = "/dev/";
constexpr int MaskBits = 32;
// A byte on the line: start bit, 8 data bits, 2 stop bits.
constexpr int BitsPerByte = 11;
constexpr int64_t MicrosPerSecond = 1000000;

// The devices this program holds the lock of, by device number: a port refused because a
// connection of ours still holds it (one given up, closing on its engine's thread) is not in
// use by another program.
std::mutex HeldLock;
std::multiset<dev_t> HeldDevices;

dev_t DeviceNumber(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) ? st.st_rdev : 0;
}

dev_t DeviceNumber(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode) ? st.st_rdev : 0;
}

bool HeldHere(dev_t device) {
    std::lock_guard<std::mutex> hold(HeldLock);
    return device != 0 && HeldDevices.count(device) > 0;
}

struct BaudRate {
    int rate;
    speed_t speed;
};

constexpr BaudRate BaudRates[] = {
    {50, B50},       {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},     {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

bool SpeedOf(int rate, speed_t* speed) {
    for (const auto& b : BaudRates)
        if (b.rate == rate) {
            *speed = b.speed;
            return true;
        }
    return false;
}

int RemainingMs(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

// A failing device (unplugged, hung up) answers at once; waiting out the time-out keeps the
// callers' retries from spinning.
void WaitUntil(Clock::time_point deadline) {
    std::this_thread::sleep_until(deadline);
}

enum class Ready { Yes, TimeUp, Gone };

// Waits for the port to be ready for events: Gone when the device hung up or failed.
Ready WaitReady(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        int r = poll(&p, 1, RemainingMs(deadline));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return Ready::Gone;
        if (r == 0) return Ready::TimeUp;
        if (p.revents & events) return Ready::Yes;
        return p.revents & (POLLHUP | POLLERR | POLLNVAL) ? Ready::Gone : Ready::TimeUp;
    }
}

// A read or write error that means the device is no longer there.
bool DeviceGone(int error) {
    return error == EIO || error == ENXIO || error == ENODEV || error == EBADF;
}

void DefaultBox(const char* text) {
    std::fprintf(stderr, "AR8000 Error: %s\n", text);
}

} // namespace

std::string Win8000::DevicePath(const char* portName) {
    if (!portName) return {};
    if (portName[0] == '/') return portName;
    if (strncasecmp(portName, ComPrefix, std::strlen(ComPrefix)) != 0)
        return *portName && !std::strchr(portName, '/') ? DevFolder + std::string(portName) : "";
    const char* digits = portName + std::strlen(ComPrefix);
    int n = 0;
    for (const char* p = digits; *p; ++p) {
        if (*p < '0' || *p > '9' || n > 9999) return {};
        n = n * 10 + (*p - '0');
    }
    if (*digits == 0 || n < 1) return {};
    return ComDevicePrefix + std::to_string(n - 1);
}

Win8000::Win8000(const char* portName, int baudRate, const char* lineEnd, ErrorBoxFn box)
    : AR8000(lineEnd), Box(box ? std::move(box) : ErrorBoxFn(DefaultBox)) {
    if (!OpenPort(portName, baudRate)) {
        ClosePort();
        Fail(ErrConnect);
        return;
    }
    Refresh();
}

Win8000::~Win8000() {
    Command("EX", nullptr, 0);
    ClosePort();
}

bool Win8000::OpenPort(const char* portName, int baudRate) {
    const std::string path = DevicePath(portName);
    Failure.Port = portName ? portName : "";
    Failure.Device = path;
    Failure.BaudRate = baudRate;
    Failure.CrOnly = std::strcmp(GetLineEnd(), "\r") == 0;
    auto fail = [this](OpenStage stage, int error = 0) {
        Failure.Stage = stage;
        Failure.Errno = error;
        return false;
    };
    speed_t speed;
    if (path.empty()) return fail(OpenStage::NoPort);
    if (!SpeedOf(baudRate, &speed)) return fail(OpenStage::Speed);
    ByteTime = std::chrono::microseconds(BitsPerByte * MicrosPerSecond / baudRate);
    Port = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (Port < 0 && errno == EBUSY && HeldHere(DeviceNumber(path)))
        return fail(OpenStage::HeldHere);
    if (Port < 0) return fail(OpenStage::Open, errno);
    if (!isatty(Port)) return fail(OpenStage::NotSerial);
    // TIOCEXCL keeps other programs out, but not a privileged one; the lock covers that.
    // Only the holder of the lock may set or clear the exclusive mark.
    if (flock(Port, LOCK_EX | LOCK_NB) != 0)
        return HeldHere(DeviceNumber(Port)) ? fail(OpenStage::HeldHere)
                                            : fail(OpenStage::Lock, errno);
    Owner = true;
    if ((Held = DeviceNumber(Port)) != 0) {
        std::lock_guard<std::mutex> hold(HeldLock);
        HeldDevices.insert(Held);
    }
    if (ioctl(Port, TIOCEXCL) != 0) return fail(OpenStage::Exclusive, errno);
    termios tio{};
    if (tcgetattr(Port, &tio) != 0) return fail(OpenStage::NotSerial, errno);
    cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | PARENB | CRTSCTS);
    tio.c_cflag |= CS8 | CSTOPB | CREAD | CLOCAL;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (cfsetispeed(&tio, speed) != 0 || cfsetospeed(&tio, speed) != 0 ||
        tcsetattr(Port, TCSANOW, &tio) != 0)
        return fail(OpenStage::Attributes, errno);
    // A pseudo-terminal has no modem lines; that is no reason to refuse it.
    int rts = TIOCM_RTS;
    if (ioctl(Port, TIOCMBIC, &rts) != 0 && errno != ENOTTY && errno != EINVAL)
        return fail(OpenStage::Attributes, errno);
    Failure.Stage = OpenStage::Opened;
    if (StablePath.empty()) StablePath = StablePathOf(path);
    return true;
}

std::string Win8000::ConnectProblem() const {
    LinkFailure f = Failure;
    f.Heard = BytesHeard() > 0;
    f.Damaged = AnswersDamaged() > 0;
    return LinkProblemText(f);
}

// Output is never held back by flow control (none is on), so closing waits only for the
// last bytes to leave at line speed.
void Win8000::ClosePort() {
    if (Port < 0) return;
    // The exclusive mark outlives this descriptor while another holds the device open.
    if (Owner) ioctl(Port, TIOCNXCL);
    close(Port);
    Port = -1;
    Owner = false;
    if (Held != 0) {
        std::lock_guard<std::mutex> hold(HeldLock);
        HeldDevices.erase(HeldDevices.find(Held));
        Held = 0;
    }
}

char Win8000::ReadChar() {
    const auto deadline = Clock::now() + milliseconds(ByteTimeoutMs);
    if (Port < 0) {
        if (Lost) WaitUntil(deadline); // the device is gone: the callers' retries must not spin
        return 0;
    }
    Ready ready;
    while ((ready = WaitReady(Port, POLLIN, deadline)) == Ready::Yes) {
        char c = 0;
        ssize_t n = read(Port, &c, 1);
        if (n == 1) return c;
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n == 0 || DeviceGone(errno)) ready = Ready::Gone;
        break;
    }
    if (ready == Ready::Gone) LoseLink();
    WaitUntil(deadline);
    return 0;
}

// The port is non-blocking: a read returns at once with a byte or nothing.
char Win8000::ReadPendingChar() {
    char c = 0;
    if (Port < 0) return 0;
    for (;;) {
        const ssize_t n = read(Port, &c, 1);
        if (n == 1) return c;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && DeviceGone(errno)) LoseLink();
        return 0;
    }
}

bool Win8000::WriteChar(char c) {
    const auto deadline = Clock::now() + milliseconds(ByteTimeoutMs);
    if (Port < 0) {
        if (Lost) WaitUntil(deadline);
        return false;
    }
    Ready ready;
    while ((ready = WaitReady(Port, POLLOUT, deadline)) == Ready::Yes) {
        ssize_t n = write(Port, &c, 1);
        if (n == 1) {
            // The kernel takes the byte at once, but the line needs its time to carry it;
            // keeping pace makes an answer's time-out start when the command has left.
            std::this_thread::sleep_for(
                std::min<Clock::duration>(ByteTime, deadline - Clock::now()));
            return true;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n < 0 && DeviceGone(errno)) ready = Ready::Gone;
        break;
    }
    if (ready == Ready::Gone) LoseLink();
    WaitUntil(deadline);
    return false;
}

void Win8000::LoseLink() {
    Lost = true;
    ClosePort();
}

bool Win8000::Reconnect() {
    ClosePort();
    const std::string port = StablePath.empty() ? Failure.Port : StablePath;
    // A pseudo-terminal never comes back: its number goes to the next terminal opened, which
    // belongs to another program. Only a name that follows its device (a link such as the
    // simulator's or udev's by-id ones, a serial device) is opened again.
    if (port.rfind(PseudoTerminalFolder, 0) == 0) return false;
    if (!OpenPort(port.c_str(), Failure.BaudRate)) {
        ClosePort();
        return false;
    }
    Lost = false;
    return true;
}

void Win8000::ShowError(int code, const char* text) {
    if (!text || code < 0 || code >= MaskBits) return;
    if ((uint32_t(ErrorBoxes) >> code & 1u) == 0) return;
    Box(text);
}
