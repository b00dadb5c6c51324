// The layers of a run protocol file before its sections: plain and enciphered files with
// their checksum, the version and the separator of every file on its own, the store, the
// copy in the import folder and the notices to the windows.
#include "tests/comm/runimport/RunImportFixture.h"
#include "tests/support/ClosedFileWatch.h"
#include "tests/support/HeldDatabaseLock.h"

#include "data/HeldFileClass.h"
#include "platform/PrivateFiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <cerrno>
#include <chrono>
#include <sys/file.h>
#include <thread>

namespace {

// Long enough for a loaded machine to write a value file; the wait ends as soon as it is.
constexpr int valueFileWaitMs = 60000;

using RunFileLayers = RunImportFixture;

// The good protocol in the first version's markers.
QStringList firstVersionProtocol()
{
    QStringList lines = goodProtocol();
    for (QString& line : lines)
        if (line.startsWith(u'<') && line.endsWith(u'>'))
            line = line.mid(1, line.size() - 2);
    return lines;
}

TEST_F(RunFileLayers, EachFileImportsWithTheStatusOfItsLayers)
{
    const QList<QByteArray> plain = bytesOf(goodProtocol());
    const QList<QByteArray> enciphered = writer->encipher(plain);
    const QByteArray checksum = TEncipheredRunFileWriter::checksumLine(enciphered);
    const auto file = [&](QList<QByteArray> lines, const QByteArray& last) {
        lines << last;
        return TEncipheredRunFileWriter::joined(lines);
    };
    QList<QByteArray> oneCharacterChanged = enciphered;
    oneCharacterChanged[3][2] = oneCharacterChanged[3][2] == 'A' ? 'B' : 'A';
    QList<QByteArray> noBase64 = enciphered;
    noBase64[3][2] = '*';
    QList<QByteArray> truncated = enciphered.mid(0, 6);
    TEncipheredRunFileWriter otherPhrase("0000000000");
    QStringList plainWithDollarEnd = goodProtocol();
    plainWithDollarEnd << QStringLiteral("<F>") << QStringLiteral("$1234ABCD");

    struct Case
    {
        const char* name;
        QByteArray content;
        qint32 expected;
    };
    const Case cases[] = {
        {"plain, second version", TEncipheredRunFileWriter::joined(plain), 0},
        {"plain, first version", TEncipheredRunFileWriter::joined(bytesOf(firstVersionProtocol())), 0},
        {"plain whose last line begins with $", TEncipheredRunFileWriter::joined(bytesOf(plainWithDollarEnd)),
         0},
        {"enciphered", file(enciphered, checksum), 0},
        {"one Base64 character changed", file(oneCharacterChanged, checksum), risEncryptedLayer},
        {"no Base64 character, checksum over it",
         file(noBase64, TEncipheredRunFileWriter::checksumLine(noBase64)), risEncryptedLayer},
        {"the rejection marker", file(enciphered, TAsciiImportHandler::rejectedChecksum), risEncryptedLayer},
        {"checksum changed",
         file(enciphered, "$" + QByteArray::number(checksum.mid(1).toUInt(nullptr, 16) ^ 1, 16)),
         risEncryptedLayer},
        {"checksum no number", file(enciphered, "$12G4"), risEncryptedLayer},
        {"checksum longer than 32 bits", file(enciphered, "$1" + checksum.mid(1)), risEncryptedLayer},
        {"cut off with its checksum", TEncipheredRunFileWriter::joined(truncated), risNoVersion},
        {"another pass phrase: garbage lines", otherPhrase.file(plain), risNoVersion},
        {"empty", QByteArray(), risNoVersion},
        {"a single line", "<P>\r\n", risNoSeparator},
        {"no separator before the date", "<P>\r\n010520231405\r\n", risNoSeparator},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<qint64> before = newRunIds();
        const QString path = writeProtocol(QStringLiteral("run.QXP"), c.content);
        EXPECT_EQ(importOne(path), c.expected);
        EXPECT_EQ(newRunIds().size(), before.size() + (c.expected == 0 ? 1 : 0));
        EXPECT_EQ(QFileInfo::exists(importFolder() + "run.QXP"), c.expected == 0);
        QFile::remove(importFolder() + "run.QXP");
        forgetNewRuns();
    }
}

TEST_F(RunFileLayers, AnEncipheredFileStoresItsRunWithItsActualValues)
{
    EXPECT_EQ(importOne(writeEnciphered(QStringLiteral("20230501_140500_00.QXP"), goodProtocol())), 0);
    const TRunInformation* run = onlyNewRun();
    ASSERT_TRUE(run);
    EXPECT_EQ(run->PRODUCT_ID, productId("PRG001"));
    ASSERT_EQ(run->getBagCount(), 2);
    EXPECT_EQ(run->getBag(0)->BAG_RESULT_ID, bagResultId("BRC001"));
    ASSERT_EQ(run->getRunErrorCount(), 1);
    EXPECT_EQ(run->getRunError(0)->ERROR_CODE, 12);
    const TDateTime start = encodeDateTime(2023, 5, 1, 14, 5, 0);
    EXPECT_EQ(seconds(run->getRunError(0)->ERROR_TIME), seconds(start) + 330);
    const qint64 instrument = run->INSTRUMENT_ID;
    EXPECT_EQ(run->LOGFILE,
              QStringLiteral("00%1-20230501140500.log").arg(instrument, 4, 10, QLatin1Char('0')));
    TActualValueSamples samples;
    ASSERT_TRUE(TActualValueFile::read(dataFolder() + "RunData/2023-05/" + run->LOGFILE, samples));
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(seconds(samples[1].time), seconds(start) + 10);
    EXPECT_EQ(samples[1].rpm, 1200);
    EXPECT_EQ(samples[1].temperature, 21);
    // The copy marks the file as imported.
    EXPECT_EQ(readFile(importFolder() + "20230501_140500_00.QXP"),
              readFile(filesFolder() + "20230501_140500_00.QXP"));
}

// Also a file that follows a good one needs its own first line.
TEST_F(RunFileLayers, EveryFileIsReadOnItsOwnAndEveryWindowHearsOfEach)
{
    TRecordingWindow first;
    TRecordingWindow second;
    AsciiImportHandler->registerNotificationWindow(&first);
    AsciiImportHandler->registerNotificationWindow(&second);
    AsciiImportHandler->registerNotificationWindow(&first);
    QStringList semicolonFirst = goodProtocol();
    QStringList commaSecond = goodProtocol();
    for (QString& line : commaSecond)
        line.replace(u';', u',');
    const QString good = writePlain(QStringLiteral("a.QXP"), semicolonFirst);
    const QString noMarker = writePlain(QStringLiteral("b.QXP"), goodProtocol().mid(1));
    const QString commas = writePlain(QStringLiteral("c.QXP"), commaSecond);
    const QString missing = filesFolder() + QStringLiteral("d.QXP");

    EXPECT_EQ(import({good, noMarker, commas, missing}),
              (std::vector<qint32>{0, risNoVersion, 0, risUnreadable}));
    const std::vector<TRecordingWindow::TMessage> expected{
        {runImportMessage, runImportFileDone, 0},
        {runImportMessage, runImportFileDone, 1},
        {runImportMessage, runImportFileDone, 2},
        {runImportMessage, runImportFileDone, 3},
    };
    EXPECT_EQ(first.take(), expected);
    EXPECT_EQ(second.take(), expected);
    EXPECT_EQ(AsciiImportHandler->getImportStatus(4), -1);

    AsciiImportHandler->unregisterNotificationWindow(&first);
    import({good});
    EXPECT_TRUE(first.take().empty());
    EXPECT_EQ(second.take().size(), 1u);
}

TEST_F(RunFileLayers, TheChecksumOfALongFileCoversTheLengthModulo65536)
{
    QStringList lines = goodProtocol();
    lines << QStringLiteral("<F>");
    // One-item lines, which the F section passes over: some 100 kB enciphered.
    for (int i = 0; i < 3000; ++i)
        lines << QStringLiteral("Kein Überwachungsfehler");
    QList<QByteArray> enciphered = writer->encipher(bytesOf(lines));
    const QByteArray partial = TEncipheredRunFileWriter::checksumLine(enciphered);
    const QByteArray text = TEncipheredRunFileWriter::joined(enciphered);
    ASSERT_GT(text.size(), 65536);
    const uLong whole =
        crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(text.constData()), uInt(text.size()));
    const QByteArray wholeLine = "$" + QByteArray::number(quint32(whole), 16);

