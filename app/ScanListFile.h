// The scan list kept across runs: a frequency file of its own in the data folder, one line per
// channel, read at start-up and rewritten whole whenever the list changes. It lives on the GUI
// thread, with the database whose list it keeps.
#pragma once

#include "FrequencyDatabase.h"

#include <QObject>
#include <QString>

#include <filesystem>
#include <memory>

constexpr const char* ScanFileName = "Scan.frq";

class ScanListFile : public QObject {
    Q_OBJECT
public:
    explicit ScanListFile(FrequencyDatabase& database, QObject* parent = nullptr);

    // Reads the channels kept in file: copies of its single frequencies, as the scan command
    // takes them from the tree. A missing file gives an empty list; one that cannot be read
    // an empty list too, with Problem() saying why, and this run then never writes over it
    // (the user may want what it holds). Lines the reader had to change or leave out are
    // said in Problem() as well.
    std::unique_ptr<FreqEntry> Read(std::filesystem::path file);
    // From now on every change of the database's scan list rewrites the file, unless the file
    // could not be read or readOnly says why not (another Tunerix owns the folder).
    void Keep(const QString& readOnly = {});
    // Writes the list now: true when written, or when nothing may be written.
    bool Save();
    const QString& Problem() const { return Why; }

signals:
    // A save failed (why, for the user): told once, until a save succeeds again.
    void SaveFailed(const QString& why);

private:
    FrequencyDatabase& Db;
    std::filesystem::path File;
    QString Why;
    bool Writable = false;
    bool Failed = false; // the last save failed
};
