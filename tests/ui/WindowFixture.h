// A main window on the in-process simulated receiver, in a temporary current folder. The
// receiver runs on the engine's thread: a test acts, then Settle()s (the engine idle, what it
// sent back delivered) before it looks at the window or the simulator.
#pragma once

#include "Controls.h"
#include "MainWindow.h"
#include "SimLink.h"
#include "TunePage.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// The simulator reporting its failures through the window's box function, with the mask
// of codes that show a box, as the serial receiver does.
class BoxedSim : public SimAR8000 {
public:
    BoxedSim(const char* lineEnd, ErrorBoxFn box) : SimAR8000(lineEnd), Box(std::move(box)) {}
    void ShowError(int, const char* text) override {
        if (Box && text) Box(text);
    }

private:
    ErrorBoxFn Box;
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        Home = std::filesystem::current_path();
        char pattern[] = "/tmp/tunerix-ui-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        Dir = pattern;
        std::filesystem::current_path(Dir);
        // The window keeps its files in the test's folder (a Tunerix.ini there says so), and
        // a test that removes it still never reaches the user's own folders.
        std::ofstream(Dir / "Tunerix.ini");
        setenv("XDG_CONFIG_HOME", (Dir / "xdg-config").c_str(), 1);
        setenv("XDG_DATA_HOME", (Dir / "xdg-data").c_str(), 1);
        // The ports a first start finds are the test's own, never the machine's: one USB
        // adapter, whose stable name the window proposes when the settings name no port.
        const std::filesystem::path dev = Dir / "dev";
        std::filesystem::create_directories(dev / "serial/by-id");
        std::ofstream(dev / "ttyUSB0");
        PlantedPort = (dev / "serial/by-id" / "usb-AOR_AR8000_Sim-if00-port0").string();
        std::filesystem::create_symlink(dev / "ttyUSB0", PlantedPort);
        setenv("TUNERIX_DEV_DIR", dev.c_str(), 1);
    }
    void TearDown() override {
        Window.reset();
        std::filesystem::current_path(Home);
        std::filesystem::remove_all(Dir);
    }

    void WriteFile(const char* name, const std::string& text) {
        std::ofstream(Dir / name, std::ios::binary) << text;
    }
    std::string ReadFile(const char* name) const {
        std::ifstream in(Dir / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Builds and shows the window; silent: the receiver takes commands and never answers.
    MainWindow& Open(bool silent = false) {
        auto factory = [this, silent](const char* port, int baud, const char* lineEnd,
                                      ErrorBoxFn box) -> std::unique_ptr<AR8000> {
            Port = port;
            Baud = baud;
            LineEnd = lineEnd;
            std::unique_ptr<BoxedSim> sim =
                MakeSim ? MakeSim(lineEnd, std::move(box))
                        : std::make_unique<BoxedSim>(lineEnd, std::move(box));
            sim->Model().SetSilent(silent);
            if (Prepare) Prepare(sim->Model());
            sim->Model().SetObserver(
                [this](std::string_view command, const auto&) { Log.emplace_back(command); });
            Sim = sim.get();
            return sim;
        };
        Window = std::make_unique<MainWindow>(factory, [this](const char* text) { OnBox(text); });
        Window->TellBeforeClosing = [this](const QString& text) {
            ToldAtClose.push_back(text.toStdString());
        };
        Window->show();
        Settle();
        return *Window;
    }
    // Waits for the engine to finish what was asked and delivers what it sent back.
    void Settle() { Window->Settle(); }
    void Close() { Window.reset(); }

    virtual void OnBox(const char* text) { Boxes.emplace_back(text); }

    // What the user does with the tab bar.
    void ClickTab(QWidget* sheet) {
        QTabBar* bar = Window->PageControl->findChild<QTabBar*>();
        int index = Window->PageControl->indexOf(sheet);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        Settle();
    }
    // A page's button, by its accessible name, pressed and settled: what starts something on a
    // page ("Start/Stop" on the Search page, "Scan/Stop" on the Scan page), where showing the
    // page does not.
    void Press(QWidget* page, const char* button) {
        QPushButton* b = Control<QPushButton>(page, button);
        ASSERT_NE(b, nullptr) << button;
        b->click();
        Settle();
    }
    // What a combo box's list does when the user picks an item.
    static void PickItem(QComboBox* box, const char* text) {
        int index = box->findText(QString::fromLatin1(text));
        ASSERT_GE(index, 0) << text;
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    static void TypeInto(QComboBox* box, const char* text) {
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), QString::fromLatin1(text));
    }
    // Puts the simulated receiver on a frequency and step, and has the window read it back.
    void Tune(int freqHz, int stepHz, int modulation = 1) {
        Settle();
        Sim->Model().State().Tuning.FreqHz = freqHz;
        Sim->Model().State().Tuning.StepHz = stepHz;
        Sim->Model().State().Tuning.Modulation = modulation;
        Window->Engine().Post(Window->CurrentOrigin(), [](AR8000& r) { r.Refresh(); });
        Settle();
    }
    std::string Display() const { return Window->FreqDisplay->text().toStdString(); }

    std::filesystem::path Home, Dir;
    std::string PlantedPort; // the by-id port of the test's device folder
    std::unique_ptr<MainWindow> Window;
    BoxedSim* Sim = nullptr; // the receiver; look at it only once Settle() has returned
    std::string Port, LineEnd;
    int Baud = 0;
    std::vector<std::string> Log;              // every command the receiver received, in order
    std::vector<std::string> Boxes;            // every error box shown
    std::vector<std::string> ToldAtClose;      // what the window said before it closed
    std::function<void(SimReceiver&)> Prepare; // sets the receiver up before start-up
    // Makes the receiver, where a test needs one of another class.
    std::function<std::unique_ptr<BoxedSim>(const char* lineEnd, ErrorBoxFn box)> MakeSim;
};
