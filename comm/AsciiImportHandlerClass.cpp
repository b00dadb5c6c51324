// The run-file import: the file's layers (reading, the enciphered form with its checksum,
// the version and the data separator), the per-file sequence, the store and the notices.
// The sections are read in AsciiImportSections.cpp.
#include "comm/AsciiImportHandlerClass.h"

#include "comm/ActualValueFileClass.h"
#include "comm/RunManagerClass.h"
#include "data/ConfigurationHandlerClass.h"
#include "data/DatabaseHandlerClass.h"
#include "data/HeldFileClass.h"
#include "platform/PrivateFiles.h"
#include "platform/RijndaelCfb8.h"
#include "platform/Windows1252.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <algorithm>
#include <utility>
#include <zlib.h>

TAsciiImportHandler* AsciiImportHandler = nullptr;

namespace {

constexpr int cipherBlockSize = 16;
// The cipher key is the pass phrase's SHA-1 digest filled up to 192 bits with zero bytes.
constexpr int cipherKeySize = 24;
// Of a longer text the checksum covers only the length modulo this; files written
// elsewhere depend on that rule.
constexpr qsizetype checksumLengthModulus = 65536;

const QByteArray plainMarkerV1("P");
const QByteArray plainMarkerV2("<P>");

const QStringList markersV1{QStringLiteral("P"), QStringLiteral("F"), QStringLiteral("B"),
                            QStringLiteral("I"), QStringLiteral("A"), QStringLiteral("S"),
                            QStringLiteral("V")};
// The program's own protocols also hold the findings section "<K>".
const QStringList markersV2{QStringLiteral("<P>"), QStringLiteral("<F>"), QStringLiteral("<B>"),
                            QStringLiteral("<I>"), QStringLiteral("<A>"), QStringLiteral("<S>"),
                            QStringLiteral("<V>"), QStringLiteral("<K>")};

bool isPlainFirstLine(const QByteArray& line)
{
    return line == plainMarkerV1 || line == plainMarkerV2;
}

// "$" marks a hexadecimal number of at most 32 bits.
std::optional<quint32> readHexChecksum(const QByteArray& line)
{
    if (line.size() < 2 || line.size() > 9 || line.front() != '$')
        return std::nullopt;
    const QByteArray digits = line.mid(1);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return std::isxdigit(uchar(c)); }))
        return std::nullopt;
    return quint32(digits.toULong(nullptr, 16));
}

} // namespace

TAsciiImportHandler::TAsciiImportHandler(const TRunImportLinks& links, const QByteArray& passPhrase,
                                         const TClock& clock)
    : links(links), clock(clock)
{
    if (passPhrase.isEmpty())
        return;
    cipherKey = QCryptographicHash::hash(passPhrase, QCryptographicHash::Sha1);
    cipherKey.append(cipherKeySize - cipherKey.size(), '\0');
}

// Made on the first enciphered file, not at program start: setting the cipher up is
// costly, and most sessions import nothing.
const QByteArray& TAsciiImportHandler::cipherStartingRegister()
{
    if (startingRegister.isEmpty() && !cipherKey.isEmpty())
        startingRegister = TRijndaelCfb8Decipher::encipherBlock(cipherKey, QByteArray(cipherBlockSize, '\0'));
    return startingRegister;
}

void TAsciiImportHandler::registerNotificationWindow(QObject* window)
{
    if (window && std::find(notificationWindows.begin(), notificationWindows.end(), window) ==
                      notificationWindows.end())
        notificationWindows.emplace_back(window);
}

void TAsciiImportHandler::unregisterNotificationWindow(QObject* window)
{
    std::erase_if(notificationWindows,
                  [&](const QPointer<QObject>& registered) { return !registered || registered == window; });
}

void TAsciiImportHandler::importFiles(const QStringList& paths)
{
    if (importing)
        return;
    importing = true;
    // The notes of ended imports that none of the files took up go for the next clean-up.
    const auto done = qScopeGuard([this] {
        importing = false;
        endedTries.clear();
    });
    // What is left to look at is looked at again by the next import or start.
    settleEndedImports();
    TStoreWaits storeWaits(links.runs, links.runs.getLockWait());
    statuses.assign(std::size_t(paths.size()), 0);
    for (int i = 0; i < paths.size(); ++i) {
        currentFileIndex = i;
        currentFilePath = paths[i];
        statuses[std::size_t(i)] = importFile(paths[i], storeWaits);
        notifyWindows(i);
        // The window updates its row before the next file.
        QCoreApplication::processEvents();
    }
}

