// What to tell a user whose receiver did not connect: the device, the cause, and what to do.
#pragma once

#include <string>

// Where opening the port stopped.
enum class OpenStage {
    Opened,     // nothing went wrong
    NoPort,     // the port name means no device
    Open,       // open() failed (errno tells why)
    Lock,       // another program holds the port's lock
    Exclusive,  // another program holds the port exclusively
    HeldHere,   // a connection of this program still holds the port (one closing)
    NotSerial,  // the device is not a terminal
    Speed,      // the line cannot take the speed
    Attributes, // the line's settings were refused
};

struct LinkFailure {
    std::string Port;   // as the user gave it
    std::string Device; // the path it stands for (empty for none)
    int BaudRate = 0;
    bool CrOnly = false;
    OpenStage Stage = OpenStage::Opened;
    int Errno = 0;        // with Stage Open: the system's reason
    bool Heard = false;   // some bytes came back, none an answer: garbage
    bool Damaged = false; // some answers were an AR8000's, cut or damaged on the way
};

// The message for a port that did not open, or (Stage Opened) for one that opened but did not
// answer as an AR8000 does.
std::string LinkProblemText(const LinkFailure& failure);
// The group that owns a device (usually "dialout"), or "" when it cannot be told.
std::string DeviceGroup(const std::string& device);
