#pragma once

#include "data/RecordArrays.h"
#include "data/VersionedRecordClass.h"
#include "platform/DayCountDateTime.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <memory>

// A user of this program and, where OPERATES_CENTRIFUGE is set, of the centrifuges.
class TUserInformation : public TVersionedRecord
{
public:
    // The field groups that isEqual compares; any other mode compares nothing.
    enum ComparisonMode : unsigned
    {
        comparePassword = 0,
        comparePin = 1,
        compareStoredData = 2,
        compareIdentityAndRights = 3,
        compareLogOnAttempts = 4,
        compareDeviceAccessState = 5,
    };

    qint64 ID = 0;
    QString FIRST_NAME;
    QString LAST_NAME;
    QString LOG_ON_NAME;
    QString PASSWORD_HASH;
    TDateTime LAST_PSW_CHANGE = 0;
    // The password has expired from this time on.
    TDateTime NEXT_PSW_CHANGE = 0;
    quint32 PRIVILEGES = 0;
    // Failed log-on attempts since the last success.
    qint32 LOGON_ATTEMPTS = 0;
    // A locked user may try again from this time on.
    TDateTime NEXT_LOGON_ATTEMPT = 0;
    // The user's name on the centrifuges.
    QString USER_NAME;
    QString PIN_HASH;
    TDateTime LAST_PIN_CHANGE = 0;
    qint32 ACCESS_LEVEL = 0;
    QString BARCODE;
    // Lock state on the network centrifuges: 0 none, 2 locked by a device, 3 unlock requested.
    qint32 DEVICE_ACCESS_STATE = 0;
    QString FINGERPRINT;
    // Not stored: the failed attempts that the last successful log-on found before it
    // reset the counter.
    qint32 previousLogOnAttempts = 0;

    bool hasPcAccess() const { return HAS_PC_ACCESS != 0; }
    void setPcAccess(bool value) { HAS_PC_ACCESS = value ? 1 : 0; }
    bool isNewPswRequested() const { return NEW_PSW_REQUESTED != 0; }
    void setNewPswRequested(bool value) { NEW_PSW_REQUESTED = value ? 1 : 0; }
    bool operatesCentrifuge() const { return OPERATES_CENTRIFUGE != 0; }
    void setOperatesCentrifuge(bool value) { OPERATES_CENTRIFUGE = value ? 1 : 0; }
    // The stored row did not match its fingerprint when it was read: its names, rights and
    // hashes may have been changed outside the program, so the user is trusted with nothing.
    bool isMarkedInvalid() const { return FINGERPRINT == invalidFingerprint; }

    void clear() { *this = TUserInformation(); }
    void assign(const TUserInformation& other) { *this = other; }
    std::unique_ptr<TUserInformation> clone() const { return std::make_unique<TUserInformation>(*this); }

    // Texts exactly, times as exact values; see ComparisonMode.
    bool isEqual(const TUserInformation& other, unsigned mode) const;
    // Clears the list first; password, PIN, lock and counter fields never appear.  True
    // when the list stays empty.
    bool getChanges(const TUserInformation& other, QStringList& list) const;
    // Without the fields of the `absent` columns, as a file that lacked them was signed.
    void writeFingerprintData(QByteArray& stream, const TColumnNames& absent = {}) const;

private:
    bool hasEqualPassword(const TUserInformation& other) const;
    bool hasEqualPin(const TUserInformation& other) const;
    bool hasEqualIdentityAndRights(const TUserInformation& other) const;

    quint8 HAS_PC_ACCESS = 0;
    // The user must choose a new password at the next log-on.
    quint8 NEW_PSW_REQUESTED = 0;
    quint8 OPERATES_CENTRIFUGE = 0;
};

using TUsersDataArray = TOwnedRecords<TUserInformation>;