    EXPECT_EQ(importOne(writeProtocol(QStringLiteral("long.QXP"), text + partial + "\r\n")), 0);
    EXPECT_EQ(importOne(writeProtocol(QStringLiteral("whole.QXP"), text + wholeLine + "\r\n")),
              risEncryptedLayer);
}

TEST_F(RunFileLayers, FilesBeyondTheSizesOfAProtocolAreNotRead)
{
    QStringList longLine = goodProtocol();
    longLine << QStringLiteral("<F>") << QString(TAsciiImportHandler::maxLineLength + 1, u'x');
    EXPECT_EQ(importOne(writePlain(QStringLiteral("line.QXP"), longLine)), risUnreadable);

    QByteArray manyLines = TEncipheredRunFileWriter::joined(bytesOf(goodProtocol()));
    manyLines += QByteArray(TAsciiImportHandler::maxLineCount, '\n');
    EXPECT_EQ(importOne(writeProtocol(QStringLiteral("lines.QXP"), manyLines)), risUnreadable);
    EXPECT_TRUE(newRunIds().empty());
}

// A run is stored once, however often and under whatever name its protocol is read in: a
// later import finds the stored run and only makes the copy that marks the file imported.
TEST_F(RunFileLayers, AProtocolReadInAgainIsStoredOnce)
{
    const QString first = writePlain(QStringLiteral("20230501_140500_00.QXP"), goodProtocol());
    const QString renamed = writeEnciphered(QStringLiteral("umbenannt.VXP"), goodProtocol());
    EXPECT_EQ(import({first, renamed}), (std::vector<qint32>{0, 0}));
    EXPECT_EQ(importOne(first), 0);
    ASSERT_EQ(newRunIds().size(), 1u);
    EXPECT_TRUE(QFileInfo::exists(importFolder() + "umbenannt.VXP"));
    const QDir values(dataFolder() + "RunData/2023-05");
    EXPECT_EQ(values.entryList(QDir::Files).size(), 1);

    // An import that ended between the store and the copy leaves the file without its copy,
    // so it is offered again: its run is not stored again, and the copy is made.
    QFile::remove(importFolder() + "20230501_140500_00.QXP");
    EXPECT_EQ(importOne(first), 0);
    EXPECT_TRUE(QFileInfo::exists(importFolder() + "20230501_140500_00.QXP"));
    const TRunInformation* run = onlyNewRun();
    ASSERT_TRUE(run);
    EXPECT_EQ(values.entryList(QDir::Files), QStringList{run->LOGFILE});

    // Another run of the same start on the same centrifuge is a run of its own.
    QStringList otherBags = goodProtocol();
    otherBags[1].replace(QStringLiteral("B001;B002"), QStringLiteral("B003"));
    otherBags.removeLast();
    EXPECT_EQ(importOne(writePlain(QStringLiteral("andere.QXP"), otherBags)), 0);
    EXPECT_EQ(newRunIds().size(), 2u);
}

