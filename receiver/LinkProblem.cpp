/*
 * Builds the one message a failed connection shows, from the facts a LinkFailure carries. The
 * stage is looked at first: a stage where opening stopped returns its text at once, and Opened
 * alone falls through to the checks on what the receiver sent back. The small helpers keep the
 * wording of line, speed and line ends the same across those last messages. The device's group is
 * looked up afresh, for the advice on permissions.
 */
#include "LinkProblem.h"

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <sys/stat.h>

namespace {

std::string LineEnds(bool crOnly) {
    return crOnly ? "CR line ends" : "CR+LF line ends";
}

std::string OnTheLine(const LinkFailure& f) {
    return f.Device + " at " + std::to_string(f.BaudRate) + " baud (" + LineEnds(f.CrOnly) + ")";
}

std::string CheckTheReceiver(const LinkFailure& f) {
    return "Check that the receiver is switched on, that its remote-control speed is " +
           std::to_string(f.BaudRate) + " baud, and the cable.";
}

} // namespace

// Follows links to the device itself. Empty when the path cannot be examined or its group number
// has no name. The name is copied out because a later getgrgid call may overwrite the entry.
std::string DeviceGroup(const std::string& device) {
    struct stat st {};
    if (stat(device.c_str(), &st) != 0) return {};
    const group* g = getgrgid(st.st_gid);
    return g && g->gr_name ? g->gr_name : std::string();
}

std::string LinkProblemText(const LinkFailure& f) {
    switch (f.Stage) {
    case OpenStage::NoPort:
        return f.Port.empty() ? "No port is chosen: choose the receiver's port on the About page."
                              : "\"" + f.Port +
                                    "\" names no serial port: choose the receiver's port on the "
                                    "About page.";
    case OpenStage::Open:
        if (f.Errno == ENOENT || f.Errno == ENODEV || f.Errno == ENXIO)
            return "No device at " + f.Device + ": is the cable plugged in?";
        if (f.Errno == EACCES || f.Errno == EPERM) {
            std::string group = DeviceGroup(f.Device);
            // Without a name the suggested command would be incomplete, so the usual group stands
            // in.
            if (group.empty()) group = "dialout";
            return "No permission to open " + f.Device + ": it belongs to the group " + group +
                   ". Join it with \"sudo usermod -aG " + group +
                   " $USER\", then log out and in again.";
        }
        if (f.Errno == EBUSY) return f.Device + " is in use by another program.";
        if (f.Errno == EISDIR) return f.Device + " is a folder, not a serial port.";
        return "Could not open " + f.Device + ": " + std::strerror(f.Errno) + ".";
    case OpenStage::Lock:
    case OpenStage::Exclusive:
        return f.Device + " is in use by another program: close it there, then connect again.";
    case OpenStage::HeldHere:
        return f.Device + " is still held by the last connection, which is closing: connect "
                          "again in a moment.";
    case OpenStage::NotSerial:
        return f.Device + " is not a serial port.";
    case OpenStage::Speed:
        return std::to_string(f.BaudRate) + " baud is not a speed " + f.Device + " can take.";
    case OpenStage::Attributes:
        // The data and stop bits are fixed text here and must match what Win8000::OpenPort sets.
        return f.Device + " refused the line settings " + std::to_string(f.BaudRate) +
               " baud, 8 data bits, 2 stop bits.";
    case OpenStage::Opened:
        break;
    }
    // Tested before Heard, since damaged answers are heard bytes too: the other order would say
    // that no AR8000 had answered.
    if (f.Damaged)
        return "The receiver on " + OnTheLine(f) +
               " answered, but the answers were damaged: check the speed and the cable.";
    if (f.Heard)
        return "What comes back on " + OnTheLine(f) + " is not an AR8000's answer: wrong speed? " +
               CheckTheReceiver(f);
    return "No answer from the receiver on " + OnTheLine(f) + ". " + CheckTheReceiver(f);
}
