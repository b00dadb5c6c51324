#pragma once

#include "tests/support/FakeClock.h"
#include "tests/support/InstalledProgramFixture.h"

#include "data/AccessHistoryInformationClass.h"
#include "data/AccessHistoryManagerClass.h"
#include "data/DatabaseHandlerClass.h"
#include "data/ResultTableClass.h"

#include <memory>

// The installed program with access-history rows that the test writes at the times it
// names (times that six decimals of a day hold exactly, so the seconds show unchanged).
class TAccessHistoryFixture : public TInstalledProgramFixture
{
protected:
    static void addEvent(TDateTime stamp, qint32 event, qint32 error, const QString& logOnName, qint64 userId = 0)
    {
        TAccessHistoryInformation entry;
        entry.TIME_STAMP = stamp;
        entry.LOGGED_EVENT = event;
        entry.ERROR_CODE = error;
        entry.LOG_ON_NAME = logOnName;
        entry.USER_ID = userId;
        ASSERT_TRUE(DatabaseHandler->addAccessHistoryEntry(entry));
    }

    static qint64 administratorId()
    {
        std::unique_ptr<TResultTable> rows;
        EXPECT_TRUE(DatabaseHandler->executeQuery(QStringLiteral("SELECT [ID] FROM [USERS] WHERE [LOG_ON_NAME] = ?"),
                                                  {QStringLiteral("Administrator")}, rows));
        return rows ? rows->fieldAsInteger(u"ID") : 0;
    }

    // The rows of the golden lists: a log-on, a failed log-on of an unknown name holding
    // "<", and a failed password change of a name holding quotes and umlauts.
    static void addGoldenEvents()
    {
        addEvent(encodeDateTime(2024, 3, 4, 8, 15, 0), aeLogOn, 0, QString(), administratorId());
        addEvent(encodeDateTime(2024, 3, 4, 10, 30, 0), aeLogOnFailed, 40202, QStringLiteral("<Gast>"));
        addEvent(encodeDateTime(2024, 3, 5, 7, 30, 0), aePasswordChangeFailed, 40206,
                 QStringLiteral("Jörg \"JJ\""));
    }

    static QString goldenFile(const char* name)
    {
        return QStringLiteral(QUORLANE_SOURCE_DIR "/tests/golden/") + QLatin1String(name);
    }

    TFakeClock clock{encodeDateTime(2024, 3, 5, 12, 0, 0)};
};