// An import that ended after it wrote a run's value file and before the run was stored left
// the file with its note, which no program holds any more: the next import removes the
// files of that run that no stored run names.  A note that an import of another program
// holds keeps its run's files, also from a note of the same run whose import ended; once
// that import has ended too, the next import takes up both.
TEST_F(RunFileLayers, AnImportRemovesTheValueFilesOfImportsThatEndedAndLeavesHeldOnes)
{
    ASSERT_EQ(importOne(writePlain(QStringLiteral("a.QXP"), goodProtocol())), 0);
    const TRunInformation* run = onlyNewRun();
    ASSERT_TRUE(run);
    const qint64 instrument = run->INSTRUMENT_ID;
    const TDateTime heldStart = encodeDateTime(2023, 5, 1, 15, 0, 0);
    const QString folder = runDataFolder() + "2023-05/";
    const QString left = importValueFileName(1, instrument, QStringLiteral("20230501140500"));
    const QString held = importValueFileName(0, instrument, QStringLiteral("20230501150000"));
    const QString fieldbus = QStringLiteral("F0001C01D20230501140500.log");
    for (const QString& name : {left, held, fieldbus})
        writeFile(folder + name, "[]");
    writeFile(runDataFolder() + "RunImport-07.pending",
              notedRun(instrument, encodeDateTime(2023, 5, 1, 14, 5, 0)));
    writeFile(runDataFolder() + "RunImport-08.pending", notedRun(instrument, heldStart));
    THeldFile heldNote;
    ASSERT_EQ(heldNote.create(
                  runDataFolder(), [](int) { return QStringLiteral("RunImport-01.pending"); },
                  notedRun(instrument, heldStart)),
              THeldFile::TCreation::Created);

    EXPECT_TRUE(import({}).empty());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{run->LOGFILE, held, fieldbus}));
    EXPECT_EQ(importNotes(), (QStringList{"RunImport-01.pending", "RunImport-08.pending"}));

    heldNote.release();
    EXPECT_TRUE(import({}).empty());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{run->LOGFILE, fieldbus}));
    EXPECT_TRUE(importNotes().isEmpty());
}

