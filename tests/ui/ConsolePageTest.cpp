// The Console page, acted on through the widgets.
#include "WindowFixture.h"

#include "ConsolePage.h"

#include <QPlainTextEdit>
#include <QStatusBar>

#include <filesystem>
#include <sstream>

namespace {

class ConsoleTest : public WindowTest {
protected:
    // Types a line into the console, presses Enter and lets the answer come back.
    void Send(const char* text) {
        Control<QLineEdit>(Window->TermSheet, "Command")->setText(QString::fromLatin1(text));
        QTest::keyClick(Control<QLineEdit>(Window->TermSheet, "Command"), Qt::Key_Return);
        Settle();
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (const QString& l : Control<QPlainTextEdit>(Window->TermSheet, "Output")
                                    ->toPlainText()
                                    .split(QLatin1Char('\n')))
            lines.push_back(l.toStdString());
        return lines;
    }
    // The last n lines of the log.
    std::vector<std::string> Last(size_t n) const {
        std::vector<std::string> all = Lines();
        return std::vector<std::string>(all.end() - static_cast<long>(std::min(n, all.size())),
                                        all.end());
    }
};

TEST_F(ConsoleTest, GreetsAndIsReadOnly) {
    MainWindow& w = Open();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Direct console to the scanner.",
                                                 "Proceed at your own risk!"}));
    EXPECT_TRUE(Control<QPlainTextEdit>(w.TermSheet, "Output")->isReadOnly());
}

TEST_F(ConsoleTest, SendsTheLineAsTypedAndLogsTheAnswer) {
    const struct {
        const char* Typed;
        const char* Sent; // what the receiver took, or nothing
        bool Answered;
    } cases[] = {
        {"RX", "RX", true},
        {"rx", "rx", true}, // lower case is kept
        {"", nullptr, false},
        {"EX", "EX", false}, // no answer is read after it
    };
    MainWindow& w = Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        Log.clear();
        Send(c.Typed);
        std::vector<std::string> last = Last(2);
        ASSERT_EQ(last.size(), 2u);
        EXPECT_EQ(last[0], std::string("> ") + c.Typed);
        EXPECT_EQ(!last[1].empty(), c.Answered) << last[1];
        if (c.Sent) {
            ASSERT_FALSE(Log.empty());
            EXPECT_EQ(Log.front(), c.Sent);
        }
        EXPECT_TRUE(Control<QLineEdit>(w.TermSheet, "Command")->text().isEmpty());
    }
}

TEST_F(ConsoleTest, LongAnswerIsCutAndItsRestDropped) {
    Open();
    const std::string status = Sim->Model().StatusLine();
    Sim->Model().Faults().OverlongRate = 1; // every answer line padded to 300 characters
    Send("RX");
    std::string padded = status + ' ';
    padded.append(OverlongLineLength - padded.size(), 'X');
    EXPECT_EQ(Last(1)[0], padded.substr(0, 249));
    Sim->Model().Faults().OverlongRate = 0;
    Send("RX");
    EXPECT_EQ(Last(1)[0], status);
}

TEST_F(ConsoleTest, DisplayFollowsACommandThatRetunes) {
    MainWindow& w = Open();
    Send("RF0120500000");
    EXPECT_EQ(Display(), "120.50000MHz   [NFM]");
    EXPECT_EQ(Sim->GetFrequency(), 120500000);
    EXPECT_EQ(w.TuneSheet->Settings().FreqHz, 120500000); // the Tune page owns the receiver
}

// Up and Down walk the commands sent, in this run and the last; the line being typed waits
// past the newest. The file keeps the newest 100, one a line.
TEST_F(ConsoleTest, HistoryWalksWithUpAndDownAndIsKeptAcrossARestart) {
    Open();
    Send("RX");
    Send("RF0120500000");
    Send("RF0120500000"); // a repeat is kept once
    Send("");             // and an empty line not at all
    Close();

    Open();
    QLineEdit* input = Control<QLineEdit>(Window->TermSheet, "Command");
    input->setText(QStringLiteral("LM"));
    const struct {
        Qt::Key Key;
        const char* Shown;
    } walk[] = {
        {Qt::Key_Up, "RF0120500000"},   {Qt::Key_Up, "RX"},   {Qt::Key_Up, "RX"}, // the oldest
        {Qt::Key_Down, "RF0120500000"}, {Qt::Key_Down, "LM"}, {Qt::Key_Down, "LM"},
    };
    for (const auto& w : walk) {
        QTest::keyClick(input, w.Key);
        EXPECT_EQ(input->text().toStdString(), w.Shown);
    }
    // A command recalled and sent is the newest.
    QTest::keyClick(input, Qt::Key_Up);
    QTest::keyClick(input, Qt::Key_Up);
    QTest::keyClick(input, Qt::Key_Return);
    Settle();
    EXPECT_EQ(Last(2)[0], "> RX");
    EXPECT_TRUE(input->text().isEmpty());
    QTest::keyClick(input, Qt::Key_Up);
    EXPECT_EQ(input->text().toStdString(), "RX");

    // RX, RF0120500000, RX are kept: 97 more make 100, and the 101st pushes out the first.
    auto saved = [this] {
        std::vector<std::string> lines;
        std::istringstream file(ReadFile(ConsoleHistoryFileName));
        for (std::string line; std::getline(file, line);)
            lines.push_back(line);
        return lines;
    };
    auto rf = [](int i) {
        return QString::asprintf("RF%010d", 100000000 + 12500 * i).toStdString();
    };
    for (int i = 0; i < 97; ++i)
        Send(rf(i).c_str());
    ASSERT_EQ(saved().size(), MaxConsoleHistory);
    EXPECT_EQ(saved().front(), "RX");
    Send(rf(97).c_str());
    ASSERT_EQ(saved().size(), MaxConsoleHistory);
    EXPECT_EQ(saved().front(), "RF0120500000");
    EXPECT_EQ(saved().back(), rf(97));
    Close();
    Open();
    input = Control<QLineEdit>(Window->TermSheet, "Command");
    for (size_t i = 0; i < MaxConsoleHistory + 1; ++i)
        QTest::keyClick(input, Qt::Key_Up);
    EXPECT_EQ(input->text().toStdString(), "RF0120500000");
    EXPECT_TRUE(std::filesystem::is_regular_file(Dir / ConsoleHistoryFileName));
}

// A history that cannot be read is said at start-up and the console works without it; one
// that cannot be saved is said once.
TEST_F(ConsoleTest, AHistoryThatCannotBeReadOrSavedIsSaid) {
    std::filesystem::create_directory(Dir / ConsoleHistoryFileName);
    MainWindow& w = Open();
    const std::string status = w.StatusBar->currentMessage().toStdString();
    EXPECT_NE(status.find("The console's history could not be read from"), std::string::npos)
        << status;
    Send("RX");
    EXPECT_EQ(Last(2)[0], "> RX");
    const std::string said = w.StatusBar->currentMessage().toStdString();
    EXPECT_NE(said.find("The console's history was not saved"), std::string::npos) << said;
    w.StatusBar->clearMessage();
    Send("RF0120500000");
    EXPECT_TRUE(w.StatusBar->currentMessage().isEmpty()); // once, not with every command
}

TEST_F(ConsoleTest, EnteringThePageFocusesTheInput) {
    MainWindow& w = Open();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    ClickTab(w.TermSheet);
    EXPECT_TRUE(Control<QLineEdit>(w.TermSheet, "Command")->hasFocus());
    EXPECT_EQ(w.Current, w.TuneSheet);
}

} // namespace
