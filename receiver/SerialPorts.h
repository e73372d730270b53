// The serial ports a user may choose: the stable /dev/serial/by-id names first, then the
// USB and modem-class devices, then the built-in ports that really are serial ports.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct PortChoice {
    std::string Name; // what the user reads ("usb-FTDI_FT232R_A1B2-if00-port0", "ttyUSB0")
    std::string Path; // what is stored and opened
};

// The ports under devRoot (normally /dev), as they are now.
std::vector<PortChoice> ListSerialPorts(const std::filesystem::path& devRoot = "/dev");
// The first /dev/serial/by-id path by name (a port that keeps its name whatever ttyUSB
// number it gets), or "" when there is none.
std::string FirstStablePort(const std::filesystem::path& devRoot = "/dev");
// The /dev/serial/by-id path that leads to device, or "" when none does.
std::string StablePathOf(const std::string& device, const std::filesystem::path& devRoot = "/dev");
