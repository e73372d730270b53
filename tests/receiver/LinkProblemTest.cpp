// What a user is told when the receiver does not connect: each cause names the device and
// says what to do, on real devices where the test can make the cause, and from the system's
// reason where it cannot (a denied permission, as root).
#include "LinkProblem.h"
#include "PtyPeer.h"
#include "Win8000.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string Status(const std::string& command) {
    return command == "RX" ? "VF RF0145500000 ST012500 AU0 MD1 AT0" : "";
}

// The problem a receiver on port reports once it is made: "" when it connected.
std::string ProblemOf(const std::string& port, int baud = 9600) {
    Win8000 r(port.c_str(), baud, "\r\n", [](const char*) {});
    return r.IsOpen() && r.Refresh() ? "" : r.ConnectProblem();
}

// Another program holding a device as a serial program does: open, locked, exclusive.
class OtherHolder {
public:
    explicit OtherHolder(const std::string& device) {
        int ready[2];
        if (pipe(ready) != 0) return;
        Child = fork();
        if (Child == 0) {
            // Only calls that are safe in a child of a threaded process.
            const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            const bool held =
                fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 && ioctl(fd, TIOCEXCL) == 0;
            const char said = held ? 'y' : 'n';
            if (write(ready[1], &said, 1) != 1) _exit(1);
            for (;;)
                pause();
        }
        close(ready[1]);
        char said = 0;
        Holding = Child > 0 && read(ready[0], &said, 1) == 1 && said == 'y';
        close(ready[0]);
    }
    ~OtherHolder() {
        if (Child <= 0) return;
        kill(Child, SIGKILL);
        waitpid(Child, nullptr, 0);
    }
    OtherHolder(const OtherHolder&) = delete;
    OtherHolder& operator=(const OtherHolder&) = delete;
    bool Holding = false;

private:
    pid_t Child = -1;
};

void ExpectHas(const std::string& text, std::initializer_list<const char*> parts,
               const std::string& what) {
    for (const char* p : parts)
        EXPECT_NE(text.find(p), std::string::npos) << what << ": \"" << p << "\" in " << text;
}

TEST(LinkProblem, EachCauseNamesTheDeviceAndTheFix) {
    char file[] = "/tmp/link-problem-file-XXXXXX";
    const int fd = mkstemp(file);
    ASSERT_GE(fd, 0);
    close(fd);
    PtyPeer good(Status);
    PtyPeer silent([](const std::string&) { return std::string(); });
    PtyPeer garbage([](const std::string&) { return std::string("#%&*!"); });
    PtyPeer mine(Status);
    OtherHolder other(good.DevicePath());
    ASSERT_TRUE(other.Holding);
    // A connection of ours that has not let go of its port yet.
    Win8000 holder(mine.DevicePath().c_str(), 9600, "\r\n", [](const char*) {});
    ASSERT_TRUE(holder.IsOpen());
    const struct {
        const char* Name;
        std::string Port;
        std::initializer_list<const char*> Says;
    } cases[] = {
        {"missing", "/dev/ttyUSB97", {"/dev/ttyUSB97", "is the cable plugged in?"}},
        {"bare missing name", "ttyUSB97", {"/dev/ttyUSB97", "is the cable plugged in?"}},
        {"no port", "", {"No port is chosen", "About page"}},
        {"a regular file", file, {file, "is not a serial port"}},
        {"not a serial device", "/dev/null", {"/dev/null", "is not a serial port"}},
        {"a folder", "/tmp", {"/tmp", "folder"}},
        {"in use", good.DevicePath(), {good.DevicePath().c_str(), "in use by another program"}},
        {"held by our last connection",
         mine.DevicePath(),
         {mine.DevicePath().c_str(), "still held by the last connection", "again in a moment"}},
        {"silent",
         silent.DevicePath(),
         {"No answer", silent.DevicePath().c_str(), "9600 baud", "CR+LF", "switched on",
          "remote-control speed", "cable"}},
    };
    for (const auto& c : cases)
        ExpectHas(ProblemOf(c.Port), c.Says, c.Name);
    {
        // The garbage is waiting on the line when the receiver is asked, so the peer's thread
        // need not answer within the time-out (a loaded machine may not run it in time).
        Win8000 r(garbage.DevicePath().c_str(), 9600, "\r\n", [](const char*) {});
        garbage.Put("#%&*!");
        EXPECT_FALSE(r.IsOpen() && r.Refresh());
        ExpectHas(r.ConnectProblem(),
                  {"not an AR8000's answer", garbage.DevicePath().c_str(), "wrong speed?"},
                  "garbage");
    }
    {
        // Statuses that are the receiver's, damaged on the way (a frequency field cut short):
        // neither garbage nor a port in use.
        PtyPeer damaged([](const std::string& command) {
            return command == "RX" ? std::string("VF RF0145 ST012500 AU0 MD1 AT0") : "";
        });
        const std::string said = ProblemOf(damaged.DevicePath());
        ExpectHas(
            said,
            {damaged.DevicePath().c_str(), "answers were damaged", "check the speed and the cable"},
            "damaged");
        EXPECT_EQ(said.find("in use"), std::string::npos) << said;
        EXPECT_EQ(said.find("not an AR8000's answer"), std::string::npos) << said;
    }
    ExpectHas(ProblemOf(silent.DevicePath(), 12345), {"12345 baud", "can take"}, "speed");
    unlink(file);
}

// Root opens every device, so the denied case is told from the system's reason.
TEST(LinkProblem, APermissionDeniedNamesTheGroupAndTheFix) {
    LinkFailure f;
    f.Port = f.Device = "/dev/null";
    f.BaudRate = 9600;
    f.Stage = OpenStage::Open;
    f.Errno = EACCES;
    const std::string group = DeviceGroup("/dev/null");
    ASSERT_FALSE(group.empty());
    ExpectHas(LinkProblemText(f),
              {"No permission", "/dev/null", group.c_str(),
               ("sudo usermod -aG " + group + " $USER").c_str(), "log out and in again"},
              "denied");
    EXPECT_EQ(DeviceGroup("/nonexistent"), "");
}

} // namespace
