// Disconnect and closing in the middle of Download All Banks, against ar8000-sim on a
// pseudo-terminal: the window returns at once and the old engine ends on its own. Shown by
// order, not by a clock: an event posted before them is handled while the old engine still
// ends.
#include "ChildProcess.h"
#include "WindowFixture.h"

#include "AboutPage.h"
#include "MemoryPage.h"

#include <QTimer>

#include <string>

namespace {

// Disconnect and close in the middle of Download All Banks, on a line at 1200 baud and on one
// gone dead (the simulator stopped): each returns at once and the old engine ends within the
// line's time-outs.
TEST_F(WindowTest, DisconnectAndCloseDuringABankDownloadReturnAtOnce) {
    const struct {
        const char* What;
        bool DeadLine;
        bool Closing; // else Disconnect
    } cases[] = {{"disconnect, paced line", false, false},
                 {"disconnect, dead line", true, false},
                 {"close, paced line", false, true},
                 {"close, dead line", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        SimProcess sim({"--baud", "1200"});
        ASSERT_FALSE(sim.DevicePath().empty()) << "ar8000-sim did not start";
        WriteFile("Tunerix.ini", "[General]\nPort=" + sim.DevicePath() + "\nSpeed=1200\n");
        Window = std::make_unique<MainWindow>(MakeSerialReceiver, [](const char*) {});
        MainWindow& w = *Window;
        w.TickByHand();
        w.show();
        Settle();
        ASSERT_TRUE(w.IsConnected());
        ClickTab(w.ScannerSheet);
        if (c.DeadLine) {
            ASSERT_TRUE(sim.Freeze());
        }
        if (!c.Closing) ClickTab(w.AboutSheet); // the page with the button, the download going on
        Control<QPushButton>(w.ScannerSheet, "Download All Banks")->click();
        ASSERT_TRUE(w.Engine().Busy());
        int endingWhenHandled = -1;
        QTimer::singleShot(0, &w, [&] { endingWhenHandled = w.Link.Ending(); });

        if (c.Closing) {
            w.close();
            EXPECT_FALSE(w.isVisible());
        } else {
            Control<QPushButton>(w.AboutSheet, "Connect")->click();
            EXPECT_FALSE(w.IsConnected());
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(endingWhenHandled, 1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.Link.Ending() == 0; }, 30000));
        Close();
    }
}

} // namespace
