/*
 * Writes and reads the per-run files of actual-value samples (a time with optional rpm, rcf and
 * temperature), kept as line-mode JSON in one folder per month of the process start. write builds
 * the content from the samples and hands it to writeContent, which claims the first free counter
 * in a generated name, syncs file and folder, and returns the path. isFileName and isCounterName
 * recognise such names again for any counter. removeUnnamedFiles uses a caller's test and the run
 * manager to delete files no run refers to. read and readUsable parse a file back, either refusing
 * it on any bad sample or skipping samples unfit to draw.
 */
#include "comm/ActualValueFileClass.h"

#include "comm/RunManagerClass.h"
#include "data/SimpleJsonClass.h"
#include "platform/PlainFileName.h"
#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// The date-time kind of the JSON writer for "yyyy-mm-ddThh:nn:ssZ".
constexpr int sampleTimeKind = 2;

// An absent field gives nullopt; a present one goes through asInteger, which readFile expects may
// throw EJSONInvalidAccess.
std::optional<qint64> optionalInteger(const TJSONObject& object, QByteArrayView name)
{
    const TJSONValue* value = object.getValue(name);
    return value ? std::optional<qint64>(value->asInteger()) : std::nullopt;
}

} // namespace

QString TActualValueFile::getFolder(TDateTime processStart) const
{
    return runDataDirectory + formatDateTime(u"yyyy-mm", processStart) + u'/';
}

QString TActualValueFile::getPath(TDateTime processStart, const QString& fileName) const
{
    // A name that fails isPlainFileName gives an empty path rather than one outside the month
    // folder.
    return isPlainFileName(fileName) ? getFolder(processStart) + fileName : QString();
}

QString TActualValueFile::buildFileName(QChar source, qint32 number, int counter, TDateTime processStart)
{
    // For example source 'F', number 5 and counter 1 give "F0005C01D" followed by the fourteen
    // digits of the start and ".log"; a counter from 100 up takes three digits.
    return QStringLiteral("%1%2C%3D%4.log")
        .arg(source)
        .arg(number, 4, 10, QLatin1Char('0'))
        .arg(counter, 2, 10, QLatin1Char('0'))
        .arg(formatDateTime(u"yyyymmddhhnnss", processStart));
}

QByteArray TActualValueFile::buildContent(const TActualValueSamples& samples)
{
    TJSONBuilder builder;
    builder.lineMode = true;
    builder.beginArray();
    for (const TActualValueEntry& sample : samples) {
        builder.beginObject();
        builder.addDateTime("timestamp", sampleTimeKind, sample.time);
        if (sample.rpm)
            builder.addInteger("rpm", *sample.rpm);
        if (sample.rcf)
            builder.addInteger("rcf", *sample.rcf);
        if (sample.temperature)
            builder.addInteger("temperature", *sample.temperature);
        builder.endObject();
    }
    builder.endArray();
    return builder.getText();
}

bool TActualValueFile::write(QChar source, qint32 number, TDateTime processStart,
                             const TActualValueSamples& samples, QString& path) const
{
    return writeContent([&](int counter) { return buildFileName(source, number, counter, processStart); }, 1,
                        processStart, buildContent(samples), path);
}

