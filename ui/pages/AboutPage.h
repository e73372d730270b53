// The About page: title, build date, the communication settings and the general settings.
#pragma once

#include <QWidget>

#include <cstdint>
#include <string>

class IniFile;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollBar;
class QSpinBox;

class AboutPage : public QWidget {
    Q_OBJECT
public:
    explicit AboutPage(QWidget* parent);

    QLabel* TitleLabel = nullptr;
    QLabel* CompiledOn = nullptr;
    QGroupBox* Panel8 = nullptr; // "Comms"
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

    // Start-up: the title, the comms settings in force, the general settings.
    void Start(const QString& title, const std::string& port, int32_t speed, bool lineFeed,
               const IniFile& ini);
    void WriteSettings(IniFile& ini) const;
    // The receiver answered on port; or problem says why not.
    void ShowConnection(const std::string& port, const std::string& problem);
    // A connection is being made (the button waits) or has been made or closed.
    void ShowConnecting(const std::string& port);
    void SetConnected(bool connected);
    // The port as the settings keep it: the path of a listed port, else the text typed.
    std::string PortValue() const;
    // The box lists the serial ports there are now, keeping what it shows.
    void ListPorts();
    void CheckHintsClick();
    void ScanSearchSpeedChange();
    // Selects the item of box equal to text, adding the text as an item when none is.
    static void SelectOrAdd(QComboBox* box, const QString& text);

signals:
    // Steps per second of the sweep and the scan; Limit::FastestScans: back to back.
    void SpeedChanged(int stepsPerSecond);
    // The wait between a retune and the level reading.
    void SettleChanged(int ms);
    // Connect (or, while connected, Disconnect) was pressed.
    void ConnectClicked();
};