qint32 TAsciiImportHandler::getImportStatus(int index) const
{
    return index >= 0 && std::size_t(index) < statuses.size() ? statuses[std::size_t(index)] : -1;
}

void TAsciiImportHandler::notifyWindows(int index) const
{
    for (const QPointer<QObject>& window : notificationWindows)
        postWindowMessage(window, runImportMessage, runImportFileDone, index);
}

qint32 TAsciiImportHandler::importFile(const QString& path, TStoreWaits& storeWaits)
{
    status = 0;
    if (!readImportFile(path))
        return risUnreadable;
    if (!decryptImportFile())
        return risEncryptedLayer;
    if (!detectImportFileVersion())
        return risNoVersion;
    if (!detectDataSeparator())
        return risNoSeparator;
    TImportRun run;
    run.key = links.runs.createRun();
    const auto release = qScopeGuard([&] { links.runs.releaseRun(run.key); });
    importProcessData(run);
    importErrorData(run);
    importFindingsData(run);
    importCommentData(run);
    importActualValues(run);
    // Offsets from a start late in the year 9999 can pass the end of the calendar.
    if (status == 0 && !links.runs.hasCalendarTimes(run.key, run.samples))
        status |= risProcessStart;
    if (status == 0)
        storeImportedRun(run, storeWaits);
    return status;
}

// One entry per line; a line break at the end of the file ends the last line.
bool TAsciiImportHandler::readImportFile(const QString& path)
{
    fileBytes.clear();
    rawLines.clear();
    lines.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxFileSize)
        return false;
    fileBytes = file.read(maxFileSize + 1);
    if (file.error() != QFileDevice::NoError || fileBytes.size() > maxFileSize)
        return false;
    rawLines = fileBytes.split('\n');
    if (!rawLines.isEmpty() && rawLines.last().isEmpty())
        rawLines.removeLast();
    if (rawLines.size() > maxLineCount)
        return false;
    for (QByteArray& line : rawLines) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.size() > maxLineLength)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------- layers

bool TAsciiImportHandler::isEncryptedImportFile() const
{
    return !rawLines.isEmpty() && !isPlainFirstLine(rawLines.first()) && rawLines.last().startsWith('$');
}

// Takes the checksum line off the file.
bool TAsciiImportHandler::importChecksumIsValid()
{
    const QByteArray checksumLine = rawLines.takeLast();
    if (checksumLine == rejectedChecksum)
        return false;
    const std::optional<quint32> expected = readHexChecksum(checksumLine);
    if (!expected)
        return false;
    QByteArray text;
    for (const QByteArray& line : std::as_const(rawLines))
        text += line + "\r\n";
    const qsizetype covered = text.size() % checksumLengthModulus;
    const uLong crc =
        crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(text.constData()), uInt(covered));
    return crc == *expected;
}

// A plain file passes unchanged.  The lines of an enciphered one form one cipher stream in
// file order, without line breaks.
bool TAsciiImportHandler::decryptImportFile()
{
    if (isEncryptedImportFile()) {
        if (!importChecksumIsValid() || cipherStartingRegister().isEmpty())
            return false;
        TRijndaelCfb8Decipher decipher;
        if (!decipher.start(cipherKey, startingRegister))
            return false;
        for (QByteArray& line : rawLines) {
            auto decoded = QByteArray::fromBase64Encoding(line, QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded || !decipher.decipher(*decoded))
                return false;
            line = std::move(*decoded);
        }
    }
    lines.reserve(rawLines.size());
    for (const QByteArray& line : std::as_const(rawLines))
        lines << fromWindows1252(line);
    return true;
}

bool TAsciiImportHandler::detectImportFileVersion()
{
    const QString first = lines.value(0);
    if (first == markersV1.first()) {
        fileVersion = 1;
        markers = markersV1;
    } else if (first == markersV2.first()) {
        fileVersion = 2;
        markers = markersV2;
    } else {
        return false;
    }
    return true;
}