// nameOf maps a counter to a file name; path is empty unless true is returned.
bool TActualValueFile::writeContent(const std::function<QString(int)>& nameOf, int firstCounter,
                                    TDateTime processStart, const QByteArray& content, QString& path) const
{
    path.clear();
    const QString folder = getFolder(processStart);
    if (!makeSyncedPrivatePath(folder))
        return false;
    // Creating the file only when it does not exist yet takes the first free counter
    // without a gap between looking and writing, and never overwrites another run's file.
    for (int counter = firstCounter;; ++counter) {
        QFile file(folder + nameOf(counter));
        if (!openPrivate(file, QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (file.exists())
                continue;
            // The open failed for a reason other than a taken name, so trying further counters
            // would not help.
            return false;
        }
        // The run's row is committed after this: the file and its name in the folder are on
        // the disk by then, as the names of the folders made for it are.
        const bool written = file.write(content) == content.size() && syncFile(file);
        file.close();
        if (!written || file.error() != QFileDevice::NoError || !syncFolder(folder)) {
            // A file that could not be fully written and synced is removed, so no partial file
            // keeps the counter.
            file.remove();
            return false;
        }
        path = file.fileName();
        return true;
    }
}

bool TActualValueFile::isFileName(const QString& name, QChar source, qint32 number, TDateTime processStart)
{
    return isCounterName(name,
                         [&](int counter) { return buildFileName(source, number, counter, processStart); });
}

bool TActualValueFile::isCounterName(const QString& name, const std::function<QString(int counter)>& nameOf)
{
    // The counter has at least two digits, and they stand where the names of 0 and 11 differ.
    const QString zero = nameOf(0);
    const QString eleven = nameOf(11);
    const auto differ = std::mismatch(zero.begin(), zero.end(), eleven.begin(), eleven.end());
    // With the names above, "…C00D…" and "…C11D…" first differ right after "C", so counterAt
    // points at the counter's first digit and tail counts what follows its two digits.
    const qsizetype counterAt = differ.first - zero.begin();
    const qsizetype tail = zero.size() - counterAt - 2;
    bool isNumber = false;
    // Everything between the prefix and the tail is taken as the counter, so "…C123D…" yields 123.
    const int counter = name.mid(counterAt, name.size() - counterAt - tail).toInt(&isNumber);
    // Rebuilding the name from the parsed counter rejects forms toInt accepts but the builder
    // never writes, such as a sign or a leading space; if nameOf(0) and nameOf(11) are the same,
    // tail is -2 and every name is refused.
    return tail >= 0 && isNumber && counter >= 0 && name == nameOf(counter);
}

bool TActualValueFile::removeUnnamedFiles(TDateTime processStart,
                                          const std::function<bool(const QString&)>& isRunFile,
                                          const TRunManager& runs, const QStringList& kept) const
{
    const QDir folder(getFolder(processStart));
    for (const QString& name : folder.entryList(QDir::Files)) {
        qint64 runId = 0;
        // Only files the caller recognises as run files and has not listed as kept are checked
        // against the stored runs.
        if (!isRunFile(name) || kept.contains(name))
            continue;
        // A failed lookup stops the sweep with false, leaving the remaining files untouched,
        // instead of deleting a file that a run may still name.
        if (!runs.findRunByActualValueFile(name, runId))
            return false;
        if (runId == 0)
            QFile::remove(folder.filePath(name));
    }
    return true;
}

// A file of another size is not read at all.
bool TActualValueFile::holdsSamples(const QString& path, const TActualValueSamples& samples)
{
    const QByteArray content = buildContent(samples);
    const QFileInfo info(path);
    QFile file(path);
    // Reading one byte more than expected makes a file that grew after the size check compare
    // unequal.
    return info.isFile() && info.size() == content.size() && file.open(QIODevice::ReadOnly) &&
           file.read(content.size() + 1) == content;
}

bool TActualValueFile::readSample(const TJSONObject& object, TActualValueEntry& sample)
{
    const TJSONValue* time = object.getValue("timestamp");
    if (!time)
        return false;
    sample.time = time->asDateTime();
    sample.rpm = optionalInteger(object, "rpm");
    sample.rcf = optionalInteger(object, "rcf");
    sample.temperature = optionalInteger(object, "temperature");
    return true;
}

bool TActualValueFile::read(const QString& path, TActualValueSamples& samples)
{
    // RefuseFile makes any sample without a timestamp or with an unreadable field fail the whole
    // read.
    return readFile(path, samples, TBadSample::RefuseFile, nullptr);
}

bool TActualValueFile::readUsable(const QString& path, TActualValueSamples& samples, bool& firstElementUsed)
{
    return readFile(path, samples, TBadSample::Skip, &firstElementUsed);
}

// Samples are appended to the caller's list, which is not cleared first.
bool TActualValueFile::readFile(const QString& path, TActualValueSamples& samples, TBadSample bad,
                                bool* firstElementUsed)
{
    if (firstElementUsed)
        *firstElementUsed = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const TJSONParser parser(file.readAll());
    if (parser.error)
        return false;
    for (int i = 0; i < parser.getObjectCount(); ++i) {
        TActualValueEntry sample;
        bool usable = false;
        try {
            // What is drawn needs a temperature and a speed.
            usable = readSample(*parser.getObjectAt(i), sample) &&
                     (bad == TBadSample::RefuseFile || ((sample.rpm || sample.rcf) && sample.temperature));
        } catch (const EJSONInvalidAccess&) {
            usable = false;
        }
        if (!usable && bad == TBadSample::RefuseFile)
            return false;
        if (!usable)
            continue;
        // firstElementUsed reports whether the array's first object survived, which needs a
        // firstElementUsed pointer, so only readUsable sets it.
        if (i == 0 && firstElementUsed)
            *firstElementUsed = true;
        samples.push_back(sample);
    }
    return true;
}
