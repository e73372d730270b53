// Win8000 on a real pseudo-terminal whose far end is a small scripted receiver.
#include "PtyPeer.h"
#include "Win8000.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Lines = std::vector<std::string>;

std::string Answer(const std::string& command) {
    if (command == "RX") return "VF RF0145500000 ST025000 AU1 MD1 AT0\r\n";
    if (command == "MC") return "MC1\r\n";
    if (command == "LM") return "LM2A\r\n";
    if (command == "EX") return "";
    return "\r\n";
}

// Every message that reached the box.
struct BoxRecord {
    std::vector<std::string> texts;
    ErrorBoxFn Fn() {
        return [this](const char* text) { texts.push_back(text); };
    }
};

TEST(Win8000, PortNamesMapToDevices) {
    const struct {
        const char* name;
        const char* path;
    } cases[] = {
        {"COM1", "/dev/ttyS0"},
        {"COM4", "/dev/ttyS3"},
        {"com2", "/dev/ttyS1"},
        {"COM12", "/dev/ttyS11"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"/dev/pts/3", "/dev/pts/3"},
        {"COM0", ""},
        {"COM", ""},
        {"COM1x", ""},
        {"ttyUSB0", "/dev/ttyUSB0"},
        {"serial/by-id/x", ""},
        {"", ""},
        {"COM99999999999", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Win8000::DevicePath(c.name), c.path) << c.name;
    EXPECT_EQ(Win8000::DevicePath(nullptr), "");
}

TEST(Win8000, ConnectsReadsTheStateAndSaysGoodbye) {
    PtyPeer peer(Answer);
    BoxRecord box;
    {
        Win8000 r(peer.DevicePath().c_str(), 9600, "\r\n", box.Fn());
        ASSERT_TRUE(r.IsOpen());
        EXPECT_EQ(r.GetFrequency(), 145500000);
        EXPECT_EQ(r.GetStep(), 25000);
        EXPECT_EQ(r.GetFlags(), 0x011 | FlagAuto | FlagMute);
        EXPECT_EQ(r.GetLevel(), 42);
        EXPECT_TRUE(box.texts.empty());
    }
    // The goodbye is written before the port closes; let the peer read it.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (peer.Commands().size() < 4 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(peer.Commands(), (Lines{"RX", "MC", "LM", "EX"}));
}

TEST(Win8000, ASecondOpenerIsRefusedUntilTheFirstCloses) {
    PtyPeer peer(Answer);
    BoxRecord box;
    auto first = std::make_unique<Win8000>(peer.DevicePath().c_str(), 9600, "\r\n", box.Fn());
    ASSERT_TRUE(first->IsOpen());
    {
        Win8000 second(peer.DevicePath().c_str(), 9600, "\r\n", box.Fn());
        EXPECT_FALSE(second.IsOpen());
        EXPECT_EQ(second.GetError(), ErrConnect);
        second.SetErrorBoxes(0);
    }
    EXPECT_EQ(box.texts, Lines{"Failed to establish communications with the scanner."});
    EXPECT_EQ(first->GetLevel(), 42) << "the refused opener must not disturb the first";
    first.reset();
    Win8000 third(peer.DevicePath().c_str(), 9600, "\r\n", box.Fn());
    EXPECT_TRUE(third.IsOpen());
}

TEST(Win8000, APortThatCannotBeSetUpGivesOneReport) {
    char file[] = "/tmp/win8000-not-a-tty-XXXXXX";
    int fd = mkstemp(file);
    ASSERT_GE(fd, 0);
    close(fd);
    PtyPeer peer(Answer);
    const struct {
        const char* name;
        int baud;
    } cases[] = {
        {"/nonexistent/ttyUSB0", 9600},
        {file, 9600}, // exists, but is no terminal
        {"ttyNoSuchPort9", 9600},
        {peer.DevicePath().c_str(), 12345}, // a rate the line cannot take
    };
    for (const auto& c : cases) {
        BoxRecord box;
        Win8000 r(c.name, c.baud, "\r\n", box.Fn());
        EXPECT_FALSE(r.IsOpen()) << c.name;
        EXPECT_EQ(box.texts, Lines{"Failed to establish communications with the scanner."})
            << c.name;
        EXPECT_EQ(r.GetFrequency(), 999949775);
        // Every later command fails to send.
        EXPECT_FALSE(r.Refresh());
        EXPECT_EQ(r.GetError(), ErrSend);
        EXPECT_EQ(r.ReadChar(), 0);
        EXPECT_FALSE(r.WriteChar('x'));
        r.SetErrorBoxes(0);
    }
    unlink(file);
    EXPECT_EQ(peer.Commands(), Lines{}) << "nothing reached the device";
}

TEST(Win8000, ErrorBoxesChooseWhichCodesAreShown) {
    BoxRecord box;
    Win8000 r("/nonexistent/tty", 9600, "\r\n", box.Fn());
    box.texts.clear();
    r.SetErrorBoxes(-13);
    r.ShowError(ErrReceive, "Error receiving data from the scanner.");
    r.ShowError(ErrSend, "Error sending data to the scanner.");
    r.ShowError(ErrFrequency, nullptr);
    EXPECT_TRUE(box.texts.empty());
    r.ShowError(ErrFrequency, "Bad frequency supplied.");
    EXPECT_EQ(box.texts, Lines{"Bad frequency supplied."});
    r.SetFrequency(5);
    EXPECT_EQ(box.texts.size(), 2u);
}

TEST(Win8000, TheDefaultBoxWritesToStandardError) {
    testing::internal::CaptureStderr();
    {
        Win8000 r("/nonexistent/tty", 9600, "\r\n");
        r.SetErrorBoxes(1 << ErrConnect);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "AR8000 Error: Failed to establish communications with the scanner.\n");
}

TEST(Win8000, SilenceIsAnErrorAfterTheAnswerTimeOut) {
    PtyPeer peer([](const std::string&) { return std::string(); });
    BoxRecord box;
    const auto start = Clock::now();
    Win8000 r(peer.DevicePath().c_str(), 9600, "\r\n", box.Fn());
    const auto elapsed = Clock::now() - start;
    EXPECT_TRUE(r.IsOpen());
    EXPECT_EQ(r.GetError(), ErrReceive);
    EXPECT_EQ(box.texts, Lines{"Error receiving data from the scanner."});
    // Eleven empty reads of 10 ms each: a lower bound only, a loaded machine may take longer.
    EXPECT_GE(elapsed, std::chrono::milliseconds(100));
    r.SetErrorBoxes(0);
}

TEST(Win8000, AVanishedDeviceIsSilenceAndRefusalWithoutSpinning) {
    PtyPeer peer(Answer);
    BoxRecord box;
    Win8000 r(peer.DevicePath().c_str(), 9600, "\r\n", box.Fn());
    ASSERT_TRUE(r.IsOpen());
    peer.HangUp();
    for (int i = 0; i < 3; ++i) {
        const auto start = Clock::now();
        EXPECT_EQ(r.ReadChar(), 0);
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(Win8000::ByteTimeoutMs));
    }
    r.SetErrorBoxes(0);
    EXPECT_FALSE(r.SetFrequency(100000000));
    EXPECT_EQ(r.GetError(), ErrSend);
    EXPECT_EQ(r.GetLevel(), -1);
    EXPECT_FALSE(r.IsBusy());
}

