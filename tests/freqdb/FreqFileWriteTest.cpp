/*
 * Checks that a tree of entries can be saved as text and read back, and that a failed save leaves
 * the old file as it was. WriteFreqFile gives 1 for a saved file and 0 for a failed one,
 * WriteFileAtomically true or false, and both can put the reason into a string as a sentence for
 * the user. The new bytes first go to a temporary file beside the target. That is why the tests
 * count the files in the folder afterwards, and why a folder that takes no new file makes a save
 * fail. FreqFileLine is tested alone for the layout of a single line.
 */
#include "FreqFile.h"
#include "FreqFileTestUtil.h"
#include "RegularFile.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <iterator>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class FreqFileWrite : public FileTest {};

TEST_F(FreqFileWrite, ExampleTreeIsWrittenByteForByteAndReadsBackTheSame) {
    std::unique_ptr<FreqEntry> tree = ExampleTree();
    std::filesystem::path file = Folder / "example.frq";
    ASSERT_EQ(WriteFreqFile(*tree, file), 1);
    EXPECT_EQ(ReadAll(file), ExampleText);

    std::unique_ptr<FreqEntry> back = EmptyRoot();
    // One for each line of ExampleText. The dumps can then be equal as a whole, because both roots
    // are stored with the same values.
    EXPECT_EQ(ReadFreqFile(*back, file), 8);
    EXPECT_EQ(Dump(*back), Dump(*tree));
}

TEST_F(FreqFileWrite, RootWithoutChildrenMakesAnEmptyFile) {
    std::filesystem::path file = Folder / "empty.frq";
    // Only the entries below the root make lines, so without children nothing is left to write,
    // and that still counts as a successful save.
    ASSERT_EQ(WriteFreqFile(*EmptyRoot(), file), 1);
    EXPECT_EQ(ReadAll(file), "");
    EXPECT_EQ(ReadFreqFile(*EmptyRoot(), file), 0);
}

struct LineCase {
    const char* What;
    std::string Name;
    int Depth;
    int32_t Lower, Upper, Flags;
    std::string Want;
};

TEST(FreqFileLine, AlignsTheColumnsAndNamesModeAndSwitches) {
    std::string longName(40, 'n');
    // The name is filled with tabs of 8 to column 40 and the range over 24 columns of its own,
    // with at least one tab after each. R takes five tabs; Deep ends at 4 * 8 + 4 = 36 and takes
    // one; 40 letters n are already at the column and still get one, as do the 25 characters of
    // the long range. Of flags 0x32 only mode 2 (AM) is written, 9 has no name and becomes WFM,
    // and 5 | 0xF00 is CW with all four switches.
    const LineCase cases[] = {
        {"name past column 32", longName, 0, 145 * MHz, 145 * MHz, 0,
         longName + "\t145MHz\t\t\tWFM\t.\t25kHz\n"},
        {"deep name past column 32", "Deep", 4, 145 * MHz, 145 * MHz, 0,
         "\t\t\t\tDeep\t145MHz\t\t\tWFM\t.\t25kHz\n"},
        {"long range text", "R", 0, 145012500, 1234567890, 0,
         "R\t\t\t\t\t145.0125MHz-1234.56789MHz\tWFM\t.\t25kHz\n"},
        {"all four switches", "S", 0, 145 * MHz, 145 * MHz, 5 | 0xF00,
         "S\t\t\t\t\t145MHz\t\t\tCW\tTAMS\t25kHz\n"},
        {"operating state is not written", "O", 0, 145 * MHz, 145 * MHz, 0x32,
         "O\t\t\t\t\t145MHz\t\t\tAM\t.\t25kHz\n"},
        {"a mode without a name is written WFM", "U", 0, 145 * MHz, 145 * MHz, 9,
         "U\t\t\t\t\t145MHz\t\t\tWFM\t.\t25kHz\n"},
        {"control characters become blanks", "a\tb\rc", 0, 145 * MHz, 145 * MHz, 0,
         "a b c\t\t\t\t\t145MHz\t\t\tWFM\t.\t25kHz\n"},
        {"leading blanks are dropped", "  \tLead", 0, 145 * MHz, 145 * MHz, 0,
         "Lead\t\t\t\t\t145MHz\t\t\tWFM\t.\t25kHz\n"},
        {"an empty name is given one", "", 1, 145 * MHz, 145 * MHz, 0,
         "\t(no name)\t\t\t145MHz\t\t\tWFM\t.\t25kHz\n"},
        {"UTF-8 characters count one column", "Fl\xc3\xbcgel", 0, 145 * MHz, 145 * MHz, 0,
         "Fl\xc3\xbcgel\t\t\t\t\t145MHz\t\t\tWFM\t.\t25kHz\n"},
    };
    for (const LineCase& c : cases) {
        auto e = MakeEntry(c.Name, c.Lower, c.Upper, 25 * kHz, c.Flags);
        EXPECT_EQ(FreqFileLine(*e, c.Depth), c.Want) << c.What;
    }
}

