// The line the simulator serves: a pseudo-terminal of its own, or an existing device.
#pragma once

#include <string>

class SimPort {
public:
    SimPort() = default;
    SimPort(const SimPort&) = delete;
    SimPort& operator=(const SimPort&) = delete;
    ~SimPort() { Close(); }

    // A new pseudo-terminal in raw mode; path is the device a client opens.
    bool OpenPty(std::string& path, std::string& error);
    // A client's TIOCEXCL outlives its close on a pseudo-terminal (unlike a real port, whose
    // state goes with the last close), and would refuse every later open by a normal user;
    // the simulator's own hold on the device lifts it.
    void LiftExclusive();
    // An existing device, raw, at the given rate (0 keeps the device's rate).
    bool OpenDevice(const std::string& path, int baud, std::string& error);
    // Bytes written that the client has not read yet (only known for our pseudo-terminal).
    int Unread() const;
    void Close();
    bool IsOpen() const { return Fd >= 0; }
    int Handle() const { return Fd; }

private:
    int Fd = -1;
    int Held = -1; // our own open of the pseudo-terminal's device
};

// Points link at target, replacing an older link in one step.
bool MakeLink(const std::string& link, const std::string& target, std::string& error);
// Removes link, but only when it still is a link to target.
void RemoveLink(const std::string& link, const std::string& target);
