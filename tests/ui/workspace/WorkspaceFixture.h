/*
 * Shared fixture for the workspace tests: a TWndWorkspace is shown over the installed program
 * before each test and destroyed first on teardown. restart releases and recreates the program
 * objects, runs the boot sequence again on the same files and opens a fresh window; exportTo
 * brings a folder into use as the workspace. accessRows and shownTexts let tests read the access
 * history and the message boxes afterwards. The window gets a fake clock set to a fixed time, so
 * whatever it dates is predictable.
 */
#pragma once

#include "data/AccessHistoryManagerClass.h"
#include "data/DatabaseTables.h"
#include "data/SqliteConnectionClass.h"
#include "tests/support/FakeClock.h"
#include "tests/support/InstalledProgramFixture.h"
#include "ui/main/WorkspaceWindow.h"

#include <memory>

// The installed program, the workspace window over it and a folder for workspaces.
class TWorkspaceFixture : public TInstalledProgramFixture
{
protected:
    void SetUp() override
    {
        TInstalledProgramFixture::SetUp();
        openWindow();
    }

    void TearDown() override
    {
        // The window is destroyed before the base teardown, so it never outlives the program
        // objects it was opened over.
        window.reset();
        TInstalledProgramFixture::TearDown();
    }

    void openWindow()
    {
        window = std::make_unique<TWndWorkspace>(nullptr, clock);
        window->show();
    }

    // A new start of the program on the same files, with a new window.
    void restart()
    {
        // Old window first, then the program objects are released, created anew and booted; the
        // boot must succeed before a new window opens.
        window.reset();
        releaseProgramObjects();
        createObjects();
        BootManager->executeBootSequence();
        ASSERT_TRUE(ProgramErrorHandler->succeeded());
        openWindow();
    }

    void exportTo(const QString& folder)
    {
        window->chooseFolder(folder);
        window->BtnNetzExport->click();
        ASSERT_TRUE(RegistryHandler->isWorkspaceEnabled());
        // Clears the export's messages so the test sees only those that follow.
        boxes.shown.clear();
    }

    // Counts the AccessHistory rows in the Quorlane.data of the given folder, opened read-only,
    // and gives -1 when it cannot be opened or queried.
    static qint64 accessRows(const QString& folder)
    {
        TSqliteConnection database;
        TResultTable rows;
        if (!database.open(QDir(folder).filePath(QStringLiteral("Quorlane.data")),
                           TSqliteConnection::OpenMode::ReadOnly) ||
            !database.query(QStringLiteral("SELECT COUNT(*) AS N FROM ") +
                                tableName(DatabaseTable::AccessHistory),
                            {}, rows))
            return -1;
        return rows.fieldAsInteger("N");
    }

    QStringList shownTexts() const
    {
        QStringList texts;
        for (const auto& shown : boxes.shown)
            texts << shown.text;
        return texts;
    }

    // Ends in a slash, so file names are appended directly.
    QString workspace() const { return dir.filePath(QStringLiteral("netz/arbeitsbereich/")); }

    TFakeClock clock{encodeDateTime(2024, 3, 5, 8, 0, 0)};
    std::unique_ptr<TWndWorkspace> window;
};
