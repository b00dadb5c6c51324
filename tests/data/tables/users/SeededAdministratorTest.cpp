// The first administrator that the generated template starts with, and the password form
// it is stored in.
#include "data/PasswordHashes.h"
#include "platform/Windows1252.h"
#include "tests/support/TablesFixture.h"

#include <QCryptographicHash>
#include <algorithm>

namespace {

TEST(PasswordHashes, TheSaltCarriesTheChangeTimeAsStoredAndThePasswordItsSingleBytes)
{
    EXPECT_EQ(buildPasswordSalt(45123.5123456),
              QStringLiteral("+402617.35908.612093.45123.512346.30528.853160.82036.460219+"));
    EXPECT_EQ(buildPasswordSalt(0.0),
              QStringLiteral("+402617.35908.612093.0.000000.30528.853160.82036.460219+"));
    // Worked out apart from the code: SHA-256 over the salt and "Kennw\xF6rt1" in
    // Windows-1252 (the UTF-8 bytes would give another digest).
    EXPECT_EQ(hashPasswordSha256(buildPasswordSalt(45123.512346), QStringLiteral("Kennw\u00F6rt1")),
              QStringLiteral("29f4cefcead1e59a883dbbc9633bdac4452192de015958aa47b8b5b2a3e7fb84"));
}

using SeededUsers = SeededTemplateTest;

TEST_F(SeededUsers, HoldsOneValidAdministratorWhoMustChangeThePassword)
{
    TUsersDataArray users;
    ASSERT_TRUE(handler.getActiveUsers(users));
    // The demo users beside it only operate centrifuges.
    const auto hasPcAccess = [](const auto& user) { return user->hasPcAccess(); };
    ASSERT_EQ(std::count_if(users.begin(), users.end(), hasPcAccess), 1);
    const TUserInformation& administrator = **std::find_if(users.begin(), users.end(), hasPcAccess);

    EXPECT_EQ(administrator.LOG_ON_NAME, QStringLiteral("Administrator"));
    EXPECT_TRUE(administrator.hasPcAccess());
    EXPECT_TRUE(administrator.isNewPswRequested());
    EXPECT_EQ(administrator.LOGON_ATTEMPTS, 0);
    EXPECT_EQ(administrator.PARENT_DATASET, 0);

    // Signed with this installation's constant.
    QByteArray stream;
    administrator.writeFingerprintData(stream);
    EXPECT_EQ(administrator.FINGERPRINT,
              expectedFingerprint(installedSettings().fingerprintConstant(), stream));

    // The installation's initial password, salted with the stored change time.
    const QByteArray salted =
        "+402617.35908.612093." + formatFixed6(administrator.LAST_PSW_CHANGE).toLatin1() +
        ".30528.853160.82036.460219+" + toWindows1252(installedSettings().initialAdministratorPassword());
    EXPECT_EQ(administrator.PASSWORD_HASH,
              QString::fromLatin1(QCryptographicHash::hash(salted, QCryptographicHash::Sha256).toHex()));

    // Every right of the user editor.
    const quint32 rights[] = {0x1,      0x2,     0x10,      0x20,       0x40,      0x80,
                              0x1000,   0x40000, 0x100000,  0x80000,    0x200000,  0x20000,
                              0x400000, 0x10000, 0x1000000, 0x10000000, 0x20000000};
    for (const quint32 right : rights)
        EXPECT_NE(administrator.PRIVILEGES & right, 0u) << std::hex << right;
}

} // namespace
