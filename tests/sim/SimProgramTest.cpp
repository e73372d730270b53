// ar8000-sim as a program: started as a child, talked to through the device it prints, with
// plain termios as any client would.
#include "SimServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int WaitMs = 10000; // generous: CI machines may be slow and busy
const std::string Status = "DD RF0145500000 ST012500 AU0 MD1 AT0";

using Clock = std::chrono::steady_clock;

int64_t MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Reads from fd up to and including the first LF (or CR when crOnly), or until timeoutMs.
std::string ReadLine(int fd, int timeoutMs, bool crOnly = false) {
    std::string line;
    auto start = Clock::now();
    char end = crOnly ? '\r' : '\n';
    while (line.empty() || line.back() != end) {
        int left = timeoutMs - static_cast<int>(MsSince(start));
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, left) <= 0) break;
        char c;
        if (read(fd, &c, 1) != 1) break;
        line += c;
    }
    return line;
}

int OpenRaw(const std::string& path) {
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) return -1;
    termios t{};
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
    return fd;
}

std::string Ask(int fd, const std::string& command, bool crOnly = false) {
    std::string line = command + "\r\n";
    if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return "";
    return ReadLine(fd, WaitMs, crOnly);
}

class SimProcess {
public:
    ~SimProcess() { Stop(); }

