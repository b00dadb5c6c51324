// The run-file import of 1,000 enciphered run protocols in turns with the same 1,000 runs
// as plain protocols, each stored with its actual-value file into the installed program's
// database, by CPU time; the ratio is printed at the end.  The installation and the
// protocols lie in a memory-backed folder, so that no sync of a busy disk weighs in.  Every
// side starts from the database and the data folder as the installation left them, and
// every file must be imported.
#include "FigureReporterClass.h"
#include "InTurns.h"
#include "MemoryFolder.h"
#include "comm/AsciiImportHandlerClass.h"
#include "data/InstallationSettingsClass.h"
#include "data/ProgramErrorHandlerClass.h"
#include "platform/ProgramFolder.h"
#include "platform/Windows1252.h"
#include "tests/support/EncipheredRunFileWriter.h"
#include "ui/main/BootManagerClass.h"
#include "ui/main/ProgramObjects.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <sqlite3.h>
#include <string>

namespace {

constexpr int fileCount = 1000;
constexpr int samplesPerRun = 60;
constexpr int bagsPerRun = 4;

// The installed program booted in a folder of its own, with the protocols beside it.
class TInstalledProgram
{
public:
    TInstalledProgram() : dir(memoryFolder() + QStringLiteral("/bench-XXXXXX"))
    {
        const QString programFolder = dir.filePath(QStringLiteral("bin/"));
        for (const char* sub : {"DefaultData", "Help"}) {
            QDir().mkpath(programFolder + sub);
            const QDir source(QStringLiteral(QUORLANE_BIN_DIR "/") + QLatin1String(sub));
            for (const QString& name : source.entryList(QDir::Files))
                QFile::copy(source.filePath(name), programFolder + sub + u'/' + name);
        }
        const QString commonData = dir.filePath(QStringLiteral("share/"));
        QDir().mkpath(commonData);
        createProgramObjects(TProgramFolder(programFolder), dir.filePath("config.reg"), commonData);
        // The first start creates the data folder, the second runs on it.
        BootManager->executeBootSequence();
        BootManager->createLocalDataDirectory();
        createProgramObjects(TProgramFolder(programFolder), dir.filePath("config.reg"), commonData);
        BootManager->executeBootSequence();
        booted = ProgramErrorHandler->succeeded();
        if (!booted) {
            TProgramErrorObject error;
            ProgramErrorHandler->getFirstError(error);
            std::fprintf(stderr, "boot failed with code %d\n", int(error.code));
        }
        TInstallationSettings settings;
        settings.load(TInstallationSettings::fileName(TProgramFolder(programFolder)));
        writeProtocols(TEncipheredRunFileWriter(settings.runFilePassPhrase()));
        installedFiles = dataFiles();
        pristineDatabase = dir.filePath(QStringLiteral("installed.data"));
        booted = booted && QFile::copy(ConfigurationHandler->getDatabaseFileName(), pristineDatabase);
    }
    ~TInstalledProgram() { releaseProgramObjects(); }
    TInstalledProgram(const TInstalledProgram&) = delete;
    TInstalledProgram& operator=(const TInstalledProgram&) = delete;