// Another program's import of the same run begins while an import looks at a note left
// behind: its note and value file come after the notes were listed, before the files are
// removed.  Both value files stay until neither import holds its note.
TEST_F(RunFileLayers, AnImportOfTheSameRunBegunMeanwhileKeepsItsValueFile)
{
    ASSERT_EQ(importOne(writePlain(QStringLiteral("a.QXP"), goodProtocol())), 0);
    const TRunInformation* run = onlyNewRun();
    ASSERT_TRUE(run);
    static qint64 instrument = 0;
    instrument = run->INSTRUMENT_ID;
    static QString folder;
    folder = runDataFolder();
    const QString left = importValueFileName(0, instrument, QStringLiteral("20230501160000"));
    static QString fresh;
    fresh = importValueFileName(1, instrument, QStringLiteral("20230501160000"));
    writeFile(folder + "2023-05/" + left, "[]");
    writeFile(folder + "RunImport-07.pending", notedRun(instrument, encodeDateTime(2023, 5, 1, 16, 0, 0)));
    // The other import begins at the first lock that the import looking at the notes takes.
    static THeldFile otherNote;
    static bool begun = false;
    begun = false;
    THeldFile::installLock([](int descriptor, int operation) {
        if (!begun) {
            begun = true;
            EXPECT_EQ(otherNote.create(
                          folder, [](int) { return QStringLiteral("RunImport-02.pending"); },
                          notedRun(instrument, encodeDateTime(2023, 5, 1, 16, 0, 0))),
                      THeldFile::TCreation::Created);
            writeFile(folder + "2023-05/" + fresh, "[]");
        }
        return ::flock(descriptor, operation);
    });
    const auto restore = qScopeGuard([] {
        THeldFile::installLock(nullptr);
        otherNote.release();
    });

    EXPECT_TRUE(import({}).empty());
    ASSERT_TRUE(begun);
    EXPECT_EQ(QDir(folder + "2023-05/").entryList(QDir::Files), (QStringList{run->LOGFILE, left, fresh}));
}

