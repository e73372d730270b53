// The engine on the in-process simulator, stepping only when the test says, with the
// simulator's command log.
#pragma once

#include "ReceiverEngine.h"
#include "SimLink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The simulator reporting its failures to the engine, as the serial receiver does.
class ReportingSim : public SimAR8000 {
public:
    explicit ReportingSim(ErrorBoxFn report) : SimAR8000("\r\n"), Report(std::move(report)) {}
    void ShowError(int, const char* text) override { Report(text); }

private:
    ErrorBoxFn Report;
};

// A command log the engine thread writes and the test reads once the engine is idle.
struct Logged {
    std::vector<std::string> Commands;
    int Refused = 0; // commands answered "?"
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Engine.Open([this](ErrorBoxFn report) -> std::unique_ptr<AR8000> {
            std::unique_ptr<ReportingSim> sim = MakeSim(std::move(report));
            sim->Model().Stations().clear();
            sim->Model().SetObserver([this](std::string_view command, const auto& answer) {
                Log.Commands.emplace_back(command);
                if (answer.size() == 1 && answer[0] == "?") ++Log.Refused;
            });
            Sim = sim.get();
            return sim;
        }));
        Engine.SetManualSteps(true);
        Settle();
        Log.Commands.clear();
    }
    // The receiver the engine opens; a test may give it another kind.
    virtual std::unique_ptr<ReportingSim> MakeSim(ErrorBoxFn report) {
        return std::make_unique<ReportingSim>(std::move(report));
    }
    void Settle() {
        ASSERT_TRUE(Engine.WaitIdle());
        Engine.Deliver();
    }
    // The commands logged since the last call, without the read-backs that follow each one.
    std::vector<std::string> Sent() {
        std::vector<std::string> out;
        for (const std::string& c : Log.Commands)
            if (c != "RX" && c != "LM" && c.rfind("MC", 0) != 0) out.push_back(c);
        Log.Commands.clear();
        return out;
    }
    void Tune(int32_t hz) {
        Engine.Post(Origin::Tune, [hz](AR8000& r) { r.SetFrequency(hz); });
    }

    ReceiverEngine Engine;
    SimAR8000* Sim = nullptr; // touched only while the engine is idle
    Logged Log;
};
