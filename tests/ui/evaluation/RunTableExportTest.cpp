// Stored runs appended to the run table file from run management: which runs lose their
// pending flag, and which box tells of a failure and names the runs.
#include "tests/ui/evaluation/RunListFixture.h"

#include "tests/support/ScriptedModalDialogs.h"

#include "comm/AsciiExportHandlerClass.h"
#include "comm/RunManagerClass.h"
#include "ui/evaluation/RunManagementWindow.h"
#include "ui/evaluation/RunTableExportClass.h"

#include <QDir>
#include <QTest>

namespace {

// The start of each message box text; the "\r\n" breaks are part of the expected text.
const QString allExported =
    QStringLiteral("Die Informationen aus den Laufdaten wurden zur Exportdatei hinzugefügt.");
const QString notRead = QStringLiteral("Die Laufdaten konnten nicht aus der Datenbank gelesen\r\nwerden. Es wurden "
                                       "keine Informationen zur Exportdatei\r\nhinzugefügt.");
const QString notWritten = QStringLiteral("Die Laufdaten konnten nicht in die Exportdatei geschrieben werden.");
const QString notAllWritten = QStringLiteral("Es konnten nicht alle Laufdaten in die Exportdatei geschrieben\r\n"
                                             "werden. Bitte prüfen Sie den Dateiinhalt der Exportdatei!");

class RunTableExportTest : public TRunListFixture
{
protected:
    // Sets up a table with one active field, "Proben ID" at index 0, in the export folder. The
    // folder is created afterwards so the export has somewhere to write.
    void configureExportFile(bool on)
    {
        reconfigure([&](TProgramConfiguration& configuration) {
            TExportFileConfig& table = configuration.exportFileConfig;
            table.createFile = on;
            table.directory = exportFolder();
            table.fieldIndex = {0};
            table.fieldHeader = {QStringLiteral("Proben ID")};
            table.fieldAddon1 = {QString()};
            table.fieldAddon2 = {QString()};
            table.fieldActive = {true};
        });
        QDir().mkpath(exportFolder());
    }

    // The trailing slash lets the file name be appended directly.
    QString exportFolder() const { return dir.filePath(QStringLiteral("export/")); }
    QByteArray exportFile() const { return readFile(exportFolder() + QStringLiteral("Export.txt")); }

    // A run with one bag, pending or not; an instrument that does not exist cannot be
    // written to the table.
    qint64 storeBagRun(const QString& bag, bool pending, qint64 instrumentId = 0)
    {
        // An instrument id of 0 falls back to a stored instrument.
        return storeRun(*DatabaseHandler, {.instrument = instrumentId ? instrumentId : instrument("00000001"),
                                           .product = product(QStringLiteral("Kurzlauf")),
                                           .processStart = today + encodeTime(8, 0, 0),
                                           .bags = {{bag}},
                                           .exportPending = pending});
    }