// The process data line ends with the digits of the process start; the character before
// them separates the items.
bool TAsciiImportHandler::detectDataSeparator()
{
    const QString second = lines.value(1);
    qsizetype i = second.size() - 1;
    while (i >= 0 && second[i].isDigit())
        --i;
    if (i < 0)
        return false;
    dataSeparator = second[i];
    return true;
}

// ---------------------------------------------------------------- store

// The copy in the import folder marks the file as imported, so it is made only with the
// run: written beside its place before the store and put in place after it.  A run that is
// stored already (the same protocol under another name, read in again after an import that
// ended between the store and the copy, or stored by another program meanwhile) only gets
// the copy, and the value file written for it goes again.
void TAsciiImportHandler::storeImportedRun(TImportRun& run, TStoreWaits& storeWaits)
{
    const QString folder = links.configuration.getRunLogImportDirectory();
    QSaveFile copy(folder + QFileInfo(currentFilePath).fileName());
    if (!makePrivatePath(folder) || !openPrivate(copy, QIODevice::WriteOnly) ||
        copy.write(fileBytes) != fileBytes.size() || !copy.flush()) {
        status |= risNotStored;
        return;
    }
    THeldFile note;
    if (!run.samples.empty() && !writeActualValues(run, note)) {
        // Nothing was written under its name: a note that cannot be removed now names no file.
        note.remove();
        return;
    }
    using TStoreOnce = TRunManager::TStoreOnce;
    const TRunTwinEvidence evidence{TRunOrigin::Protocol, run.samples,
                                    links.configuration.getRunDataDirectory()};
    TStoreOnce stored = TStoreOnce::Refused;
    const qint64 runId = storeWaits([&] { return links.runs.storeRunOnce(run.key, evidence, stored); });
    if (stored == TStoreOnce::Stored) {
        run.key = runId;
        note.remove();
    } else if (!run.actualValuePath.isEmpty()) {
        dropUnstoredValueFile(run, note, stored == TStoreOnce::Refused && storeWaits.wasLastRefused());
    }
    if (stored == TStoreOnce::ValueFileLost)
        status |= risValueFileLost;
    else if (stored == TStoreOnce::Refused)
        status |= storeWaits.wasLastRefused() ? risDatabaseBusy : risNotStored;
    else if (!copy.commit())
        status |= risNotStored;
}

// Without a wait: where another program's lock refused the store, it refuses this too.  A
// file that cannot go now stays under its note, which the next clean-up takes up; under
// another program's lock this program holds the note on, for its next try of the run.
void TAsciiImportHandler::dropUnstoredValueFile(const TImportRun& run, THeldFile& note, bool lockRefused)
{
    const TLockWaitScope noWait(links.runs, 0);
    const TNotedRun noted{links.runs.getInstrumentId(run.key), run.processStart};
    if (removeValueFilesOfNotedRun(noted, heldNotes() << note.path()))
        note.remove();
    else if (lockRefused)
        earlierTries.push_back({std::move(note), noted, run.actualValuePath});
}

void TAsciiImportHandler::letGoOfEarlierTries()
{
    for (THeldNote& earlier : earlierTries)
        earlier.file.release();
    earlierTries.clear();
    endedTries.clear();
}

QStringList TAsciiImportHandler::heldNotes() const
{
    QStringList paths;
    for (const auto* tries : {&earlierTries, &endedTries})
        for (const THeldNote& held : *tries)
            paths << held.file.path();
    return paths;
}

// Only a file that still holds what this protocol writes: another protocol of the same start
// and centrifuge writes its own.
bool TAsciiImportHandler::takeUpEarlierTry(TImportRun& run, qint64 instrumentId, THeldFile& note)
{
    const auto earlier = std::find_if(earlierTries.begin(), earlierTries.end(), [&](const THeldNote& held) {
        return held.run->instrumentId == instrumentId && held.run->processStart == run.processStart &&
               TActualValueFile::holdsSamples(held.valueFilePath, run.samples);
    });
    if (earlier == earlierTries.end())
        return false;
    note = std::move(earlier->file);
    run.actualValuePath = earlier->valueFilePath;
    earlierTries.erase(earlier);
    return true;
}