TEST_F(FreqFileWrite, NamesTheFormatCannotCarryStillRoundTripEveryEntry) {
    std::unique_ptr<FreqEntry> tree = EmptyRoot();
    // With an empty name the line would begin with the padding tabs, which read as indentation.
    // The writer puts "(no name)" there, and the two entries below keep their folder.
    FreqEntry* band = AddChild(*tree, "", 144 * MHz, 146 * MHz, 12500, 1);
    // A leading blank counts as a level when read, so this name, one tab deep, would seem to lie
    // two levels deep if written as it stands. Mode 7 has no name either and comes back as WFM,
    // flags 0.
    AddChild(*band, " lead", 144 * MHz, 144 * MHz, 12500, 7);
    // A tab ends the name field, so "inside" would be taken for the range if the tab were not
    // turned into a blank.
    AddChild(*band, "tab\tinside", 145 * MHz, 145 * MHz, 12500, 1);
    AddChild(*tree, "after", 150 * MHz, 150 * MHz, 12500, 1);
    std::filesystem::path file = Folder / "odd.frq";
    ASSERT_EQ(WriteFreqFile(*tree, file), 1);
    std::unique_ptr<FreqEntry> back = EmptyRoot();
    EXPECT_EQ(ReadFreqFile(*back, file), 4);
    EXPECT_EQ(Dump(*back), "(no name) 144000000..146000000 step 12500 flags 1\n"
                           "  lead 144000000..144000000 step 12500 flags 0\n"
                           "  tab inside 145000000..145000000 step 12500 flags 1\n"
                           "after 150000000..150000000 step 12500 flags 1\n");
}

TEST_F(FreqFileWrite, UTF8NamesAndLinesLongerThan199CharactersRoundTrip) {
    std::unique_ptr<FreqEntry> tree = EmptyRoot();
    FreqEntry* parent = tree.get();
    // Each level lies inside the one before, so the entry added after the loop stands behind
    // twelve tabs.
    for (int depth = 0; depth < 12; ++depth)
        parent = AddChild(*parent, Numbered("Level ", depth), 144 * MHz, 146 * MHz);
    std::string longName;
    // Adds whole two-byte characters while they fit, so the reader has no cause to cut the name
    // and the dumps can match.
    while (longName.size() + 2 <= MaxNameBytes)
        longName += "\xc3\xa9"; // é
    AddChild(*parent, longName, 145 * MHz, 145 * MHz);
    AddChild(*tree, "Flughafen M\xc3\xbcnchen \xe5\xa1\x94", 118 * MHz, 118 * MHz);
    std::filesystem::path file = Folder / "long.frq";
    ASSERT_EQ(WriteFreqFile(*tree, file), 1);
    std::string text = ReadAll(file);
    std::size_t at = text.find(longName);
    ASSERT_NE(at, std::string::npos);
    // Measures the line in bytes, from after the previous line feed up to the next one. This
    // guards the test itself: with shorter lines it would pass without trying what it is for.
    ASSERT_GT(text.find('\n', at) - (text.rfind('\n', at) + 1), 199u);
    std::unique_ptr<FreqEntry> back = EmptyRoot();
    // Twelve levels, the long name and the Flughafen entry.
    EXPECT_EQ(ReadFreqFile(*back, file), 14);
    EXPECT_EQ(Dump(*back), Dump(*tree));
}

TEST_F(FreqFileWrite, ReplacesAnOldFileAndKeepsItsPermissions) {
    std::filesystem::path file = Folder / "old.frq";
    WriteText(file, "Old\t100MHz\n");
    // A mode set by hand, so that the check below shows it was carried over to the new file and
    // not left to the defaults for new files.
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    ASSERT_EQ(WriteFreqFile(*ExampleTree(), file), 1);
    EXPECT_EQ(ReadAll(file), ExampleText);
    struct stat st;
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask drops the file type, which st_mode holds in its upper bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(FilesInFolder(), 1u) << "no temporary file left";
}

