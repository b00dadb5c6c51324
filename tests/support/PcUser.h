#pragma once

#include "data/UserInformationClass.h"
#include "data/UserManagerClass.h"
#include "platform/DelphiDateTime.h"

// A user who logs on at the PC with this password, last changed at `changed`.
inline TUserInformation pcUser(const QString& logOnName, const QString& password, TDateTime changed)
{
    TUserInformation user;
    user.FIRST_NAME = QStringLiteral("Anna");
    user.LAST_NAME = logOnName;
    user.LOG_ON_NAME = logOnName;
    user.setPcAccess(true);
    user.LAST_PSW_CHANGE = changed;
    user.NEXT_PSW_CHANGE = changed + 365;
    user.PASSWORD_HASH = TUserManager::hashPasswordSha256(TUserManager::buildPasswordSalt(changed), password);
    user.PRIVILEGES = 0x20 | 0x1000;
    return user;
}
