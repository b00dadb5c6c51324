#pragma once

#include "data/DatabaseHandlerClass.h"
#include "data/ProgramErrorHandlerClass.h"
#include "data/SetupManagerClass.h"
#include "tests/support/CollectedErrors.h"
#include "tests/support/DatabaseFiles.h"

#include <gtest/gtest.h>

// The setup manager on a copy of the generated template, with the changes a test makes to
// the copy; lookups go to the file at once, so a test may change it between them.
class TSetupFixture : public ::testing::Test
{
protected:
    void SetUp() override { open(); }

    // A fresh copy of the template with the statements run on it.
    void open(const QStringList& statements = {})
    {
        handler.closeDatabase();
        ASSERT_TRUE(handler.openDatabase(files.fromTemplate(statements)));
    }

    // Through a connection of its own, behind the handler's back.
    void change(const QString& sql)
    {
        DatabaseFiles::run(files.path(QStringLiteral("Quorlane.data")), {sql});
    }

    static TSetupInformation setup(qint64 deviceType, qint64 emulationType = 0, qint64 rotorType = 0,
                                   qint64 bucketType = 0)
    {
        TSetupInformation result;
        result.DEVICETYPE_ID = deviceType;
        result.EMULATIONTYPE_ID = emulationType;
        result.ROTORTYPE_ID = rotorType;
        result.BUCKETTYPE_ID = bucketType;
        return result;
    }

    // Every lookup clears the collector first; a stray code from before must not survive.
    static void leaveStrayCode() { ProgramErrorHandler->addError(99999); }

    static int firstCode()
    {
        const std::vector<int> codes = collectedErrorCodes();
        return codes.empty() ? 0 : codes.front();
    }

    DatabaseFiles files;
    TDatabaseHandler handler;
    TSetupManager setups{handler};
};
