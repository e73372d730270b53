/*
 * Finds serial ports by reading the device folder anew on each call; nothing is remembered. All
 * three searches go through Sorted, so their order is by path and repeatable. A plugged-in adapter
 * can be listed twice, by its by-id link and by its kernel name, and StablePathOf ties the two
 * together by resolving links.
 */
#include "SerialPorts.h"

#include <algorithm>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* ByIdFolder = "serial/by-id";
// USB adapters and modem-class devices exist only while plugged in.
constexpr const char* PluggedPrefixes[] = {"ttyUSB", "ttyACM"};
// Built-in ports: the kernel makes many nodes; only those with a UART behind them count.
constexpr const char* BuiltInPrefix = "ttyS";

bool StartsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

bool HasUart(const fs::path& device) {
    // O_NONBLOCK keeps the open from waiting for a carrier, and O_NOCTTY keeps the port from
    // becoming this program's controlling terminal. A port that cannot be opened counts as having
    // no UART.
    const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    serial_struct info{};
    const bool uart = ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
    close(fd);
    return uart;
}

std::vector<fs::path> Sorted(const fs::path& folder) {
    std::vector<fs::path> found;
    std::error_code ec;
    // With ec, a folder that cannot be opened gives an empty list, as when there is no by-id
    // folder.
    for (const auto& e : fs::directory_iterator(folder, ec))
        found.push_back(e.path());
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

std::vector<PortChoice> ListSerialPorts(const fs::path& devRoot) {
    std::vector<PortChoice> ports;
    for (const fs::path& p : Sorted(devRoot / ByIdFolder))
        ports.push_back({p.filename().string(), p.string()});
    for (const fs::path& p : Sorted(devRoot)) {
        const std::string name = p.filename().string();
        const bool plugged = std::any_of(std::begin(PluggedPrefixes), std::end(PluggedPrefixes),
                                         [&](const char* x) { return StartsWith(name, x); });
        // HasUart opens the device, so it is asked last and for ttyS names alone.
        if (plugged || (StartsWith(name, BuiltInPrefix) && HasUart(p)))
            ports.push_back({name, p.string()});
    }
    return ports;
}

std::string FirstStablePort(const fs::path& devRoot) {
    const std::vector<fs::path> stable = Sorted(devRoot / ByIdFolder);
    return stable.empty() ? std::string() : stable.front().string();
}

std::string StablePathOf(const std::string& device, const fs::path& devRoot) {
    std::error_code ec;
    const fs::path target = fs::canonical(device, ec);
    if (ec) return {};
    for (const fs::path& p : Sorted(devRoot / ByIdFolder)) {
        std::error_code e2;
        // A link that leads nowhere sets e2 and is passed over; the search goes on.
        if (fs::canonical(p, e2) == target && !e2) return p.string();
    }
    return {};
}
