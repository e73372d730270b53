// The port list over a made-up device folder: by-id names first, by their readable name and
// stored by their path; plugged-in devices by name; built-in nodes only with a UART behind
// them (a plain file has none); and the stable path that leads to a device.
#include "SerialPorts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

TEST(SerialPorts, ByIdFirstThenPluggedDevicesThenRealBuiltInPorts) {
    char pattern[] = "/tmp/serial-ports-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dev = pattern;
    fs::create_directories(dev / "serial/by-id");
    for (const char* name : {"ttyUSB1", "ttyUSB0", "ttyACM0", "ttyS0", "tty0", "null"})
        std::ofstream(dev / name) << "";
    const std::string longName = "usb-FTDI_FT232R_USB_UART_A9XK2Q3L-if00-port0-" +
                                 std::string(40, 'x'); // by-id names run long
    fs::create_symlink(dev / "ttyUSB1", dev / "serial/by-id" / longName);
    const std::vector<PortChoice> ports = ListSerialPorts(dev);
    std::vector<std::string> names, paths;
    for (const PortChoice& p : ports) {
        names.push_back(p.Name);
        paths.push_back(p.Path);
    }
    EXPECT_EQ(names, (std::vector<std::string>{longName, "ttyACM0", "ttyUSB0", "ttyUSB1"}));
    EXPECT_EQ(paths.front(), (dev / "serial/by-id" / longName).string());
    EXPECT_EQ(paths[1], (dev / "ttyACM0").string());
    EXPECT_EQ(StablePathOf((dev / "ttyUSB1").string(), dev), paths.front());
    EXPECT_EQ(StablePathOf((dev / "ttyUSB0").string(), dev), "");
    EXPECT_EQ(StablePathOf((dev / "gone").string(), dev), "");
    EXPECT_EQ(FirstStablePort(dev), paths.front());
    EXPECT_TRUE(ListSerialPorts(dev / "nothing-here").empty());
    EXPECT_EQ(FirstStablePort(dev / "nothing-here"), "");
    fs::remove_all(dev);
}

} // namespace