// A device that hangs up is seen as gone and closed at once; Reconnect opens the same port
// name again, which now leads to the device that came back. The link goes while the device is
// away, as udev removes it on unplug: the freed terminal number may at once belong to another
// test's terminal, so the old target proves nothing.
TEST(Win8000, AHungUpDeviceIsLostAndReconnectFindsItBack) {
    PtyPeer first(Answer);
    char dir[] = "/tmp/win8000-link-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string link = std::string(dir) + "/ar8000";
    ASSERT_EQ(symlink(first.DevicePath().c_str(), link.c_str()), 0);
    BoxRecord box;
    Win8000 r(link.c_str(), 9600, "\r\n", box.Fn());
    ASSERT_TRUE(r.IsOpen());
    EXPECT_FALSE(r.IsLinkLost());
    first.HangUp();
    r.SetErrorBoxes(0);
    EXPECT_FALSE(r.Refresh());
    EXPECT_TRUE(r.IsLinkLost());
    EXPECT_FALSE(r.IsOpen()); // closed at once, so the device can come back
    ASSERT_EQ(unlink(link.c_str()), 0);
    EXPECT_FALSE(r.Reconnect()); // still gone
    PtyPeer second(Answer);
    ASSERT_EQ(symlink(second.DevicePath().c_str(), link.c_str()), 0);
    EXPECT_TRUE(r.Reconnect());
    EXPECT_FALSE(r.IsLinkLost());
    EXPECT_TRUE(r.Refresh());
    EXPECT_EQ(r.LinkName(), link);
    unlink(link.c_str());
    rmdir(dir);
}

// A pseudo-terminal named by its own device is not opened again once it has hung up: its
// number goes to the next terminal opened, another program's (here, the second peer's).
TEST(Win8000, AHungUpPseudoTerminalIsNotReopenedByItsNumber) {
    auto first = std::make_unique<PtyPeer>(Answer);
    const std::string path = first->DevicePath();
    BoxRecord box;
    Win8000 r(path.c_str(), 9600, "\r\n", box.Fn());
    ASSERT_TRUE(r.IsOpen());
    first->HangUp();
    r.SetErrorBoxes(0);
    EXPECT_FALSE(r.Refresh());
    EXPECT_TRUE(r.IsLinkLost());
    first.reset();
    // Terminals until one gets the freed number (the kernel hands out the lowest free one).
    std::vector<std::unique_ptr<PtyPeer>> others;
    while (others.size() < 64 && (others.empty() || others.back()->DevicePath() != path))
        others.push_back(std::make_unique<PtyPeer>(Answer));
    EXPECT_FALSE(r.Reconnect());
    EXPECT_TRUE(r.IsLinkLost());
    for (const auto& other : others)
        EXPECT_TRUE(other->Commands().empty()) << other->DevicePath() << " was spoken to";
}

} // namespace