// The note of the earlier layout: one for the workspace, which its import held with no lock.
// Such an import stored its run within seconds, so the note is taken up only once it is a
// day old; until then a program of the earlier version may still store the run it names.  A
// note dated ahead, by a computer whose clock is ahead, counts its day from when it is seen.
TEST_F(RunFileLayers, ANoteOfTheEarlierLayoutIsTakenUpOnceItIsADayOld)
{
    const QString folder = runDataFolder() + "2023-05/";
    const QString left = importValueFileName(0, 1, QStringLiteral("20230501140500"));
    const QString note = runDataFolder() + "RunImport.pending";
    const auto setWritten = [&](const QDateTime& time) {
        QFile written(note);
        ASSERT_TRUE(written.open(QIODevice::ReadWrite));
        ASSERT_TRUE(written.setFileTime(time, QFileDevice::FileModificationTime));
    };
    const std::pair<const char*, qint64> cases[] = {{"written now", 0}, {"dated two days ahead", 2}};
    for (const auto& [what, daysAhead] : cases) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(QDir().mkpath(folder));
        writeFile(folder + left, "[]");
        writeFile(note, notedRun(1, encodeDateTime(2023, 5, 1, 14, 5, 0)));
        setWritten(QDateTime::currentDateTime().addDays(daysAhead));

        const QDateTime seen = QDateTime::currentDateTime();
        EXPECT_TRUE(import({}).empty());
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{left});
        ASSERT_TRUE(QFileInfo::exists(note));
        EXPECT_LE(QFileInfo(note).lastModified(), seen.addSecs(60)) << "still dated ahead";

        setWritten(QDateTime::currentDateTime().addDays(-1).addSecs(-60));
        EXPECT_TRUE(import({}).empty());
        EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(note));
    }
}

// Something takes the run's value file away, or writes other values under its name, between
// its import's write and the store: the run is not stored without the values it brought, and
// the import leaves no value file that no run names.
TEST_F(RunFileLayers, ARunIsNotStoredWithoutTheValueFileItsImportWrote)
{
    const struct
    {
        const char* name;
        std::function<void(const QString& path)> meddle;
    } cases[] = {
        {"removed", [](const QString& path) { QFile::remove(path); }},
        {"written over",
         [](const QString& path) {
             QFile file(path);
             if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                 file.write("[]");
         }},
    };
    const QString folder = runDataFolder() + "2023-05/";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name) + QStringLiteral(".QXP");
        const QString protocol = writePlain(name, goodProtocol());
        const QStringList before = QDir(folder).entryList(QDir::Files);
        // Watched from before the import writes in it.
        ASSERT_TRUE(makePrivatePath(folder));
        TClosedFileWatch written(folder);
        ASSERT_TRUE(written.isWatching());
        // The store waits for another connection's lock until the value file is meddled with,
        // once the import has written it whole.
        auto lock = std::make_unique<THeldDatabaseLock>(databaseFile());
        ASSERT_TRUE(lock->isHeld());
        std::thread meddler([&] {
            const QString valueFile = written.awaitClosed(QDeadlineTimer(valueFileWaitMs));
            if (!valueFile.isEmpty())
                c.meddle(folder + valueFile);
            lock.reset();
        });
        const TLockWaitScope wait(*RunManager, valueFileWaitMs);
        const qint32 status = importOne(protocol);
        meddler.join();
        EXPECT_EQ(status, risValueFileLost);
        EXPECT_TRUE(newRunIds().empty());
        EXPECT_FALSE(QFileInfo::exists(importFolder() + name));
        EXPECT_TRUE(importNotes().isEmpty());
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), before);
    }
}

