// The AR8000 on a serial port (POSIX termios), reporting failures through a message box.
#pragma once

#include "AR8000.h"
#include "LinkProblem.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include <sys/types.h>

// Shows one error message and returns when the user has seen it.
using ErrorBoxFn = std::function<void(const char* text)>;

class Win8000 : public AR8000 {
public:
    // Every byte read or written waits at most this long.
    static constexpr int ByteTimeoutMs = 10;
    // ErrorBoxes during start-up: every code is shown.
    static constexpr int32_t AllErrorBoxes = -1;
    // Where the kernel puts pseudo-terminals' devices, numbered in the order they are opened.
    static constexpr const char* PseudoTerminalFolder = "/dev/pts/";

    // portName: "COMn" is /dev/ttyS(n-1); a name starting with "/" is a device path; any
    // other bare name (such as "ttyUSB0") is a device in /dev.
    // An empty box function writes "AR8000 Error: <message>" to standard error.
    Win8000(const char* portName, int baudRate, const char* lineEnd, ErrorBoxFn box = {});
    ~Win8000() override;
    Win8000(const Win8000&) = delete;
    Win8000& operator=(const Win8000&) = delete;

    void ShowError(int code, const char* text) override;
    char ReadChar() override;
    bool WriteChar(char c) override;
    char ReadPendingChar() override;

    bool IsOpen() const { return Port >= 0; }
    // The device, the cause and what to do, when opening or the first reading failed.
    std::string ConnectProblem() const override;
    bool IsLinkLost() const override { return Lost; }
    // Opens the port again, by its /dev/serial/by-id path where it had one: an adapter that
    // comes back under another ttyUSB number is found there.
    bool Reconnect() override;
    std::string LinkName() const override { return Failure.Device; }
    void SetErrorBoxes(int mask) override { ErrorBoxes = mask; }

    // The device a port name stands for; empty when the name means none.
    static std::string DevicePath(const char* portName);

protected:
    int Port = -1; // file descriptor of the open port; -1 when none is open
    int32_t ErrorBoxes = AllErrorBoxes;

private:
    bool OpenPort(const char* portName, int baudRate);
    void ClosePort();
    // The device went away: it is closed at once, so that it can come back.
    void LoseLink();

    ErrorBoxFn Box;
    LinkFailure Failure;                   // how opening went
    std::string StablePath;                // the by-id path of the device, if any
    bool Lost = false;                     // the device went away and was closed
    bool Owner = false;                    // this object holds the port's lock
    dev_t Held = 0;                        // the device number of that port, when known
    std::chrono::microseconds ByteTime{0}; // one byte's time on the line
};
