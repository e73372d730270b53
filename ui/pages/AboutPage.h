// The About page: title, build date, the communication settings and the general settings.
#pragma once

#include "Settings.h"

#include <QWidget>

#include <cstdint>
#include <string>

class IniFile;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QSpinBox;

// The port box's entry for a radio through rigctld on this machine.
inline constexpr const char* LocalRigctldName = "rigctld at 127.0.0.1:4532";
inline constexpr const char* LocalRigctld = "rigctl://127.0.0.1:4532";

class AboutPage : public QWidget {
    Q_OBJECT
public:
    explicit AboutPage(QWidget* parent);

    // What Connect opens: the port as the settings keep it, its speed and line end.
    struct ConnectRequest {
        std::string Port;
        int Baud = 0;
        bool LineFeed = true;
    };
    ConnectRequest Request() const;
    // The rigctld-compatible server as the controls set it.
    struct ServerSettings {
        bool On = false;
        int32_t Port = 0;
        std::string Address;
        bool operator==(const ServerSettings&) const = default;
    };
    ServerSettings Server() const { return RigctlShown(); }
    int ScansPerSecond() const;
    int SettleMs() const;
    bool HintsShown() const;

    // Start-up: the title, the comms settings in force, the general settings.
    void Start(const QString& title, const std::string& port, int32_t speed, bool lineFeed,
               const IniFile& ini);
    void WriteSettings(IniFile& ini) const;
    // The command line's port: the server on it for this run; the settings keep their own
    // unless the user changes the server's controls.
    void OverrideRigctlPort(int port);
    void ShowRigctl(const QString& text, bool problem);
    // How long a network client may stay silent, from the settings file only (0: for ever).
    int32_t RigctlIdleTimeoutS() const { return RigctlIdleS; }
    // Where the files are, and a problem with their folders (red) if there is one.
    void ShowFolders(const QString& text, const QString& problem);
    // The receiver answered on port; or problem says why not.
    void ShowConnection(const std::string& port, const std::string& problem);
    // A connection is being made (the button waits) or has been made or closed.
    void ShowConnecting(const std::string& port);
    void SetConnected(bool connected);
    // The port as the settings keep it: the path of a listed port, else the text typed.
    std::string PortValue() const;
    // The box lists the serial ports there are now, keeping what it shows.
    void ListPorts();

signals:
    // Steps per second of the sweep and the scan; Limit::FastestScans: back to back.
    void SpeedChanged(int stepsPerSecond);
    // The wait between a retune and the level reading.
    void SettleChanged(int ms);
    // Connect (or, while connected, Disconnect) was pressed.
    void ConnectClicked();
    // The user turned the server on or off, or changed its port or address.
    void RigctlChanged();

private:
    void BuildNetworkPanel();
    void RigctlEdited();
    void ShowRigctlWarning();
    void CheckHintsClick();
    void ScanSearchSpeedChange();
    // Selects the item of box equal to text, adding the text as an item when none is.
    static void SelectOrAdd(QComboBox* box, const QString& text);

    // The controls; each has an accessible name (its caption), which tests find it by.
    QLabel* TitleLabel = nullptr;
    QLabel* CompiledOn = nullptr;
    QLabel* FilesLabel = nullptr; // where the settings and the lists are kept
    QGroupBox* Panel8 = nullptr;  // "Comms"
    QLabel* Label7 = nullptr;
    QComboBox* PortSelect = nullptr;
    QComboBox* SpeedSelect = nullptr;
    QCheckBox* CheckCRLF = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* ConnectionState = nullptr; // connected where, or why not and what to do
    QPushButton* ConnectButton = nullptr;
    QGroupBox* Panel15 = nullptr; // "General"
    QLabel* Label12 = nullptr;
    QLabel* ScanSearchSpeedDisplay = nullptr;
    QScrollBar* ScanSearchSpeed = nullptr;
    QCheckBox* CheckHints = nullptr;
    QLabel* SettleLabel = nullptr;
    QSpinBox* SettleTime = nullptr;
    QGroupBox* NetworkPanel = nullptr; // the rigctld-compatible server
    QCheckBox* CheckRigctl = nullptr;
    QSpinBox* RigctlPort = nullptr;
    QLineEdit* RigctlAddress = nullptr;
    QLabel* RigctlWarning = nullptr; // shown while it listens beyond this computer
    QLabel* RigctlState = nullptr;   // where it listens, or why it cannot
    ServerSettings RigctlShown() const;
    ServerSettings RigctlRead;    // as the settings file had them
    ServerSettings RigctlApplied; // what the server was last told
    bool RigctlTouched = false;   // the user changed them here
    int32_t RigctlIdleS = Default::RigctlIdleTimeoutS;
};
