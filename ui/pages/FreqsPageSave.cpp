// The Freqs page's saves: a small tree written at once; a large one's text made a slice at a
// time between events (made again when the tree changes) and written off the GUI thread, a
// save asked for meanwhile following it; a save under way finished before anything needs
// the file (a Load's question, the window closing).
#include "FreqsPage.h"

#include "FreqFile.h"
#include "FreqTreeView.h"

#include <QLabel>
#include <QTimer>

bool FreqsPage::SaveFreqs(const std::filesystem::path& path) {
    if (Reading) {
        Host.ShowProblem(tr("A file is still being read; save once it is in the tree"));
        return false;
    }
    if (FileWorkRunning()) {
        SaveNext = path; // once the running one is done
        return true;
    }
    if (Db.EntryCount() < OffThreadEntries) return SaveNow(path);
    if (!SaveAllowed(path)) return false;
    Saving.reset(new SaveRun{path, FreqTextSlicer(Db.Root()), {}, Db.Generation(), 0});
    SaveSlice();
    return true;
}

void FreqsPage::SaveSlice() {
    if (!Saving) return;
    SaveRun& run = *Saving;
    RestartIfChanged(run);
    const bool more = run.Slicer.Slice(run.Text, SaveSliceEntries);
    run.Entries += SaveSliceEntries;
    if (more) {
        Host.ShowStatus(
            tr("Saving %1… (%2 entries)").arg(PathText(run.Path.filename())).arg(run.Entries));
        QTimer::singleShot(0, this, &FreqsPage::SaveSlice);
        return;
    }
    // The text is the tree as it is now: that is what the file will hold.
    std::unique_ptr<SaveRun> done = std::move(Saving);
    const std::size_t entries = Db.EntryCount();
    Db.MarkSaved();
    Host.ShowStatus(tr("Writing %1…").arg(PathText(done->Path.filename())));
    struct Written {
        bool Saved = false;
        std::string Why;
    };
    FileWork.Run<Written>(
        this,
        [path = done->Path, text = std::move(done->Text)] {
            Written w;
            w.Saved = WriteFileAtomically(path, text, &w.Why);
            return w;
        },
        [this, path = done->Path, entries](Written& w) {
            FinishSave(path, w.Saved, w.Why, entries);
        });
}

void FreqsPage::FinishSave(const std::filesystem::path& path, bool saved, const std::string& why,
                           std::size_t entries) {
    if (!saved) {
        Db.MarkUnsaved();
        ShowFreqMessage(tr("Could not save the frequency database to %1: %2")
                            .arg(PathText(path), QString::fromStdString(why)));
    } else {
        SavedTo(path, entries);
    }
    if (!SaveNext.empty() && !Destroying) SaveFreqs(std::exchange(SaveNext, {}));
}

bool FreqsPage::SaveAllowed(const std::filesystem::path& path) {
    const QString refused = SaveRefused(path);
    if (refused.isEmpty()) return true;
    ShowFreqMessage(
        tr("Did not save the frequency database to %1: %2").arg(PathText(path), refused));
    return false;
}

void FreqsPage::SavedTo(const std::filesystem::path& path, std::size_t entries) {
    TakeFreqFile(path);
    FreqFileStamp = StampOf(path);
    Host.ShowStatus(tr("Saved %1 entries to %2").arg(entries).arg(PathText(path)));
}

// A change since the last slice: what was made no longer matches the tree.
void FreqsPage::RestartIfChanged(SaveRun& run) {
    if (run.Generation == Db.Generation()) return;
    run.Slicer = FreqTextSlicer(Db.Root());
    run.Text.clear();
    run.Entries = 0;
    run.Generation = Db.Generation();
}

bool FreqsPage::SaveNow(const std::filesystem::path& path) {
    if (!SaveAllowed(path)) return false;
    std::string why;
    if (!WriteFreqFile(Db.Root(), path, &why)) {
        ShowFreqMessage(tr("Could not save the frequency database to %1: %2")
                            .arg(PathText(path), QString::fromStdString(why)));
        return false;
    }
    Db.MarkSaved();
    SavedTo(path, Db.EntryCount());
    return true;
}

void FreqsPage::CompleteSave() {
    if (Saving) {
        std::unique_ptr<SaveRun> run = std::move(Saving);
        const std::filesystem::path path = run->Path;
        RestartIfChanged(*run);
        while (run->Slicer.Slice(run->Text, SaveSliceEntries)) {
        }
        std::string why;
        const bool saved = WriteFileAtomically(path, run->Text, &why);
        if (saved) Db.MarkSaved();
        FinishSave(path, saved, why, Db.EntryCount());
    }
    FileWork.Wait();
}
