#pragma once

#include "platform/DayCountDateTime.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <optional>
#include <vector>

class TJSONObject;
class TRunManager;

// One sample of a run's actual values.  A fieldbus sample always has its speed in rpm; a
// network device sends rpm or RCF, and the file keeps what was sent.  Only a run read in
// from a protocol of the older form may have no temperatures.
struct TActualValueEntry
{
    TDateTime time = 0;
    std::optional<qint64> rpm;
    std::optional<qint64> rcf;
    std::optional<qint64> temperature;
};

using TActualValueSamples = std::vector<TActualValueEntry>;

// The actual-value files (".log") of runs: a JSON array with one object per sample, one
// file per run, in a folder "yyyy-mm" of the run's process start under the run-data folder.
// A run stores only the file's name; readers find the folder by the process start.
class TActualValueFile
{
public:
    explicit TActualValueFile(const QString& runDataDirectory) : runDataDirectory(runDataDirectory) {}

    // With a closing '/'.
    QString getFolder(TDateTime processStart) const;
    // The file of a run by the name stored with it, in the folder of its process start.
    // Empty for a name that is no plain file name: a name with a path in it is no file of
    // the run's folder and is read as little as a missing one.
    QString getPath(TDateTime processStart, const QString& fileName) const;
    // `source` ("F" fieldbus, "N" network) and `number` (bus address or instrument id) keep
    // apart the files of different centrifuges; the counter those of one centrifuge.
    static QString buildFileName(QChar source, qint32 number, int counter, TDateTime processStart);
    // Whether the name is one that buildFileName() gives for some counter.
    static bool isFileName(const QString& name, QChar source, qint32 number, TDateTime processStart);
    // The same for names of the caller's, each with its counter of two digits or more.
    static bool isCounterName(const QString& name, const std::function<QString(int counter)>& nameOf);
    // A sample without a temperature leaves the key out.
    static QByteArray buildContent(const TActualValueSamples& samples);

    // Writes the samples under the first name whose counter (from 1) is free and gives its
    // full path, once file and folder are on the disk.  False, with no file left behind,
    // when the folder or the file cannot be written.
    [[nodiscard]] bool write(QChar source, qint32 number, TDateTime processStart,
                             const TActualValueSamples& samples, QString& path) const;
    // The same with a name of the caller's for each counter, from the first counter up.
    [[nodiscard]] bool writeContent(const std::function<QString(int counter)>& nameOf, int firstCounter,
                                    TDateTime processStart, const QByteArray& content, QString& path) const;
    // Removes the files in the folder of the process start that `isRunFile` takes for files
    // of one run, unless a stored run or the caller (`kept`) names them: what a write left
    // behind when its run was not stored.  False, and the rest left, when the database
    // cannot tell.
    bool removeUnnamedFiles(TDateTime processStart, const std::function<bool(const QString& name)>& isRunFile,
                            const TRunManager& runs, const QStringList& kept = {}) const;
    // Whether the file is there and holds exactly what write() writes for the samples.
    static bool holdsSamples(const QString& path, const TActualValueSamples& samples);
    // Appends the file's samples, with or without temperatures, as the program writes
    // them; false when the file is missing or any of its samples cannot be read.
    static bool read(const QString& path, TActualValueSamples& samples);
    // For showing a file: appends the samples that carry a time, a temperature and a speed
    // that can all be read, and skips the others; false only when the file is missing or is
    // no JSON.  `firstElementUsed` tells whether the file's first element is the first
    // sample appended.
    static bool readUsable(const QString& path, TActualValueSamples& samples, bool& firstElementUsed);
    // One sample object; false when it lacks its time.  A value of the wrong type raises
    // EJSONInvalidAccess.
    static bool readSample(const TJSONObject& object, TActualValueEntry& sample);

private:
    enum class TBadSample
    {
        RefuseFile,
        Skip
    };
    static bool readFile(const QString& path, TActualValueSamples& samples, TBadSample bad,
                         bool* firstElementUsed);

    QString runDataDirectory;
};
