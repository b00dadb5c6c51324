#pragma once

#include "tests/support/EncipheredRunFileWriter.h"
#include "tests/support/InstalledProgramFixture.h"
#include "tests/support/RecordingWindow.h"

#include "comm/ActualValueFileClass.h"
#include "comm/AsciiImportHandlerClass.h"
#include "comm/RunManagerClass.h"
#include "data/InstallationSettingsClass.h"
#include "data/ProductManagerClass.h"
#include "data/ResultCodeManagerClass.h"
#include "data/SimpleJsonClass.h"
#include "data/UserManagerClass.h"
#include "platform/Windows1252.h"

#include <QDir>
#include <QList>
#include <memory>
#include <zlib.h>

// The installed program (users USR000 to USR008, products PRG001 to PRG008, result codes
// RRC001 to RRC004 and BRC001 to BRC004, Velocor K4 at bus addresses 1 and 2 with the serial
// numbers 00000001 and 00000002, the network centrifuge "Meridane 200 Netzwerk" at 127.0.0.1)
// with run protocol files written into a folder of the test.
class RunImportFixture : public TInstalledProgramFixture
{
protected:
    void SetUp() override
    {
        TInstalledProgramFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(QDir().mkpath(filesFolder()));
        TInstallationSettings settings;
        ASSERT_TRUE(settings.load(TInstallationSettings::fileName(TProgramFolder(programFolder()))));
        writer = std::make_unique<TEncipheredRunFileWriter>(settings.runFilePassPhrase());
    }

    QString filesFolder() const { return commonData() + QStringLiteral("protocols/"); }
    QString importFolder() const { return dataFolder() + QStringLiteral("Reports/RunLogs/Imports/"); }
    QString runDataFolder() const { return dataFolder() + QStringLiteral("RunData/"); }

    // The value file an import writes for a run of the instrument, by its counter and its
    // process start ("yyyymmddhhnnss").
    static QString importValueFileName(int counter, qint64 instrumentId, const QString& start)
    {
        return QStringLiteral("%1%2-%3.log")
            .arg(counter, 2, 10, QLatin1Char('0'))
            .arg(instrumentId, 4, 10, QLatin1Char('0'))
            .arg(start);
    }
    // What a note beside the run-data folders says of the run whose value file its import
    // wrote: its instrument and its process start in full.
    static QByteArray notedRun(qint64 instrumentId, TDateTime processStart)
    {
        return QByteArray::number(instrumentId) + ' ' + QByteArray::number(processStart, 'g', 17);
    }
    // The notes of this layout that imports left or hold.
    QStringList importNotes() const
    {
        return QDir(runDataFolder()).entryList({QStringLiteral("RunImport-*.pending")}, QDir::Files);
    }

    // Lines in the program's 8-bit text, each ending CR LF.
    static QList<QByteArray> bytesOf(const QStringList& lines)
    {
        QList<QByteArray> bytes;
        for (const QString& line : lines)
            bytes << toWindows1252(line);
        return bytes;
    }

    QString writeProtocol(const QString& name, const QByteArray& content)
    {
        const QString path = filesFolder() + name;
        writeFile(path, content);
        return path;
    }
    QString writePlain(const QString& name, const QStringList& lines)
    {
        return writeProtocol(name, TEncipheredRunFileWriter::joined(bytesOf(lines)));
    }
    QString writeEnciphered(const QString& name, const QStringList& lines)
    {
        return writeProtocol(name, writer->file(bytesOf(lines)));
    }
    // Six runs of the first Velocor a minute apart, each with two samples.
    QStringList writeSixProtocols();

    // Imports the files and gives their statuses.
    std::vector<qint32> import(const QStringList& paths)
    {
        AsciiImportHandler->importFiles(paths);
        std::vector<qint32> statuses;
        for (int i = 0; i < paths.size(); ++i)
            statuses.push_back(AsciiImportHandler->getImportStatus(i));
        return statuses;
    }
    qint32 importOne(const QString& path) { return import({path}).front(); }

    // The one run this test stored, read back; nil (and a failure) when there is not
    // exactly one.
    const TRunInformation* onlyNewRun()
    {
        const std::vector<qint64> ids = newRunIds();
        EXPECT_EQ(ids.size(), 1u);
        if (ids.size() != 1)
            return nullptr;
        return loadRun(ids.front());
    }
    const TRunInformation* loadRun(qint64 id)
    {
        RunManager->releaseRun(id);
        EXPECT_TRUE(RunManager->loadStoredRun(id));
        return RunManager->findRun(id);
    }

    // Each run stored since the test began with its values in the one file of May 2023 that
    // it names, and no value file or note besides.
    void expectEveryRunWithItsValues(std::size_t runs)
    {
        const QString folder = runDataFolder() + QStringLiteral("2023-05/");
        const std::vector<qint64> ids = newRunIds();
        ASSERT_EQ(ids.size(), runs) << "stored twice, or not at all";
        QStringList named;
        for (const qint64 id : ids) {
            const TRunInformation* run = loadRun(id);
            ASSERT_TRUE(run);
            TActualValueSamples samples;
            EXPECT_TRUE(TActualValueFile::read(folder + run->LOGFILE, samples))
                << "run " << id << " lost its value file " << run->LOGFILE.toStdString();
            EXPECT_EQ(samples.size(), 2u);
            named << run->LOGFILE;
        }
        named.sort();
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), named);
        EXPECT_TRUE(importNotes().isEmpty());
    }

    // Takes the runs this test stored out of the database behind the program's back, so
    // that the same protocol is stored again rather than found stored.
    void forgetNewRuns()
    {
        for (const qint64 id : newRunIds())
            alterDatabase(QStringLiteral("DELETE FROM RUNS WHERE ID = %1").arg(id));
    }

    static qint64 seconds(TDateTime time) { return roundHalfEven(time * 86400.0); }

    qint64 productId(const char* barcode) const
    {
        return ProductManager->getProductIdByBarcode(QString::fromLatin1(barcode));
    }
    qint64 userId(const char* barcode) const
    {
        return UserManager->getUserIdByBarcode(QString::fromLatin1(barcode));
    }
    qint64 bagResultId(const char* barcode) const
    {
        return ResultCodeManager->getBagResultIdByBarcode(QString::fromLatin1(barcode));
    }
    qint64 runResultId(const char* barcode) const
    {
        return ResultCodeManager->getRunResultIdByBarcode(QString::fromLatin1(barcode));
    }

    std::unique_ptr<TEncipheredRunFileWriter> writer;
};

// A run of the first Velocor with two bags, process start 1 May 2023 14:05, as the export
// writes it (version 2, ';').
inline QStringList goodProtocol()
{
    return {QStringLiteral("<P>"),
            QStringLiteral("Velocor K4;00000001;USR001;USR002;PRG001;B001;B002;010520231405"),
            QStringLiteral("<V>"),
            QStringLiteral("-"),
            QStringLiteral("<I>"),
            QStringLiteral("00'00'00;0;22"),
            QStringLiteral("00'00'10;1200;21"),
            QStringLiteral("<F>"),
            QStringLiteral("00'05'30;E-12;Unwucht"),
            QStringLiteral("<B>"),
            QStringLiteral("B001;BRC001;Gerinnsel")};
}

inline QStringList RunImportFixture::writeSixProtocols()
{
    QStringList protocols;
    for (int i = 0; i < 6; ++i) {
        QStringList lines = goodProtocol();
        lines[1].replace(QStringLiteral("010520231405"), QStringLiteral("0105202314%1").arg(10 + i));
        protocols << writePlain(QStringLiteral("p%1.QXP").arg(i), lines);
    }
    return protocols;
}