    // Loads the run into the run manager, reads its flag and releases the run again, so that each
    // check reads the stored state.
    static bool isExportPending(qint64 id)
    {
        EXPECT_TRUE(RunManager->loadStoredRun(id));
        const bool pending = RunManager->isExportPending(id);
        RunManager->releaseRun(id);
        return pending;
    }
};

TEST_F(RunTableExportTest, FailedRunsKeepTheirFlagAndAreNamedWhileTheOthersAreExported)
{
    configureExportFile(true);
    // Ids that no stored instrument or run has.
    constexpr qint64 noSuchInstrument = 999999;
    constexpr qint64 noSuchRun = 888888;
    // Per case: run keys, whether the call counts as a single selection, the expected status, the
    // start of the message, and the line that names the failed runs, or nullptr where that line is
    // not checked.
    struct ExportCase
    {
        const char* name;
        std::vector<const char*> runs;
        bool single;
        int status;
        QString message;
        const char* named;
    };
    // "good" and "clear" are exported ("clear" had no pending flag), "bad" cannot be
    // written, "gone" cannot be read.
    const ExportCase cases[] = {
        {"all exported", {"good", "clear"}, false, 0, allExported, nullptr},
        {"one selected run not written", {"bad"}, true, 2, notWritten, "Betroffener Lauf (ID): bad"},
        {"the second of two not written", {"good", "bad"}, false, 4, notAllWritten, "Betroffener Lauf (ID): bad"},
        {"a later success keeps the failure", {"bad", "good"}, false, 4, notAllWritten, nullptr},
        {"one selected run not read", {"gone"}, true, 1, notRead, "Betroffener Lauf (ID): gone"},
        {"two failures", {"gone", "good", "bad"}, false, 4, notAllWritten, "Betroffene Läufe (ID): gone, bad"},
    };
    for (const ExportCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Deleted before each case, so the file holds only what that case writes.
        QFile::remove(exportFolder() + QStringLiteral("Export.txt"));
        // New runs for each case, so flags cleared by an earlier case do not carry over.
        const std::map<QString, qint64> ids = {{"good", storeBagRun(QStringLiteral("G1"), true)},
                                               {"clear", storeBagRun(QStringLiteral("C1"), false)},
                                               {"bad", storeBagRun(QStringLiteral("X1"), true, noSuchInstrument)},
                                               {"gone", noSuchRun}};
        TIdList runIds;
        for (const char* run : c.runs)
            runIds.push_back(ids.at(QString::fromUtf8(run)));

        const TRunExportOutcome outcome =
            TRunTableExport(*RunManager, *AsciiExportHandler).exportRuns(runIds, c.single);
        EXPECT_EQ(outcome.status, c.status);
        const QString message = TRunTableExport::outcomeMessage(outcome);
        EXPECT_TRUE(message.startsWith(c.message));
        if (c.named) {
            QString named = QString::fromUtf8(c.named);
            // Puts the stored ids in place of the run keys; the names are expected after a blank
            // line at the end of the message.
            for (const auto& [run, id] : ids)
                named.replace(run, QString::number(id));
            EXPECT_TRUE(message.endsWith(QStringLiteral("\r\n\r\n") + named)) << message.toStdString();
        }
        // The run without a flag stays without one, and "bad" keeps its flag in every case.
        EXPECT_FALSE(isExportPending(ids.at("clear")));
        EXPECT_TRUE(isExportPending(ids.at("bad")));
        const bool goodExported = std::find(c.runs.begin(), c.runs.end(), std::string_view("good")) != c.runs.end();
        // "good" loses its flag, and its bag G1 appears in the file, only in cases that include
        // it.
        EXPECT_EQ(isExportPending(ids.at("good")), !goodExported);
        EXPECT_EQ(exportFile().contains("G1"), goodExported);
        EXPECT_FALSE(exportFile().contains("X1"));
    }
}

// The window's side: which buttons the tabs enable, the export of all shown runs when none
// is selected with the list searched again, and the import selector.
TEST_F(RunTableExportTest, RunManagementExportsTheShownRunsAndOpensTheImportSelector)
{
    const qint64 first = storeBagRun(QStringLiteral("G1"), true);
    const qint64 second = storeBagRun(QStringLiteral("G2"), true);
    TScriptedModalDialogs dialogs;
    {
        // Without an export file configured, the export button stays off even after a search.
        TWndRunManagement window(nullptr, clock);
        window.show();
        window.BtnExecuteSearch1->click();
        EXPECT_FALSE(window.BtnBagsDataExport->isEnabled());
    }
    configureExportFile(true);
    TWndRunManagement window(nullptr, clock);
    window.show();
    EXPECT_FALSE(window.BtnBagsDataExport->isEnabled());
    window.BtnExecuteSearch1->click();
    ASSERT_TRUE(window.BtnBagsDataExport->isEnabled());
    // The sample tab turns off both export and import; the run tab turns import back on.
    window.PCtrlDatabaseTable->setCurrentWidget(window.PCtrlTabBagData);
    EXPECT_FALSE(window.BtnBagsDataExport->isEnabled());
    EXPECT_FALSE(window.BtnRunReportImport->isEnabled());
    window.PCtrlDatabaseTable->setCurrentWidget(window.PCtrlTabRunData);
    EXPECT_TRUE(window.BtnRunReportImport->isEnabled());

    boxes.shown.clear();
    // No run is selected, so every shown run is exported.
    window.BtnBagsDataExport->click();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, allExported);
    EXPECT_FALSE(isExportPending(first));
    EXPECT_FALSE(isExportPending(second));
    EXPECT_TRUE(exportFile().contains("G1") && exportFile().contains("G2"));
    // Searched again: the flags shown are the new ones.
    window.CbPendingExportFile->click();
    EXPECT_EQ(window.searchManager().runs().getShownCount(), 0);

    // Closed from outside, as by an automatic log-off, run management takes the selector along.
    bool selectorLeftOpen = true;
    // Runs while the import selector is open: the window is closed from there, and the callback
    // notes whether the selector is still visible.
    dialogs.answer([&](QDialog& selector) {
        window.reject();
        selectorLeftOpen = selector.isVisible();
    });
    window.BtnRunReportImport->click();
    EXPECT_EQ(dialogs.shown, QStringList{"WndRunImportSelector"});
    EXPECT_FALSE(selectorLeftOpen);
}

} // namespace