    // Starts the program; true once it has printed its first line.
    bool Start(const std::vector<std::string>& args) {
        int out[2], err[2];
        if (pipe(out) != 0 || pipe(err) != 0) return false;
        Pid = fork();
        if (Pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            dup2(err[1], STDERR_FILENO);
            close(out[0]);
            close(err[0]);
            std::vector<char*> argv{const_cast<char*>(AR8000_SIM)};
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(AR8000_SIM, argv.data());
            _exit(127);
        }
        close(out[1]);
        close(err[1]);
        Out = out[0];
        Err = err[0];
        Device = ReadLine(Out, WaitMs);
        if (!Device.empty()) Device.pop_back();
        return !Device.empty();
    }
    // The next line of standard output, without its LF.
    std::string NextLine() {
        std::string line = ReadLine(Out, WaitMs);
        if (!line.empty()) line.pop_back();
        return line;
    }
    // Sends a signal and returns the exit status (-1 when it did not exit normally, or had
    // to be killed because it did not end within the wait).
    int Stop(int signal = SIGTERM) {
        if (Pid <= 0) return -1;
        kill(Pid, signal);
        int status = 0;
        bool ended = false;
        for (auto start = Clock::now(); !ended && MsSince(start) < WaitMs; usleep(10000))
            ended = waitpid(Pid, &status, WNOHANG) == Pid;
        if (!ended) {
            kill(Pid, SIGKILL);
            waitpid(Pid, &status, 0);
        }
        Pid = -1;
        close(Out);
        close(Err);
        return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Waits for the program to end by itself; its exit status and standard error.
    int Wait(std::string& err) {
        int status = 0;
        waitpid(Pid, &status, 0);
        Pid = -1;
        char buf[4096];
        ssize_t n;
        while ((n = read(Err, buf, sizeof buf)) > 0)
            err.append(buf, n);
        close(Out);
        close(Err);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Processor time the program has used so far.
    int64_t CpuMs() const {
        std::ifstream in("/proc/" + std::to_string(Pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string skip;
        for (int i = 0; i < 11; ++i)
            fields >> skip; // state .. cmajflt
        int64_t user = 0, system = 0;
        fields >> user >> system;
        return (user + system) * 1000 / sysconf(_SC_CLK_TCK);
    }

    std::string Device;

private:
    pid_t Pid = -1;
    int Out = -1, Err = -1;
};

class SimProgramTest : public ::testing::Test {
protected:
    std::filesystem::path Dir =
        std::filesystem::temp_directory_path() / ("simprogram-" + std::to_string(getpid()));
    void SetUp() override { std::filesystem::create_directories(Dir); }
    void TearDown() override { std::filesystem::remove_all(Dir); }
    std::string InDir(const char* name) { return (Dir / name).string(); }
};

TEST_F(SimProgramTest, AnswersOnThePrintedDeviceAndAfterAReopen) {
    SimProcess sim;
    ASSERT_TRUE(sim.Start({}));
    int fd = OpenRaw(sim.Device);
    ASSERT_GE(fd, 0) << sim.Device;
    EXPECT_EQ(Ask(fd, "RX"), Status + "\r\n");
    EXPECT_EQ(Ask(fd, "RF0118700000"), "\r\n");
    close(fd);

    fd = OpenRaw(sim.Device);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(Ask(fd, "RX"), "DD RF0118700000 ST012500 AU0 MD1 AT0\r\n"); // state kept
    close(fd);
    EXPECT_EQ(sim.Stop(), 0);
}

TEST_F(SimProgramTest, WaitsWithoutSpinningWhenTheClientHasGone) {
    constexpr int IdleMs = 1000;
    SimProcess sim;
    ASSERT_TRUE(sim.Start({}));
    int fd = OpenRaw(sim.Device);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(Ask(fd, "MC"), "MC0\r\n");
    close(fd);
    int64_t before = sim.CpuMs();
    usleep(IdleMs * 1000);
    EXPECT_LT(sim.CpuMs() - before, IdleMs / 4); // a busy loop would take all of it
    EXPECT_EQ(sim.Stop(), 0);
}

TEST_F(SimProgramTest, ClientsThatAskForExclusiveUseCanStillReopen) {
    SimProcess sim;
    ASSERT_TRUE(sim.Start({}));
    for (int i = 0; i < 3; ++i) {
        int fd = OpenRaw(sim.Device);
        ASSERT_GE(fd, 0) << "open " << i << ": " << std::strerror(errno);
        ioctl(fd, TIOCEXCL);
        EXPECT_EQ(Ask(fd, "MC"), "MC0\r\n");
        close(fd);
    }
}

TEST_F(SimProgramTest, LinkPointsAtTheDeviceUntilTheEnd) {
    std::string link = InDir("ar8000");
    SimProcess sim;
    ASSERT_TRUE(sim.Start({"--link", link, "--cr"}));
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), sim.Device);
    int fd = OpenRaw(link);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(Ask(fd, "MC", true), "MC0\r");
    close(fd);
    EXPECT_EQ(sim.Stop(SIGINT), 0);
    EXPECT_FALSE(std::filesystem::is_symlink(link));
}

TEST_F(SimProgramTest, PacedLineTakesAtLeastTheWireTime) {
    constexpr int Baud = 1200;
    SimProcess sim;
    ASSERT_TRUE(sim.Start({"--baud", std::to_string(Baud)}));
    int fd = OpenRaw(sim.Device);
    ASSERT_GE(fd, 0);
    auto start = Clock::now();
    std::string answer = Ask(fd, "RX");
    int64_t elapsed = MsSince(start);
    EXPECT_EQ(answer, Status + "\r\n");
    // "RX" and its CR in, then the answer out, 11 bits a byte.
    int64_t wireMs = (3 + static_cast<int64_t>(answer.size())) * BitsPerByte * 1000 / Baud;
    EXPECT_GE(elapsed, wireMs);
    close(fd);
}

TEST_F(SimProgramTest, MemoryFileKeepsWritesBetweenRuns) {
    std::string memory = InDir("memory.txt");
    const std::string channel = "MXb03 MP0 RF0145500000 ST012500 AU0 MD1 AT1 TMRepeat1";
    {
        SimProcess sim;
        ASSERT_TRUE(sim.Start({"--memory", memory}));
        int fd = OpenRaw(sim.Device);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(Ask(fd, "MAA").substr(0, 5), "MXA00"); // no file yet: the defaults
        while (ReadLine(fd, WaitMs).size() > 2) {
        } // the rest of the listing, up to its empty line
        EXPECT_EQ(Ask(fd, channel), "\r\n");
        close(fd);
        EXPECT_EQ(sim.Stop(), 0);
    }
    std::ifstream in(memory);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find(channel + "\n"), std::string::npos) << text.str();

    SimProcess again;
    ASSERT_TRUE(again.Start({"--memory", memory}));
    int fd = OpenRaw(again.Device);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(Ask(fd, "MAb"), channel + "\r\n");
    EXPECT_EQ(ReadLine(fd, WaitMs), "\r\n");
    close(fd);
}

TEST_F(SimProgramTest, LogHoldsCommandsAndAnswers) {
    std::string log = InDir("sim.log");
    SimProcess sim;
    ASSERT_TRUE(sim.Start({"--log", log}));
    int fd = OpenRaw(sim.Device);
    ASSERT_GE(fd, 0);
    Ask(fd, "RX");
    close(fd);
    EXPECT_EQ(sim.Stop(), 0);
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("> RX\n"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("< " + Status + "\n"), std::string::npos) << text.str();
}

TEST_F(SimProgramTest, HangsUpAndComesBackOnANewDevice) {
    std::string link = InDir("ar8000");
    SimProcess sim;
    ASSERT_TRUE(sim.Start({"--link", link, "--hangup-after", "1", "--hangup-ms", "200"}));
    int fd = OpenRaw(link);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(Ask(fd, "RX"), Status + "\r\n");
    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, WaitMs), 1);
    EXPECT_TRUE(p.revents & (POLLHUP | POLLERR)) << p.revents; // the line went down
    close(fd);

    std::string device = sim.NextLine(); // the new device after the pause
    ASSERT_FALSE(device.empty());
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), device);
    fd = OpenRaw(link);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(Ask(fd, "RX"), Status + "\r\n");
    close(fd);
    EXPECT_EQ(sim.Stop(), 0);
}

TEST_F(SimProgramTest, ServesAGivenDevice) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    std::string device = ptsname(master);
    termios t{};
    tcgetattr(master, &t);
    cfmakeraw(&t);
    tcsetattr(master, TCSANOW, &t);

    SimProcess sim;
    ASSERT_TRUE(sim.Start({"--device", device}));
    EXPECT_EQ(sim.Device, device);
    EXPECT_EQ(Ask(master, "MC"), "MC0\r\n");
    EXPECT_EQ(sim.Stop(), 0);
    close(master);
}

TEST_F(SimProgramTest, WrongArgumentsGiveTheUsageAndStatus2) {
    const std::vector<std::vector<std::string>> cases = {{"--bogus"}, {"--baud", "x"}};
    for (const auto& args : cases) {
        SimProcess sim;
        EXPECT_FALSE(sim.Start(args));
        std::string err;
        EXPECT_EQ(sim.Wait(err), 2) << args[0];
        EXPECT_NE(err.find("usage: ar8000-sim"), std::string::npos) << err;
    }
}

} // namespace
