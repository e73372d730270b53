// Every page of the main window against the in-process simulated receiver with heavy line
// faults, for many sweep and scan turns and display periods: the window survives (the
// sanitizers watch), tuning works once the faults stop, and the frequency tree keeps what it
// loaded.
#include "CaseName.h"
#include "WindowFixture.h"

#include "SearchPageProbe.h"

#include "ConsolePage.h"
#include "FreqFile.h"
#include "FreqText.h"
#include "LinesKept.h"
#include "MemoryPage.h"
#include "ScanPage.h"
#include "SearchPage.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <sstream>

namespace {

constexpr int TicksPerPage = 300;
// A bank listing cut off by a fault leaves its rest on the line, and each later command
// drains at most AR8000::MaxDrainBytes of it: after a storm, the first tunes can fail.
constexpr int TuneAttempts = 100;
// Frequencies tuned afterwards, away from all the storm tuned.
constexpr int32_t RecoveryHz = 433100000;
constexpr int32_t RecoveryStepHz = 25000;
const std::string FrequencyFile = "Airband\t\t\t\t\t118MHz-137MHz\t\tAM\t.\t25kHz\n"
                                  "\tTower\t\t\t\t118.1MHz\t\tAM\t.\t25kHz\n"
                                  "\tApproach\t\t\t119.45MHz\t\tAM\tT\t25kHz\n"
                                  "2m\t\t\t\t\t144MHz-146MHz\t\tNFM\t.\t12.5kHz\n"
                                  "\tR0\t\t\t\t145.6MHz\t\tNFM\tS\t12.5kHz\n"
                                  "\tR1\t\t\t\t145.6125MHz\t\tNFM\tM\t12.5kHz\n";

struct Storm {
    const char* Name;
    SimFaults Faults;
    bool Silent;
};

SimFaults With(double SimFaults::*rate, double value) {
    SimFaults f;
    f.*rate = value;
    return f;
}

SimFaults AllAtOnce() {
    SimFaults f;
    f.DropRate = f.GarbageRate = f.NulRate = 0.05;
    f.CutRate = f.OverlongRate = 0.1;
    return f;
}

void PrintTo(const Storm& storm, std::ostream* out) {
    *out << storm.Name;
}

const Storm Storms[] = {
    {"garbage", With(&SimFaults::GarbageRate, 0.3), false},
    {"nul_bytes", With(&SimFaults::NulRate, 0.3), false},
    {"dropped_bytes", With(&SimFaults::DropRate, 0.3), false},
    {"cut_answers", With(&SimFaults::CutRate, 0.5), false},
    {"overlong_lines", With(&SimFaults::OverlongRate, 0.5), false},
    {"all_at_once", AllAtOnce(), false},
    {"silence", SimFaults{}, true},
};

class FaultStorm : public WindowTest, public ::testing::WithParamInterface<Storm> {
protected:
    // The window with its display timer and the engine's pacing left to the test, so that
    // every run takes the same turns whatever the build's speed.
    MainWindow& OpenByHand() {
        MainWindow& w = Open();
        w.TickByHand();
        w.StepByHand();
        Settle();
        return w;
    }
    // What the timer's ticks used to do: the display period's share (fading, repainting, the
    // gauge), then one turn of the sweep or scan that runs, delivered.
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) {
            Window->SearchTimerTimer();
            Window->Engine().StepNow();
            Settle();
        }
    }
};

TEST_P(FaultStorm, EveryPageSurvivesAndTuningComesBack) {
    WriteFile("Tunerix.frq", FrequencyFile);
    MainWindow& w = OpenByHand();
    ASSERT_TRUE(w.IsConnected());
    Sim->Model().Faults() = GetParam().Faults;
    Sim->Model().SetSilent(GetParam().Silent);

    ClickTab(w.SearchSheet);
    Probe(w.SearchSheet).SearchStart()->click();
    Ticks(TicksPerPage);
    w.ScanSheet->AddToScanList(&w.Db.Root());
    ClickTab(w.ScanSheet);
    Control<QPushButton>(w.ScanSheet, "Scan/Stop")->click();
    Ticks(TicksPerPage);
    for (QPushButton* b : {Control<QPushButton>(w.ScannerSheet, "Download All Ranges"),
                           Control<QPushButton>(w.ScannerSheet, "Download All Banks"),
                           Control<QPushButton>(w.ScannerSheet, "Download This Bank")}) {
        b->click();
        Settle();
    }
    Control<QLineEdit>(w.TermSheet, "Command")->setText("RX");
    QTest::keyClick(Control<QLineEdit>(w.TermSheet, "Command"), Qt::Key_Return);
    Settle();
    ClickTab(w.TuneSheet);
    Ticks(TicksPerPage);

    Sim->Model().Faults() = SimFaults{};
    Sim->Model().SetSilent(false);
    bool tuned = false;
    for (int i = 0; i < TuneAttempts && !tuned; ++i) {
        const int32_t hz = RecoveryHz + i * RecoveryStepHz;
        Control<QLineEdit>(w.TuneSheet, "Frequency")
            ->setText(QString::fromStdString(FreqToText(hz)));
        Control<QPushButton>(w.TuneSheet, "ENT")->click();
        Settle();
        // Read back from the receiver, and shown.
        tuned = Sim->GetFrequency() == hz && Display().rfind("433.", 0) == 0;
    }
    EXPECT_TRUE(tuned) << Display();
    ASSERT_EQ(WriteFreqFile(w.Db.Root(), Dir / "saved.frq"), 1);
    EXPECT_TRUE(LinesKeptInOrder(FrequencyFile, ReadFile("saved.frq")));
}

INSTANTIATE_TEST_SUITE_P(Storms, FaultStorm, ::testing::ValuesIn(Storms), NamedBy<&Storm::Name>{});

} // namespace
