/*
 * Appends the event's user, event, error code, entered name and time stamp, in that order, to a
 * fingerprint stream.
 */
#include "data/AccessHistoryInformationClass.h"

#include "data/FingerprintWriterClass.h"

void TAccessHistoryInformation::writeFingerprintData(QByteArray& stream) const
{
    TFingerprintWriter(stream)
        .write(USER_ID)
        .write(LOGGED_EVENT)
        .write(ERROR_CODE)
        .write(LOG_ON_NAME)
        .times({TIME_STAMP});
}