// The note does not say which of its run's value files is its import's: one that holds
// exactly this protocol's values serves, whoever wrote it, as long as no other program holds
// a note of the run, whose file it might be.  The files are listed before the notes: an
// import that begins in between writes its note before its file.  Should a stored run name
// the file (an import that ended between its commit and the removal of its note), the store
// finds that run, or names the file with the same values.
bool TAsciiImportHandler::takeUpEndedTry(TImportRun& run, qint64 instrumentId, THeldFile& note)
{
    const TNotedRun noted{instrumentId, run.processStart};
    const auto ended = std::find_if(endedTries.begin(), endedTries.end(),
                                    [&](const THeldNote& held) { return isSameRun(*held.run, noted); });
    if (ended == endedTries.end())
        return false;
    const QString valueFile = valueFileHoldingValuesOf(run, instrumentId);
    if (valueFile.isEmpty() ||
        isNotedIn(noted, runsNotedElsewhere(links.configuration.getRunDataDirectory(), heldNotes())))
        return false;
    note = std::move(ended->file);
    run.actualValuePath = valueFile;
    endedTries.erase(ended);
    return true;
}

QString TAsciiImportHandler::valueFileHoldingValuesOf(const TImportRun& run, qint64 instrumentId) const
{
    const QDir folder(
        TActualValueFile(links.configuration.getRunDataDirectory()).getFolder(run.processStart));
    for (const QString& name : folder.entryList(QDir::Files | QDir::NoSymLinks, QDir::Name)) {
        const QString path = folder.filePath(name);
        const bool heldByEarlierTry =
            std::any_of(earlierTries.begin(), earlierTries.end(), [&](const THeldNote& held) {
                return QFileInfo(held.valueFilePath).fileName() == name;
            });
        if (isActualValueFileName(name, instrumentId, run.processStart) && !heldByEarlierTry &&
            TActualValueFile::holdsSamples(path, run.samples))
            return path;
    }
    return {};
}

// ---------------------------------------------------------------- notes

namespace {

// The notes of this layout, one for each run being stored, held by their import.
const QString notePattern = QStringLiteral("RunImport-*.pending");
// The one note of the earlier layout, for the whole workspace, held with no lock.
const QString earlierNoteName = QStringLiteral("RunImport.pending");
// An import of the earlier layout stored its run within seconds of writing its note: a note
// a day old was left by an import that ended before its store, whatever program wrote it.
constexpr TDateTime earlierNoteAgeDays = 1.0;
// Far more than the instrument id and the process start take.
constexpr qint64 maxNoteSize = 64;

} // namespace

QString TAsciiImportHandler::noteName(int counter)
{
    return QStringLiteral("RunImport-%1.pending").arg(counter, 2, 10, QLatin1Char('0'));
}

// The process start in full, as the value file's folder and name were made from it.
QByteArray TAsciiImportHandler::noteText(qint64 instrumentId, TDateTime processStart)
{
    return QByteArray::number(instrumentId) + ' ' + QByteArray::number(processStart, 'g', 17);
}

std::optional<TAsciiImportHandler::TNotedRun> TAsciiImportHandler::readNote(const QByteArray& text)
{
    const QList<QByteArray> items = text.split(' ');
    bool instrumentRead = false;
    bool startRead = false;
    const TNotedRun run{items.value(0).toLongLong(&instrumentRead), items.value(1).toDouble(&startRead)};
    if (items.size() != 2 || !instrumentRead || !startRead || !isValidDateTime(run.processStart))
        return std::nullopt;
    return run;
}

std::optional<TAsciiImportHandler::TNotedRun> TAsciiImportHandler::readNoteFile(const QString& path)
{
    QFile note(path);
    if (!QFileInfo(path).isFile() || !note.open(QIODevice::ReadOnly))
        return std::nullopt;
    return readNote(note.read(maxNoteSize));
}

bool TAsciiImportHandler::isSameRun(const TNotedRun& run, const TNotedRun& other)
{
    return run.instrumentId == other.instrumentId && run.processStart == other.processStart;
}

bool TAsciiImportHandler::isNotedIn(const TNotedRun& run, const std::vector<TNotedRun>& notes)
{
    return std::any_of(notes.begin(), notes.end(),
                       [&](const TNotedRun& noted) { return isSameRun(run, noted); });
}

bool TAsciiImportHandler::removeValueFilesOfEndedImports()
{
    const bool settled = settleEndedImports();
    endedTries.clear();
    return settled;
}