// Another program holds the database's write lock for as long as it likes (a backup, a large
// import, a database tool left inside a transaction).  An import of six protocols waits for it
// once: after the first refused store the others do not wait, and each file is told as held
// up by another program.  The start after it waits briefly and leaves every value file under
// its note; once the lock is gone, the next import stores the six once, each with its value
// file and no other file beside them.
TEST_F(RunFileLayers, AnImportUnderALongLockWaitsOnceAndLeavesItsRunsToTheNextImport)
{
    constexpr int lockWaitMs = 1000;
    const QStringList protocols = writeSixProtocols();
    const QString folder = runDataFolder() + "2023-05/";
    {
        THeldDatabaseLock lock(databaseFile());
        ASSERT_TRUE(lock.isHeld());
        const TLockWaitScope wait(*RunManager, lockWaitMs);
        qint64 waitedBefore = DatabaseHandler->getLockWaitedMs();
        EXPECT_EQ(import(protocols), std::vector<qint32>(6, risDatabaseBusy));
        EXPECT_EQ(DatabaseHandler->getLockWaitedMs() - waitedBefore, lockWaitMs) << "waited more than once";
        const QStringList left = QDir(folder).entryList(QDir::Files);
        EXPECT_EQ(left.size(), 6);
        EXPECT_EQ(importNotes().size(), 6);

        // As the next start does.
        waitedBefore = DatabaseHandler->getLockWaitedMs();
        EXPECT_FALSE(AsciiImportHandler->removeValueFilesOfEndedImports());
        EXPECT_EQ(DatabaseHandler->getLockWaitedMs() - waitedBefore, TAsciiImportHandler::leftoverLockWaitMs);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), left);
        EXPECT_EQ(importNotes().size(), 6);
    }
    EXPECT_TRUE(newRunIds().empty());
    EXPECT_EQ(import(protocols), std::vector<qint32>(6, 0));
    expectEveryRunWithItsValues(6);
}

// A person tries the import again and again while the other program keeps its lock: each try
// takes up the note and value file that the one before left of the same protocol, so that
// the folder holds one of each per protocol however often it is tried.  Each note stays held
// in between: another program's start or import leaves it and its file alone.
TEST_F(RunFileLayers, ImportsTriedAgainUnderALockLeaveOneNoteAndValueFilePerProtocol)
{
    const QStringList protocols = writeSixProtocols();
    const QString folder = runDataFolder() + "2023-05/";
    {
        THeldDatabaseLock lock(databaseFile());
        ASSERT_TRUE(lock.isHeld());
        const TLockWaitScope noWait(*RunManager, 0);
        for (int attempt = 1; attempt <= 3; ++attempt) {
            SCOPED_TRACE(attempt);
            EXPECT_EQ(import(protocols), std::vector<qint32>(6, risDatabaseBusy));
            EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 6);
            const QStringList notes = importNotes();
            EXPECT_EQ(notes.size(), 6);
            for (const QString& note : notes) {
                THeldFile other;
                QByteArray text;
                EXPECT_EQ(other.open(runDataFolder() + note, text), THeldFile::TOpening::HeldElsewhere)
                    << note.toStdString();
            }
        }
    }
    EXPECT_TRUE(newRunIds().empty());
    EXPECT_EQ(import(protocols), std::vector<qint32>(6, 0));
    expectEveryRunWithItsValues(6);
}

