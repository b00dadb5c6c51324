// The run information window opened on a run with 20,000 samples, up to its graph painted,
// against reading the run's actual-value file with QJsonDocument; the ratio is printed at
// the end (at most 2).
#include "FigureReporterClass.h"
#include "comm/ActualValueFileClass.h"
#include "comm/RunManagerClass.h"
#include "data/ConfigurationHandlerClass.h"
#include "data/DatabaseHandlerClass.h"
#include "data/RegistryHandlerClass.h"
#include "platform/HeapSettings.h"
#include "platform/ProgramFolder.h"
#include "ui/evaluation/RunInformationWindow.h"
#include "ui/main/ProgramObjects.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int sampleCount = 20000;

// The program's single objects on a copy of the template database in a folder of its own,
// with one stored run of the first instrument whose value file holds the samples: a second
// apart, up to 4000 rpm and down again, between 4 and 22 °C.
class TProgramWithRun
{
public:
    TProgramWithRun()
    {
        createProgramObjects(TProgramFolder(QStringLiteral(QUORLANE_BIN_DIR)),
                             QDir(folder.path()).filePath(QStringLiteral("Quorlane Plus.reg")),
                             folder.path());
        RegistryHandler->importDefaultRegistry();
        RegistryHandler->loadRegistrySettings();
        const QString database = QDir(folder.path()).filePath(QStringLiteral("Quorlane.data"));
        if (!QFile::copy(QStringLiteral(QUORLANE_BIN_DIR "/DefaultData/Quorlane.data"), database) ||
            !DatabaseHandler->openDatabase(database))
            return;
        runId = storeRun();
    }
    ~TProgramWithRun() { releaseProgramObjects(); }
    TProgramWithRun(const TProgramWithRun&) = delete;
    TProgramWithRun& operator=(const TProgramWithRun&) = delete;

    qint64 runId = 0;
    QString valueFile;

private:
    static qint64 firstId(const char* table)
    {
        std::unique_ptr<TResultTable> rows;
        if (!DatabaseHandler->executeQuery(
                QStringLiteral("SELECT [ID] FROM [%1] ORDER BY [ID] LIMIT 1").arg(QLatin1String(table)), {},
                rows) ||
            !rows || rows->rowCount() == 0)
            return 0;
        return rows->fieldAsInteger(u"ID");
    }

    qint64 storeRun()
    {
        const TDateTime start = encodeDateTime(2024, 3, 5, 8, 0, 0);
        TActualValueSamples samples;
        for (int i = 0; i < sampleCount; ++i) {
            const int fromEnd = sampleCount - 1 - i;
            samples.push_back({start + i / 86400.0, std::min({4000, i * 10, fromEnd * 10}), std::nullopt,
                               4 + i * 18 / sampleCount});
        }
        if (!TActualValueFile(ConfigurationHandler->getRunDataDirectory())
                 .write(u'F', 1, start, samples, valueFile))
            return 0;
        const qint64 key = RunManager->createRun();
        RunManager->setInstrumentId(firstId("INSTRUMENTS"), key);
        RunManager->setProductId(firstId("PRODUCTS"), key);
        RunManager->addBag(QStringLiteral("41220001"), key);
        RunManager->setProcessStart(start, key);
        RunManager->addRunReview(16, -30, start + 0.1, key);
        RunManager->setActualValueFileName(QFileInfo(valueFile).fileName(), key);
        const qint64 id = RunManager->storeRun(key);
        RunManager->releaseRun(id);
        return id;
    }

    QTemporaryDir folder;
};

TProgramWithRun* program = nullptr;

// The window object lives as long as the program; opening it prepares its content for the
// run and shows it painted, closing it lets go of the run.
void BM_OpenInformationWindow(benchmark::State& state)
{
    if (program->runId == 0) {
        state.SkipWithError("no run stored");
        return;
    }
    TWndRunInformation window(nullptr, *RunManager);
    for (auto _ : state) {
        window.prepareWindowContent(program->runId);
        window.show();
        benchmark::DoNotOptimize(window.grab());
        if (!window.PanNoGraphics->isHidden())
            state.SkipWithError("no graph");
        window.BtnCloseWindow->click();
    }
}

void BM_ReadValueFileQt(benchmark::State& state)
{
    for (auto _ : state) {
        QFile file(program->valueFile);
        if (!file.open(QIODevice::ReadOnly))
            state.SkipWithError("no value file");
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
        if (document.array().size() != sampleCount)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(document);
    }
}

} // namespace

BENCHMARK(BM_OpenInformationWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadValueFileQt)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // The program's own heap settings, under which both sides keep the memory of one turn
    // for the next.
    keepFreedMemoryInProcess();
    QApplication app(argc, argv);
    TProgramWithRun withRun;
    program = &withRun;
    return runBenchmarksWithFigures(argc, argv,
                                   {ratioFigure("information window opened / value file read with QJsonDocument",
                                                "BM_OpenInformationWindow", "BM_ReadValueFileQt", 2.0)});
}