// A note whose lock can be taken was left by an import that has ended: it is held while its
// run's files are looked at, so that no other program looks at them at the same time, and
// removed once they are settled.  Its run's files stay while another program holds a note
// of the same run: one of them may be that import's.  This program's notes of earlier tries
// are looked at with them, and those whose files stay are held on for the next try; the
// notes of ended imports whose files stay, for the import that follows.
bool TAsciiImportHandler::settleEndedImports()
{
    const QString folder = links.configuration.getRunDataDirectory();
    THeldFile::removeUnfinished(folder);
    endedTries.clear();
    QStringList own = heldNotes();
    std::vector<THeldNote> left = std::exchange(earlierTries, {});
    for (const QString& name : QDir(folder).entryList({notePattern}, QDir::Files | QDir::System)) {
        THeldFile note;
        QByteArray text;
        if (note.open(folder + name, text) == THeldFile::TOpening::Held) {
            own << folder + name;
            left.push_back({std::move(note), readNote(text), QString()});
        }
    }
    TLockWaitSeries lockWaits(links.runs, leftoverLockWaitMs);
    bool settled = true;
    for (THeldNote& note : left) {
        if (note.run && !lockWaits([&] { return removeValueFilesOfNotedRun(*note.run, own); })) {
            settled = false;
            (note.valueFilePath.isEmpty() ? endedTries : earlierTries).push_back(std::move(note));
            continue;
        }
        // One that cannot be removed is looked at again the next time.  A removed one's name
        // may be taken by another import's note at once.
        const QString path = note.file.path();
        if (note.file.remove())
            own.removeOne(path);
        else
            settled = false;
    }
    return lockWaits([&] { return removeEarlierLayoutNote(folder, own); }) && settled;
}

// The runs of the notes that another program holds; those at the paths `own` are this
// program's, which it holds itself.
std::vector<TAsciiImportHandler::TNotedRun> TAsciiImportHandler::runsNotedElsewhere(const QString& folder,
                                                                                   const QStringList& own)
{
    std::vector<TNotedRun> held;
    for (const QString& name : QDir(folder).entryList({notePattern}, QDir::Files | QDir::System)) {
        THeldFile note;
        QByteArray text;
        if (own.contains(folder + name) || note.open(folder + name, text) != THeldFile::TOpening::HeldElsewhere)
            continue;
        if (const std::optional<TNotedRun> run = readNoteFile(folder + name))
            held.push_back(*run);
    }
    return held;
}

// A note dated ahead of this program's clock (written by a computer whose clock is ahead)
// is dated anew, so that its day counts from now: until then its program may still store
// the run it names.
bool TAsciiImportHandler::removeEarlierLayoutNote(const QString& folder, const QStringList& own)
{
    const QString path = folder + earlierNoteName;
    const QFileInfo note(path);
    if (!note.exists())
        return true;
    const TDateTime age = clock.now() - fromQDateTime(note.lastModified());
    if (age < 0) {
        QFile dated(path);
        if (dated.open(QIODevice::ReadWrite))
            dated.setFileTime(toQDateTime(clock.now()), QFileDevice::FileModificationTime);
        return false;
    }
    if (age < earlierNoteAgeDays)
        return false;
    const std::optional<TNotedRun> run = readNoteFile(path);
    if (run && !removeValueFilesOfNotedRun(*run, own))
        return false;
    return QFile::remove(path);
}

// Under the lock in which every store looks at its value file: a file is gone before a store
// can look at it, or named by the run stored.  The notes held elsewhere are looked at again
// there, where no store can begin: an import of the same run that began after the notes were
// first listed is seen, and its files stay.
bool TAsciiImportHandler::removeValueFilesOfNotedRun(const TNotedRun& run, const QStringList& own)
{
    const QString folder = links.configuration.getRunDataDirectory();
    const TActualValueFile files(folder);
    const auto isRunFile = [&](const QString& name) {
        return isActualValueFileName(name, run.instrumentId, run.processStart);
    };
    return links.runs.whileNoRunIsStored([&] {
        return !isNotedIn(run, runsNotedElsewhere(folder, own)) &&
               files.removeUnnamedFiles(run.processStart, isRunFile, links.runs);
    });
}
