/*
 * Builds the stored password form: a salt of fixed text around the last password-change time, then
 * a hex SHA-256 digest over salt and password.
 */
#include "data/PasswordHashes.h"

#include "platform/Windows1252.h"

#include <QCryptographicHash>

QString buildPasswordSalt(TDateTime lastPasswordChange)
{
    return QStringLiteral("+402617.35908.612093.") + formatFixed6(lastPasswordChange) +
           QStringLiteral(".30528.853160.82036.460219+");
}

QString hashPasswordSha256(const QString& salt, const QString& password)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(toWindows1252(salt + password), QCryptographicHash::Sha256).toHex());
}
