// The window's files under trouble: something else than a file at their name, bytes that do
// not belong in them, another program writing them meanwhile, a second Tunerix on the same
// folder, a folder that takes no settings at the end, and what killed saves left behind.
#include "FreqsFixture.h"

#include "FreqsPageProbe.h"

#include "FreqFile.h"
#include "RegularFile.h"

#include <QLockFile>

#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::string_literals;

// A process id that no process has now: a child that has ended and been reaped.
pid_t GonePid() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

bool IsFifo(const std::filesystem::path& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// The question a second Tunerix asks, answered as the test says, for the life of this object.
class SecondInstanceAnswer {
public:
    explicit SecondInstanceAnswer(bool readOnly) : Saved(AskSecondInstance()) {
        AskSecondInstance() = [this, readOnly](const QString& text) {
            Asked.push_back(text.toStdString());
            return readOnly;
        };
    }
    ~SecondInstanceAnswer() { AskSecondInstance() = Saved; }
    std::vector<std::string> Asked;

private:
    SecondInstanceQuestion Saved;
};

std::unique_ptr<AR8000> NoReceiver(const char*, int, const char*, ErrorBoxFn) {
    return nullptr;
}

class FreqsFilesTest : public FreqsTest {};

// A FIFO made start-up wait for a writer for ever; a device was read without end and then
// replaced by the save.
TEST_F(FreqsFilesTest, AFifoInPlaceOfTheFilesNeitherHangsTheStartNorIsReplaced) {
    ASSERT_EQ(::mkfifo((Dir / "Tunerix.frq").c_str(), 0666), 0);
    ASSERT_EQ(::mkfifo((Dir / "Lockouts.frq").c_str(), 0666), 0);
    MainWindow& w = Open();
    TakeBoxes();
    EXPECT_EQ(Status(), "The lockouts could not be read from " + (Dir / "Lockouts.frq").string() +
                            ": Lockouts.frq is a FIFO, not a file. Could not read " +
                            (Dir / "Tunerix.frq").string() +
                            ": Tunerix.frq is a FIFO, not a file. The tree starts empty.");
    EXPECT_EQ(w.Db.Root().GetFirstChild(), nullptr);

    w.FreqSheet->FreqSaveMenuClick();
    EXPECT_EQ(Messages, std::vector<std::string>{"Could not save the frequency database to " +
                                                 (Dir / "Tunerix.frq").string() +
                                                 ": Tunerix.frq is a FIFO, not a file; nothing "
                                                 "was written."});
    EXPECT_TRUE(Questions.empty()) << "nothing to ask about what cannot be written anyway";
    EXPECT_TRUE(IsFifo(Dir / "Tunerix.frq"));
    EXPECT_TRUE(IsFifo(Dir / "Lockouts.frq"));
}

// NUL bytes dropped entries and made a station a folder, and Save then wrote the damage.
TEST_F(FreqsFilesTest, NulBytesChangeNoShapeAndTheTreeCountsAsChanged) {
    const std::string damaged = "Airband\t118MHz-137MHz\tAM\t.\t25kHz\n"
                                "\tTower\t118.1MHz\tAM\t.\t25kHz\n"
                                "\0\tGu\0ard\t121.5MHz\tAM\t.\t25kHz\n"
                                "\tGround\t121.9MHz\tAM\t.\t25kHz\n"
                                "Marine\t156MHz-162MHz\tNFM\t.\t25kHz\n"s;
    MainWindow& w = OpenFreqs(damaged);
    FreqsPageProbe f(*w.FreqSheet);
    FreqEntry* guard = Find("Gu\uFFFDard");
    ASSERT_NE(guard, nullptr);
    EXPECT_TRUE(guard->IsSingle());
    EXPECT_EQ(guard->GetParent(), Find("Airband"));
    EXPECT_NE(Find("Ground"), nullptr);
    EXPECT_NE(Find("Marine"), nullptr);
    EXPECT_EQ(w.Db.Root().CountBelow(), 5u);
    EXPECT_TRUE(f.FreqsChanged()) << "the user decides whether to save what was read";
    const std::string note = "line 3: 2 control bytes (code 0): 1 is shown as \uFFFD in the name, "
                             "1 is left out around it";
    EXPECT_EQ(Status(), "Tunerix.frq was read with changes (" + note +
                            "); the tree counts as changed. The file's name on the Freqs page "
                            "lists them.");
    EXPECT_NE(f.FreqFileName()->toolTip().toStdString().find(note), std::string::npos);

    // Loaded again, the notes show in the report box.
    Answer = QMessageBox::Discard;
    NextFile = (Dir / "Tunerix.frq").string();
    f.Page.FreqLoadMenuClick();
    EXPECT_EQ(Reports, std::vector<std::string>{"Tunerix.frq was read with changes; the tree "
                                                "counts as changed, so that you decide whether "
                                                "to save it.\n" +
                                                note});
    EXPECT_TRUE(f.FreqsChanged());
    EXPECT_EQ(w.Db.Root().CountBelow(), 5u);
}

// Another program (or another Tunerix) saved the file after this one read it.
TEST_F(FreqsFilesTest, SavesAskBeforeOverwritingAnotherProgramsChanges) {
    MainWindow& w = OpenFreqs();
    FreqsPageProbe f(*w.FreqSheet);
    Select("Calling");
    f.FreqMute()->click();
    const std::string theirs = "OnlyB\t150MHz\tNFM\t.\t12.5kHz\n";
    WriteFile("Tunerix.frq", theirs);

    Overwrite = false;
    f.Page.FreqSaveMenuClick();
    ASSERT_EQ(Questions.size(), 1u);
    EXPECT_EQ(Questions[0], (Dir / "Tunerix.frq").string() +
                                " was changed by another program since Tunerix read it. "
                                "Overwrite it with this tree, and lose those changes?");
    EXPECT_EQ(Messages,
              std::vector<std::string>{
                  "Did not save the frequency database to " + (Dir / "Tunerix.frq").string() +
                  ": it was changed by another program and is kept as that program "
                  "left it. Load it, or Save As another file"});
    EXPECT_EQ(ReadFile("Tunerix.frq"), theirs);
    EXPECT_TRUE(f.FreqsChanged());

    Overwrite = true;
    f.Page.FreqSaveMenuClick();
    EXPECT_EQ(Questions.size(), 2u);
    EXPECT_NE(ReadFile("Tunerix.frq").find("Calling"), std::string::npos);
    EXPECT_FALSE(f.FreqsChanged());
    f.Page.FreqSaveMenuClick();
    EXPECT_EQ(Questions.size(), 2u) << "what this Tunerix saved is no one else's change";

    // The lockouts the same way: the list another program wrote is kept unless the user says.
    const std::string theirLockouts = "Theirs\t162MHz\tNFM\t.\t12.5kHz\n";
    WriteFile("Lockouts.frq", theirLockouts);
    Overwrite = false;
    Select("Tower");
    f.FreqLockMenu()->trigger();
    ASSERT_EQ(Questions.size(), 3u);
    EXPECT_EQ(Questions[2], (Dir / "Lockouts.frq").string() +
                                " was changed by another program since Tunerix read it. "
                                "Overwrite it with this list of lockouts, and lose those changes?");
    EXPECT_EQ(ReadFile("Lockouts.frq"), theirLockouts);
    EXPECT_EQ(Status(), "The lockouts were not saved: Lockouts.frq is kept as the other program "
                        "left it. They apply until Tunerix ends.");
    Overwrite = true;
    Select("Calling");
    f.FreqLockMenu()->trigger();
    EXPECT_EQ(Questions.size(), 4u);
    EXPECT_NE(ReadFile("Lockouts.frq").find("Calling"), std::string::npos);
}

TEST_F(FreqsFilesTest, ASecondTunerixOnTheFolderIsToldAndMayGoOnReadOnly) {
    OpenFreqs();
    const std::string before = ReadFile("Tunerix.frq");
    const std::string settings = ReadFile("Tunerix.ini");
    {
        SecondInstanceAnswer answer(true);
        MainWindow second(NoReceiver, [](const char*) {});
        ASSERT_EQ(answer.Asked.size(), 1u);
        const std::string holder = "Another Tunerix (process " + std::to_string(::getpid()) +
                                   ") uses the folder " + Dir.string();
        EXPECT_EQ(answer.Asked[0], holder +
                                       ". Open Tunerix read-only (nothing is saved there: not the "
                                       "frequencies, the lockouts nor the settings), or quit?");
        EXPECT_FALSE(second.QuitAtStart);
        EXPECT_EQ(second.ReadOnlyReason.toStdString(), holder + ", so this one is read-only");
        EXPECT_NE(second.Db.Root().CountBelow(), 0u) << "it reads what is there";

        std::vector<std::string> told;
        Probe(second.FreqSheet).ShowFreqMessage = [&](const QString& m) {
            told.push_back(m.toStdString());
        };
        second.FreqSheet->FreqSaveMenuClick();
        EXPECT_EQ(told, std::vector<std::string>{
                            "Did not save the frequency database to " +
                            (Dir / "Tunerix.frq").string() + ": " + holder +
                            ", so this one is read-only. Save As to another folder keeps the "
                            "changes."});
        second.LockedOut.Add({145500000, 145500000, "Not saved"});
        second.LockoutsChanged();
        EXPECT_FALSE(std::filesystem::exists(Dir / "Lockouts.frq"));
        second.close();
    }
    EXPECT_EQ(ReadFile("Tunerix.frq"), before);
    EXPECT_EQ(ReadFile("Tunerix.ini"), settings) << "the read-only one wrote no settings";

    SecondInstanceAnswer quit(false);
    MainWindow third(NoReceiver, [](const char*) {});
    EXPECT_EQ(quit.Asked.size(), 1u);
    EXPECT_TRUE(third.QuitAtStart);
}

// A Tunerix that crashed left its lock, and its saves their temporary files: the next start
// takes the lock over without a question and removes the files.
TEST_F(FreqsFilesTest, WhatACrashedTunerixLeftIsTakenOverAndCleared) {
    const std::string lockPath = (Dir / FolderLockName).string();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QLockFile lock(QString::fromStdString(lockPath));
        ::_exit(lock.tryLock(0) ? 0 : 1); // gone without unlocking, as in a crash
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(std::filesystem::exists(lockPath));
    const std::string stale = TempFileName("Tunerix.frq", GonePid(), 0);
    WriteFile(stale.c_str(), "half a save");
    // A database remembered from another folder: its killed saves' files go too.
    const std::filesystem::path elsewhere = Dir / "elsewhere";
    std::filesystem::create_directory(elsewhere);
    WriteFile("elsewhere/mine.frq", "Mine\t145MHz\n");
    const std::string staleThere = TempFileName("mine.frq", GonePid(), 3);
    WriteFile(("elsewhere/" + staleThere).c_str(), "half a save");
    WriteFile("Tunerix.ini", "[General]\nFrqFile=" + (elsewhere / "mine.frq").string() + "\n");

    SecondInstanceAnswer answer(false);
    MainWindow& w = OpenFreqs();
    EXPECT_TRUE(answer.Asked.empty());
    EXPECT_TRUE(w.ReadOnlyReason.isEmpty());
    EXPECT_NE(Find("Mine"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(Dir / stale));
    EXPECT_FALSE(std::filesystem::exists(elsewhere / staleThere));
    EXPECT_TRUE(std::filesystem::exists(elsewhere / "mine.frq"));
}

// A folder that takes no settings at the end was found out only at the next start.
TEST_F(FreqsFilesTest, SettingsThatCannotBeWrittenAtTheEndAreSaidBeforeClosing) {
    Open();
    std::filesystem::remove(Dir / "Tunerix.ini");
    std::filesystem::create_directory(Dir / "Tunerix.ini");
    Window->close();
    EXPECT_EQ(ToldAtClose,
              std::vector<std::string>{
                  "The settings could not be saved to " + (Dir / "Tunerix.ini").string() +
                  ": Tunerix.ini is a folder, not a file; nothing was written. What was set in "
                  "this session is lost when Tunerix closes; make the folder writable to keep "
                  "it next time."});
}

} // namespace