TEST_F(FreqFileWrite, FailedSaveLeavesTheOldFileAsItWas) {
    std::filesystem::path file = Folder / "keep.frq";
    const std::string old = "Old\t\t\t\t\t100MHz\t\tWFM\t.\t25kHz\n";
    WriteText(file, old);
    std::unique_ptr<FreqEntry> big = ExampleTree();
    // 5000 lines of more than 20 bytes make over 100000 bytes, so the save cannot be finished
    // within the 70000 that the second case lets through.
    for (int i = 0; i < 5000; ++i)
        AddChild(*big, Numbered("Channel ", i), 400 * MHz + i * 12500, 400 * MHz + i * 12500);

    struct Failure {
        const char* What;
        long AcceptBytes; // written before the disk is full
    };
    for (Failure f : {Failure{"full at once", 0}, Failure{"full after a while", 70000}}) {
        long room = f.AcceptBytes;
        // Stands in for write() with the same contract: it may take fewer bytes than offered, and
        // gives -1 with errno set on failure. With 70000 bytes of room a larger block is first
        // taken in part, and only the next call fails, so the writer has to go on after a short
        // write and still notice the error. The errno set here supplies the reason in brackets in
        // the message.
        auto fullDisk = [&room](int fd, const char* data, std::size_t size) -> long {
            if (room <= 0) {
                errno = ENOSPC;
                return -1;
            }
            long n = ::write(fd, data, std::min<std::size_t>(size, static_cast<std::size_t>(room)));
            room -= n;
            return n;
        };
        std::string why;
        EXPECT_EQ(WriteFreqFile(*big, file, fullDisk, &why), 0) << f.What;
        EXPECT_EQ(why, "cannot write the new file in " + Folder.string() +
                           " (No space left on device); the old one is kept as it was.")
            << f.What;
        EXPECT_EQ(ReadAll(file), old) << f.What;
        EXPECT_EQ(FilesInFolder(), 1u) << f.What << ": the temporary file is removed";
    }
}

TEST_F(FreqFileWrite, FolderThatCannotBeWrittenFailsTheSave) {
    // A regular file where a folder should be makes the creation fail for root as well, whom
    // permission bits would not stop.
    std::filesystem::path notAFolder = Folder / "plain";
    WriteText(notAFolder, "a regular file");
    std::string why;
    EXPECT_EQ(WriteFreqFile(*ExampleTree(), notAFolder / "x.frq", &why), 0);
    EXPECT_EQ(why, "cannot create a temporary file in " + notAFolder.string() +
                       " (Not a directory). Save it in a folder you may write to.");
    EXPECT_FALSE(WriteFileAtomically(notAFolder / "x.csv", "bytes", &why));
    EXPECT_EQ(why, "cannot create a temporary file in " + notAFolder.string() +
                       " (Not a directory). Save it in a folder you may write to.");
    EXPECT_EQ(WriteFreqFile(*ExampleTree(), Folder, &why), 0) << "a folder as the target";
    EXPECT_EQ(why, Folder.filename().string() + " is a folder, not a file; nothing was written.");
    EXPECT_EQ(ReadAll(notAFolder), "a regular file");
    EXPECT_EQ(FilesInFolder(), 1u);
}

// While it lives this thread writes only where the permission bits let it, root included: the
// power to write anywhere (CAP_DAC_OVERRIDE) is set aside, and taken up again at the end.
// Capabilities belong to each thread, so nothing else in the program is touched.
class PermissionBitsOnly {
public:
    PermissionBitsOnly() {
        if (::syscall(SYS_capget, &Header, Saved) != 0) return;
        // Works on a copy, so that Saved still holds the full set for the destructor.
        __user_cap_data_struct lowered[2] = {Saved[0], Saved[1]};
        // Only the effective set loses the bit. It stays in the permitted set, without which the
        // thread could not take the power up again.
        lowered[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
        Lowered = ::syscall(SYS_capset, &Header, lowered) == 0;
    }
    ~PermissionBitsOnly() {
        // Skipped when the constructor changed nothing, as Saved may then never have been filled.
        if (Lowered) ::syscall(SYS_capset, &Header, Saved);
    }
    // A copy would put the capabilities back a second time, possibly while the other object still
    // counts on their absence.
    PermissionBitsOnly(const PermissionBitsOnly&) = delete;
    PermissionBitsOnly& operator=(const PermissionBitsOnly&) = delete;

private:
    // Process number 0 means the calling thread, so the object must be destroyed on the thread
    // that made it.
    __user_cap_header_struct Header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 of the interface spreads the capabilities over two structs of 32 bits each;
    // CAP_DAC_OVERRIDE is in the first.
    __user_cap_data_struct Saved[2] = {};
    bool Lowered = false;
};

// The user's case: a file they may write, in a folder they may not.
TEST_F(FreqFileWrite, AFolderThatTakesNoNewFileKeepsTheOldFileAndSaysWhy) {
    const std::filesystem::path locked = Folder / "locked";
    std::filesystem::create_directory(locked);
    const std::filesystem::path file = locked / "Tunerix.frq";
    const std::string old = "Old\t\t\t\t\t100MHz\t\tWFM\t.\t25kHz\n";
    WriteText(file, old);
    // Readable and searchable but not writable: the file in it can be opened, yet no name can be
    // added or removed.
    ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
    // Gives the folder its write bit back on every way out, a failed ASSERT or a skip included.
    // Without it TearDown could not delete the file inside when run as an ordinary user.
    struct Unlock {
        const std::filesystem::path& Path;
        ~Unlock() { ::chmod(Path.c_str(), 0755); }
    } unlock{locked};
    PermissionBitsOnly asUser;
    const std::string probe = (locked / "probe").string();
    // Tries what a save has to do, since other capabilities may let the thread through even now.
    // If it succeeds, the file is removed again and the test is skipped, not failed.
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd >= 0) {
        ::close(fd);
        ::unlink(probe.c_str());
        GTEST_SKIP() << "this thread may still create files in a folder of mode 0555 (a "
                        "capability that could not be set aside), so the case cannot be made";
    }
    // Shows that the file itself would accept the bytes, so the refusal below comes from the
    // folder alone.
    const int writable = ::open(file.c_str(), O_WRONLY);
    ASSERT_GE(writable, 0) << "the file itself may be written";
    ::close(writable);

