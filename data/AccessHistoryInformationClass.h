#pragma once

#include "data/RecordArrays.h"
#include "platform/DayCountDateTime.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <memory>

// One log-on event of the append-only access history.
class TAccessHistoryInformation
{
public:
    qint64 ID = 0;
    // The name as entered.
    QString LOG_ON_NAME;
    // 0 when the name matched no user.
    qint64 USER_ID = 0;
    TDateTime TIME_STAMP = 0;
    qint32 LOGGED_EVENT = 0;
    // The error code of a failed event, else 0.
    qint32 ERROR_CODE = 0;
    QString FINGERPRINT;
    // Not stored with the event: filled when the history is read together with the users.
    QString FIRST_NAME;
    QString LAST_NAME;

    void clear() { *this = TAccessHistoryInformation(); }
    std::unique_ptr<TAccessHistoryInformation> clone() const
    {
        return std::make_unique<TAccessHistoryInformation>(*this);
    }

    void writeFingerprintData(QByteArray& stream) const;
};

using TAccessHistoryDataArray = TOwnedRecords<TAccessHistoryInformation>;