    // The database back as installed, through the program's open connection's file, and
    // every file that an import added to the data folder gone.
    bool restoreInstallation() const
    {
        sqlite3* live = nullptr;
        sqlite3* installed = nullptr;
        bool restored =
            sqlite3_open_v2(ConfigurationHandler->getDatabaseFileName().toUtf8().constData(), &live,
                            SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
            sqlite3_open_v2(pristineDatabase.toUtf8().constData(), &installed, SQLITE_OPEN_READONLY, nullptr) ==
                SQLITE_OK;
        if (restored) {
            sqlite3_backup* backup = sqlite3_backup_init(live, "main", installed, "main");
            restored = backup && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
            restored = sqlite3_backup_finish(backup) == SQLITE_OK && restored;
        }
        sqlite3_close(installed);
        sqlite3_close(live);
        for (const QString& file : dataFiles()) {
            if (!installedFiles.contains(file))
                restored = QFile::remove(file) && restored;
        }
        return restored;
    }

    bool booted = false;
    QStringList plainFiles;
    QStringList encipheredFiles;

private:
    static QSet<QString> dataFiles()
    {
        QSet<QString> files;
        QDirIterator walk(ConfigurationHandler->getDataDirectory(), QDir::Files, QDirIterator::Subdirectories);
        while (walk.hasNext())
            files.insert(walk.next());
        return files;
    }

    // A run of the first Velocor with its bags, a device error, a review, a bag result and
    // a minute of samples.
    static QList<QByteArray> protocol(int index)
    {
        const TDateTime start = encodeDateTime(2024, 3, 5, 6, 0, 0) + index / 1440.0;
        QString process = QStringLiteral("Velocor K4;00000001;USR001;USR002;PRG001;");
        for (int bag = 0; bag < bagsPerRun; ++bag)
            process += QStringLiteral("R%1B%2;").arg(index, 4, 10, QLatin1Char('0')).arg(bag);
        process += formatDateTime(u"ddmmyyyyhhnn", start);
        QStringList lines{QStringLiteral("<P>"), process, QStringLiteral("<V>"), QStringLiteral("-"),
                          QStringLiteral("<I>")};
        for (int sample = 0; sample < samplesPerRun; ++sample)
            lines << QStringLiteral("00'%1'%2;%3;%4")
                         .arg(sample / 6, 2, 10, QLatin1Char('0'))
                         .arg(sample % 6 * 10, 2, 10, QLatin1Char('0'))
                         .arg(sample * 50)
                         .arg(22 - sample / 10);
        lines << QStringLiteral("<F>") << QStringLiteral("00'02'00;E-30;Unwucht")
              << QStringLiteral("00'05'00;F-12;Drehzahlfehler;250rpm") << QStringLiteral("<B>")
              << QStringLiteral("R%1B0;BRC001;Gerinnsel").arg(index, 4, 10, QLatin1Char('0'));
        QList<QByteArray> bytes;
        for (const QString& line : lines)
            bytes << toWindows1252(line);
        return bytes;
    }

    void writeProtocols(const TEncipheredRunFileWriter& writer)
    {
        const QString folder = dir.filePath(QStringLiteral("protocols/"));
        QDir().mkpath(folder);
        for (int i = 0; i < fileCount; ++i) {
            const QList<QByteArray> lines = protocol(i);
            plainFiles << write(folder + QStringLiteral("P%1.QXP").arg(i),
                                TEncipheredRunFileWriter::joined(lines));
            encipheredFiles << write(folder + QStringLiteral("E%1.VXP").arg(i), writer.file(lines));
        }
    }

    static QString write(const QString& path, const QByteArray& content)
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
        return path;
    }

    QTemporaryDir dir;
    QSet<QString> installedFiles;
    QString pristineDatabase;
};

// Made by main, inside the application, and released there.
TInstalledProgram* installedProgram = nullptr;

TInstalledProgram& program()
{
    return *installedProgram;
}

// The installation as it was, off the clock before each side: after the other side's import
// every run would be a twin already stored.
bool restored(benchmark::State& state)
{
    if (program().restoreInstallation())
        return true;
    state.SkipWithError("the installation could not be restored");
    return false;
}

// The first file refused names the error.
bool importedAll(benchmark::State& state, const QStringList& files)
{
    AsciiImportHandler->importFiles(files);
    for (int i = 0; i < files.size(); ++i) {
        if (const qint32 status = AsciiImportHandler->getImportStatus(i); status != 0) {
            const std::string refused =
                files[i].toStdString() + " was not imported (status " + std::to_string(status) + ")";
            state.SkipWithError(refused.c_str());
            return false;
        }
    }
    return true;
}

// The import runs on the calling thread alone, so that thread's CPU time is all its work.
void BM_ImportInTurns(benchmark::State& state)
{
    if (!program().booted) {
        state.SkipWithError("the program did not boot");
        return;
    }
    inTurns(
        state, [&state](std::int64_t) { return importedAll(state, program().encipheredFiles); },
        [&state](std::int64_t) { return importedAll(state, program().plainFiles); },
        [&state] { return restored(state); });
}

} // namespace

// Two turns, so that each side goes first once; fifteen repetitions, as for the stores: with
// five, a busy machine moved the median by a twentieth from one run to the next.
BENCHMARK(BM_ImportInTurns)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(15);

int main(int argc, char** argv)
{
    // The program's objects include a window; none is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const auto installed = std::make_unique<TInstalledProgram>();
    installedProgram = installed.get();
    return runBenchmarksWithFigures(
        argc, argv,
        {counterFigure("import 1,000 files: enciphered / plain", "BM_ImportInTurns", "ratio", 1.5)});
}
