/*
 * Compares two users field group by field group, lists how two versions differ in identity and
 * rights, and writes a user's fields in a fixed order for a fingerprint. isEqual picks one or more
 * of the three private group checks by ComparisonMode; getChanges and the identity check cover the
 * same nine fields.
 */
#include "data/UserInformationClass.h"

#include "data/ChangeListWriterClass.h"
#include "data/FingerprintWriterClass.h"

bool TUserInformation::hasEqualPassword(const TUserInformation& other) const
{
    // Besides the hash, the group holds the forced-change flag and both change times, since the
    // salt and the expiry are worked out from LAST_PSW_CHANGE.
    return PASSWORD_HASH == other.PASSWORD_HASH && isNewPswRequested() == other.isNewPswRequested() &&
           LAST_PSW_CHANGE == other.LAST_PSW_CHANGE && NEXT_PSW_CHANGE == other.NEXT_PSW_CHANGE;
}

bool TUserInformation::hasEqualPin(const TUserInformation& other) const
{
    return PIN_HASH == other.PIN_HASH && LAST_PIN_CHANGE == other.LAST_PIN_CHANGE;
}

bool TUserInformation::hasEqualIdentityAndRights(const TUserInformation& other) const
{
    return FIRST_NAME == other.FIRST_NAME && LAST_NAME == other.LAST_NAME &&
           hasPcAccess() == other.hasPcAccess() && LOG_ON_NAME == other.LOG_ON_NAME &&
           PRIVILEGES == other.PRIVILEGES && operatesCentrifuge() == other.operatesCentrifuge() &&
           USER_NAME == other.USER_NAME && ACCESS_LEVEL == other.ACCESS_LEVEL && BARCODE == other.BARCODE;
}

bool TUserInformation::isEqual(const TUserInformation& other, unsigned mode) const
{
    switch (mode) {
    case comparePassword:
        return hasEqualPassword(other);
    case comparePin:
        return hasEqualPin(other);
    case compareStoredData:
        // Everything but the lock time and the audit block.
        return hasEqualIdentityAndRights(other) && hasEqualPassword(other) && hasEqualPin(other) &&
               LOGON_ATTEMPTS == other.LOGON_ATTEMPTS && DEVICE_ACCESS_STATE == other.DEVICE_ACCESS_STATE;
    case compareIdentityAndRights:
        return hasEqualIdentityAndRights(other);
    case compareLogOnAttempts:
        return LOGON_ATTEMPTS == other.LOGON_ATTEMPTS;
    case compareDeviceAccessState:
        return DEVICE_ACCESS_STATE == other.DEVICE_ACCESS_STATE;
    // An unknown mode reports the users as equal, so it never shows a difference.
    default:
        return true;
    }
}

bool TUserInformation::getChanges(const TUserInformation& other, QStringList& list) const
{
    list.clear();
    TChangeListWriter(list)
        .change("firstName", FIRST_NAME, other.FIRST_NAME)
        .change("lastName", LAST_NAME, other.LAST_NAME)
        .change("hasPcAccess", hasPcAccess(), other.hasPcAccess())
        .change("logOnName", LOG_ON_NAME, other.LOG_ON_NAME)
        .change("privileges", PRIVILEGES, other.PRIVILEGES)
        .change("operatesCentrifuge", operatesCentrifuge(), other.operatesCentrifuge())
        .change("userName", USER_NAME, other.USER_NAME)
        .change("accessLevel", ACCESS_LEVEL, other.ACCESS_LEVEL)
        .change("barcode", BARCODE, other.BARCODE);
    // The result is true exactly when the writer added no entry, that is, when none of the nine
    // fields differ.
    return list.isEmpty();
}

void TUserInformation::writeFingerprintData(QByteArray& stream, const TColumnNames& absent) const
{
    // The order of the writes fixes the bytes that are fingerprinted: moving or adding a field
    // changes them, and rows signed before would no longer match.
    TFingerprintWriter writer(stream, absent);
    writer.write(hasPcAccess()).write(isNewPswRequested()).write(PRIVILEGES).write(LOGON_ATTEMPTS);
    // field and timeField take the column's name so that a column listed in absent can be left out
    // of the stream.
    writer.write(operatesCentrifuge()).write(ACCESS_LEVEL).field("DEVICE_ACCESS_STATE", DEVICE_ACCESS_STATE);
    writeAuditNumbers(writer);
    writer.write(FIRST_NAME).write(LAST_NAME).write(LOG_ON_NAME).write(PASSWORD_HASH);
    writer.write(USER_NAME).write(PIN_HASH).write(BARCODE);
    writer.times({LAST_PSW_CHANGE, NEXT_PSW_CHANGE});
    writer.timeField("NEXT_LOGON_ATTEMPT", NEXT_LOGON_ATTEMPT).timeField("LAST_PIN_CHANGE", LAST_PIN_CHANGE);
    writeAuditTimes(writer);
}