    const std::string why = "cannot create a temporary file in " + locked.string() +
                            " (Permission denied). Save it in a folder you may write to.";
    std::string got;
    EXPECT_EQ(WriteFreqFile(*ExampleTree(), file, &got), 0);
    EXPECT_EQ(got, why);
    // Emptied so that the second check cannot pass on the message left by the first call.
    got.clear();
    EXPECT_FALSE(WriteFileAtomically(file, "new bytes", &got));
    EXPECT_EQ(got, why);
    EXPECT_EQ(ReadAll(file), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(locked), {}), 1)
        << "nothing left beside it";
}

// A save killed half-way leaves its temporary file; the next start removes those of processes
// that have gone, and nothing else: not a running process's (it may be saving now), not a
// file of another pattern.
TEST_F(FreqFileWrite, StaleTemporaryFilesOfGoneProcessesAreRemoved) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // Leaves at once by _exit, so the child runs no exit handlers and does not flush output
    // buffers copied from the test program.
    if (child == 0) ::_exit(0);
    // Until it is waited for, an ended child still holds its process number. Only after this does
    // the number belong to a process that has gone.
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const std::vector<std::string> stale = {TempFileName("Tunerix.frq", child, 0),
                                            TempFileName("Lockouts.frq", child, 7)};
    // The first two names fit the pattern but belong to running processes. The others each break
    // it: no number for the process, no leading dot, another ending, or just the name of a target.
    const std::vector<std::string> kept = {TempFileName("Tunerix.frq", ::getpid(), 0),
                                           TempFileName("Tunerix.frq", 1, 3), // init runs
                                           ".Tunerix.frq.x.0.tmp",
                                           "Tunerix.frq.123.0.tmp",
                                           ".Tunerix.frq.123.0.txt",
                                           "Tunerix.frq"};
    EXPECT_EQ(stale.front(), ".Tunerix.frq." + std::to_string(child) + ".0.tmp");
    for (const auto& names : {stale, kept})
        for (const std::string& name : names)
            WriteText(Folder / name, "part of a save");
    // Has a stale name in every respect but is a folder, so the count below stays at 2.
    std::filesystem::create_directory(Folder / TempFileName("Folder", child, 1));
    EXPECT_EQ(RemoveStaleTempFiles(Folder), 2);
    for (const std::string& name : stale)
        EXPECT_FALSE(std::filesystem::exists(Folder / name)) << name;
    for (const std::string& name : kept)
        EXPECT_TRUE(std::filesystem::exists(Folder / name)) << name;
    EXPECT_TRUE(std::filesystem::exists(Folder / TempFileName("Folder", child, 1))) << "only files";
}

// The temporary file's name is made from the target's: a name as long as the system allows
// must not make one it refuses.
TEST_F(FreqFileWrite, TheLongestFileNameStillSaves) {
    // Exactly NAME_MAX bytes: NAME_MAX - 4 letters and the 4 of ".frq". A leading dot, process
    // number, counter and ".tmp" come on top in a temporary name, so this one cannot go into it
    // whole.
    const std::filesystem::path file = Folder / (std::string(NAME_MAX - 4, 'n') + ".frq");
    ASSERT_EQ(WriteFreqFile(*ExampleTree(), file), 1);
    EXPECT_EQ(ReadAll(file), ExampleText);
    // The same long target through the other way of saving, this time over a file that already
    // exists.
    ASSERT_TRUE(WriteFileAtomically(file, "bytes"));
    EXPECT_EQ(ReadAll(file), "bytes");
    EXPECT_EQ(FilesInFolder(), 1u);
}

} // namespace
