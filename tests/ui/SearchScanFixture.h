// A main window on the in-process simulated receiver for the Search and Scan pages: the
// display timer stopped and the engine stepping only when asked (the tests run the steps), a
// band of fixed stations, a receiver that can be told to reject frequencies, and a message
// box that can act while it is "open".
#pragma once

#include "WindowFixture.h"

#include "SearchPageProbe.h"

#include "FreqEntry.h"
#include "ScanPage.h"
#include "SearchPage.h"

#include <QTimer>

// The simulator, rejecting every frequency while Reject is set (a receiver with a gap).
class RejectingSim : public BoxedSim {
public:
    using BoxedSim::BoxedSim;
    bool SetFrequency(int hz) override {
        if (Reject) {
            Fail(ErrFrequency);
            return false;
        }
        return BoxedSim::SetFrequency(hz);
    }
    bool SetExactFrequency(int hz) override {
        if (Reject) {
            Fail(ErrFrequency);
            return false;
        }
        return BoxedSim::SetExactFrequency(hz);
    }
    bool Reject = false;
};

class SearchScanTest : public WindowTest {
protected:
    MainWindow& OpenStill() {
        auto factory = [this](const char*, int, const char* lineEnd,
                              ErrorBoxFn box) -> std::unique_ptr<AR8000> {
            auto sim = std::make_unique<RejectingSim>(lineEnd, std::move(box));
            sim->Model().Stations().clear(); // only what the test puts on the air, over noise
            Rejecting = sim.get();
            Sim = sim.get();
            return sim;
        };
        Window = std::make_unique<MainWindow>(factory, [this](const char* text) { OnBox(text); });
        Window->TickByHand();
        Window->StepByHand();
        Window->show();
        Settle();
        return *Window;
    }
    // One turn of the sweep or scan that runs, delivered.
    void Step(int turns = 1) {
        for (int i = 0; i < turns; ++i) {
            Window->Engine().StepNow();
            Settle();
        }
    }
    // Turns of the sweep until the search has passed its top edge.
    void StepPastTop() {
        for (int i = 0; i < 100000 && Probe(Window->SearchSheet).SearchFreq <=
                                          Probe(Window->SearchSheet).SearchMax;
             ++i)
            Step();
    }

    // A station on the air all the time.
    void AddStation(int freqHz, int level, int widthHz = NfmWidthHz) {
        SimStation s;
        s.FreqHz = freqHz;
        s.Modulation = 1;
        s.PeakLevel = level;
        s.WidthHz = widthHz;
        Sim->Model().Stations().push_back(s);
    }

    // A single frequency as the tree holds it.
    static std::unique_ptr<FreqEntry> Channel(const char* name, int32_t freqHz, int32_t stepHz,
                                              int32_t flags = 1) {
        auto e = std::make_unique<FreqEntry>();
        e->Store(name, freqHz, freqHz, stepHz, flags);
        return e;
    }
    // A range holding the given channels, for AddToScanList.
    static std::unique_ptr<FreqEntry> Group(std::initializer_list<int32_t> freqsHz) {
        auto g = std::make_unique<FreqEntry>();
        int n = 0;
        for (int32_t f : freqsHz) {
            std::string name = "Ch" + std::to_string(n++);
            g->Adopt(Channel(name.c_str(), f, 12500));
        }
        return g;
    }

    std::vector<std::string> Commands(const char* prefix) const {
        std::vector<std::string> out;
        for (const std::string& c : Sim->Model().Commands())
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        return out;
    }

    void OnBox(const char* text) override {
        WindowTest::OnBox(text);
        if (WhileBoxOpen) {
            auto act = std::move(WhileBoxOpen); // once: acting may open further boxes
            act();
        }
    }

    RejectingSim* Rejecting = nullptr;
    std::function<void()> WhileBoxOpen; // what happens while the next box is open
};
