#pragma once

#include "platform/DayCountDateTime.h"

#include <QString>

// The stored form of a log-on password.  The salt ties the hash to the time of the
// password change, so every writer of LAST_PSW_CHANGE writes a new hash with it.  The
// form is shared with every database that already holds passwords: it must not drift.

// The fixed prefix, the time as "%2.6f" with '.', the fixed suffix.
QString buildPasswordSalt(TDateTime lastPasswordChange);
// SHA-256 over the Windows-1252 bytes of the salt followed by the password, as 64
// lower-case hex digits.
QString hashPasswordSha256(const QString& salt, const QString& password);