// The program that tried them has ended (it lets go of its notes as its end does), and the
// import is tried again under the same lock: it takes up each of the ended program's notes
// with a value file of the run that holds exactly the protocol's values.  It writes its own
// where the file holds other values, where a running program holds the note, and where a
// running program holds a note of the same run, whose file it might be.  Once the lock is
// gone, each run is stored once with its values and nothing else is left.
TEST_F(RunFileLayers, AnImportUnderALockTakesUpTheNotesOfAnEndedOneWhoseFilesHoldItsValues)
{
    const QStringList protocols = writeSixProtocols();
    const QString folder = runDataFolder() + "2023-05/";
    const std::vector<qint32> busy(6, risDatabaseBusy);
    const struct
    {
        const char* name;
        std::function<void(std::vector<THeldFile>& running)> meddle;
        int files;
        int notes;
    } cases[] = {
        {"ended", [](std::vector<THeldFile>&) {}, 6, 6},
        {"its files written over",
         [&](std::vector<THeldFile>&) {
             for (const QString& name : QDir(folder).entryList(QDir::Files))
                 writeFile(folder + name, "[]");
         },
         12, 12},
        {"its notes held by a running program since",
         [&](std::vector<THeldFile>& running) {
             for (const QString& name : importNotes()) {
                 QByteArray text;
                 EXPECT_EQ(running.emplace_back().open(runDataFolder() + name, text),
                           THeldFile::TOpening::Held);
             }
         },
         12, 12},
        {"a running program holding notes of the same runs",
         [&](std::vector<THeldFile>& running) {
             for (const QString& name : importNotes()) {
                 QFile note(runDataFolder() + name);
                 ASSERT_TRUE(note.open(QIODevice::ReadOnly));
                 const QString other = QStringLiteral("RunImport-5%1.pending").arg(running.size());
                 EXPECT_EQ(running.emplace_back().create(
                               runDataFolder(), [&](int) { return other; }, note.readAll()),
                           THeldFile::TCreation::Created);
             }
         },
         12, 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            THeldDatabaseLock lock(databaseFile());
            ASSERT_TRUE(lock.isHeld());
            const TLockWaitScope noWait(*RunManager, 0);
            EXPECT_EQ(import(protocols), busy);
            AsciiImportHandler->letGoOfEarlierTries();
            std::vector<THeldFile> running;
            c.meddle(running);
            const QStringList before = QDir(folder).entryList(QDir::Files);
            ASSERT_EQ(before.size(), 6);

            EXPECT_EQ(import(protocols), busy);
            const QStringList after = QDir(folder).entryList(QDir::Files);
            EXPECT_EQ(after.size(), c.files);
            EXPECT_EQ(importNotes().size(), c.notes);
            for (const QString& name : before)
                EXPECT_TRUE(after.contains(name)) << name.toStdString();
        }
        EXPECT_EQ(import(protocols), std::vector<qint32>(6, 0));
        expectEveryRunWithItsValues(6);
        forgetNewRuns();
        ASSERT_TRUE(QDir(folder).removeRecursively());
    }
}

// On a share whose file locks fail (no lock service), no note can hold a value file: the
// import stores no run with actual values, says why, and leaves nothing behind.
TEST_F(RunFileLayers, AFolderWhoseLocksFailTakesNoRunWithValuesAndSaysSo)
{
    THeldFile::installLock([](int, int) {
        errno = ENOLCK;
        return -1;
    });
    const auto restore = qScopeGuard([] { THeldFile::installLock(nullptr); });
    EXPECT_EQ(importOne(writePlain(QStringLiteral("share.QXP"), goodProtocol())), risFilesNotLockable);
    EXPECT_TRUE(newRunIds().empty());
    EXPECT_FALSE(QFileInfo::exists(importFolder() + "share.QXP"));
    EXPECT_TRUE(QDir(runDataFolder() + "2023-05").entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(importNotes().isEmpty());
}

// The database refuses every run: the file counts as not imported and leaves nothing behind.
TEST_F(RunFileLayers, ARunTheDatabaseRefusesIsNotImported)
{
    alterDatabase(
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON RUNS BEGIN SELECT RAISE(ABORT, 'no'); END"));
    EXPECT_EQ(importOne(writePlain(QStringLiteral("refused.QXP"), goodProtocol())), risNotStored);
    EXPECT_FALSE(QFileInfo::exists(importFolder() + "refused.QXP"));
    EXPECT_TRUE(QDir(dataFolder() + "RunData/2023-05").entryList(QDir::Files).isEmpty());
}

} // namespace
