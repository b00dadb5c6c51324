// Old user files (".usr") of the three versions, written by a small generator.
#include "tests/data/users/UsersFixture.h"
#include "tests/support/LegacyRecordBytes.h"

#include <QCryptographicHash>
#include <QFile>
#include <cmath>

namespace {

// Where a version keeps its fields: record size, first name, last name, barcode, log-on
// name, password digest, rights, PC access, change requested, last and next change.
struct UsrLayout
{
    int size;
    // Each offset is a byte position inside one record, in the order of the comment above. -1
    // marks the three fields that version 1 lacks.
    int offsets[10];
};

// Indexed by version minus 1. Version 2 adds the change-requested byte and two 8-byte times after
// the PC access byte. Version 3 moves every field 4 bytes later. In version 2 the next change
// fills bytes 245 to 252, leaving 253 (size minus 1) for the used flag.
constexpr UsrLayout usrLayouts[] = {
    {233, {9, 60, 111, 144, 195, 211, 231, -1, -1, -1}},
    {254, {9, 60, 111, 144, 195, 211, 231, 232, 237, 245}},
    {258, {13, 64, 115, 148, 199, 215, 235, 236, 241, 249}},
};

// Text fields are raw bytes. By default a record has PC access and is in use. A false used flag
// writes 0 into the last byte.
struct UsrUser
{
    QByteArray firstName;
    QByteArray lastName;
    QByteArray barcode;
    QByteArray logOnName;
    QByteArray password;
    quint16 rights = 0;
    quint8 pcAccess = 1;
    bool used = true;
};

// Builds one record for the given version, with the password stored as its 16-byte MD5 digest.
// Versions 2 and 3 also get change requested set and fixed last and next change times.
QByteArray usrRecord(int version, const UsrUser& user)
{
    const UsrLayout& layout = usrLayouts[version - 1];
    const int* at = layout.offsets;
    TLegacyRecordBytes record(layout.size, quint8(version));
    record.textAt(at[0], user.firstName)
        .textAt(at[1], user.lastName)
        .textAt(at[2], user.barcode)
        .textAt(at[3], user.logOnName)
        .numberAt(at[5], user.rights)
        .byteAt(at[6], user.pcAccess)
        .byteAt(layout.size - 1, user.used ? 1 : 0);
    const QByteArray digest = QCryptographicHash::hash(user.password, QCryptographicHash::Md5);
    for (int i = 0; i < digest.size(); ++i)
        record.byteAt(at[4] + i, quint8(digest[i]));
    if (version > 1) {
        // Fixed values, so that the test can compare them exactly with LAST_PSW_CHANGE and
        // NEXT_PSW_CHANGE.
        record.byteAt(at[7], 1).float64At(at[8], 45000.25).float64At(at[9], 45100.25);
    }
    return record.bytes;
}

// Only admin is stored. New imports get PIN 2468 and level 200, passwords are valid for 2 months,
// and each test starts in an open phase.
class UserFileImport : public UsersTest
{
protected:
    void SetUp() override
    {
        UsersTest::SetUp();
        store(pcUser(QStringLiteral("admin"), QStringLiteral("Admin#Pass1"), clock.now()));
        load();
        settings.import.defaultPin = QStringLiteral("2468");
        settings.import.defaultAccessLevel = 200;
        settings.access.passwordValidMonths = 2;
        manager.startEditing();
    }

    QString writeFile(const QByteArray& bytes)
    {
        const QString fileName = folder.filePath(QStringLiteral("users.usr"));
        QFile file(fileName);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return fileName;
    }

    // The working entry with the log-on name.
    TUserInformation entry(const QString& logOnName)
    {
        for (const TUserInformation& user : activeWorkingUsers()) {
            if (user.LOG_ON_NAME == logOnName)
                return user;
        }
        ADD_FAILURE() << logOnName.toStdString();
        return {};
    }
};

TEST_F(UserFileImport, EveryVersionGivesTheUsersTheirGeneratedNamesRightsAndPin)
{
    // Each version is imported in turn into its own phase.
    for (int version = 1; version <= 3; ++version) {
        SCOPED_TRACE(version);
        manager.startEditing();
        QByteArray file = usrRecord(version, {"Maria", "Huber", "B-17", "mhuber", "Alt1", 0x41, 1});
        file += usrRecord(version, {"Maria", "Hahn", "B-18", "mhahn", "Alt2", 0x3FF, 0});
        file += usrRecord(version, {"Unused", "Record", "B-19", "unused", "x", 0, 1, false});
        // The unused record is skipped, so the list holds admin plus three users.
        file += usrRecord(version, {"Max", "", "B-20", "max", "Alt3", 0x8000, 1});
        ASSERT_TRUE(manager.importUserFile(writeFile(file))) << collectedErrorCodes().front();

        QStringList lines;
        manager.getEditListLines(lines);
        EXPECT_EQ(lines.size(), 4);

        const TUserInformation huber = entry(QStringLiteral("mhuber"));
        // User names are built from the first name and the initial of the last name. The second
        // Maria H. gets the suffix 1, and Max, with no last name, keeps his first name alone.
        EXPECT_EQ(huber.USER_NAME, QStringLiteral("MariaH"));
        EXPECT_EQ(huber.FIRST_NAME, QStringLiteral("Maria"));
        EXPECT_EQ(huber.LAST_NAME, QStringLiteral("Huber"));
        EXPECT_EQ(huber.BARCODE, QStringLiteral("B-17"));
        // The old rights word is translated: 0x41 is expected as 0xC3, 0x3FF as 0x10F10F3, and
        // 0x8000 alone as no privileges.
        EXPECT_EQ(huber.PRIVILEGES, 0xC3u);
        EXPECT_TRUE(huber.hasPcAccess());
        EXPECT_TRUE(huber.operatesCentrifuge());
        EXPECT_EQ(huber.PIN_HASH, TUserManager::hashPinSha1(QStringLiteral("2468")));
        EXPECT_EQ(huber.ACCESS_LEVEL, 200);
        // The old MD5 password digest is kept as it is.
        EXPECT_EQ(huber.PASSWORD_HASH, TUserManager::hashPasswordMd5(QStringLiteral("Alt1")));
        if (version == 1) {
            EXPECT_FALSE(huber.isNewPswRequested());
            // Version 1 has no stored times, so the last change is the current time and the next
            // one is derived from passwordValidMonths. Later versions take both times and the
            // request flag from the record.
            EXPECT_EQ(huber.LAST_PSW_CHANGE, roundTo6Decimals(clock.now()));
            EXPECT_NEAR(huber.NEXT_PSW_CHANGE, encodeDateTime(2024, 5, 5, 8, 0, 0), 1e-6);
        } else {
            EXPECT_TRUE(huber.isNewPswRequested());
            EXPECT_EQ(huber.LAST_PSW_CHANGE, 45000.25);
            EXPECT_EQ(huber.NEXT_PSW_CHANGE, 45100.25);
        }

        const TUserInformation hahn = entry(QStringLiteral("mhahn"));
        EXPECT_EQ(hahn.USER_NAME, QStringLiteral("MariaH1"));
        EXPECT_EQ(hahn.PRIVILEGES, 0x10F10F3u);
        EXPECT_FALSE(hahn.hasPcAccess());
        EXPECT_EQ(entry(QStringLiteral("max")).USER_NAME, QStringLiteral("Max"));
        EXPECT_EQ(entry(QStringLiteral("max")).PRIVILEGES, 0u);
    }
}

TEST_F(UserFileImport, ImportedUsersLogOnWithTheirOldPasswords)
{
    ASSERT_TRUE(manager.importUserFile(
        writeFile(usrRecord(3, {"Maria", "Huber", "B-17", "mhuber", "Alt1", 0x41, 1}))));
    ASSERT_TRUE(manager.commitEditing());
    ASSERT_TRUE(manager.logOnUser(QStringLiteral("mhuber"), QStringLiteral("Alt1")));
    // The translated rights include 0x80: 0xC3 has that bit.
    EXPECT_TRUE(manager.hasRight(0x80));
    const TUserInformation upgraded = row(manager.getCurrentUserId());
    // A successful log-on replaces the old MD5 digest with a salted SHA-256 hash, whose salt is
    // built from the imported last change time, 45000.25.
    EXPECT_EQ(upgraded.PASSWORD_HASH, TUserManager::hashPasswordSha256(
                                          TUserManager::buildPasswordSalt(45000.25), QStringLiteral("Alt1")));
}

TEST_F(UserFileImport, ClashingRecordsAreLeftOutWithTheirCodes)
{
    QByteArray file = usrRecord(2, {"Anna", "Admin", "B-1", "admin", "x", 0, 1});
    file += usrRecord(2, {"Otto", "Ost", "B-2", "otto", "y", 0, 1});
    // Anna's record clashes with the stored admin log-on name and is left out with
    // umeLogOnNameUsed. Otto is still added, so the list grows from one to two lines, though the
    // import returns false.
    EXPECT_FALSE(manager.importUserFile(writeFile(file)));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{umeLogOnNameUsed});
    QStringList lines;
    manager.getEditListLines(lines);
    EXPECT_EQ(lines.size(), 2);
}

TEST_F(UserFileImport, BrokenFilesAddNothingAfterTheBreak)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        std::vector<int> codes;
        int lines;
    };
    const QByteArray good = usrRecord(3, {"Otto", "Ost", "B-2", "otto", "y", 0, 1});
    // A time no calendar holds would overflow once the expiry is computed from it.
    const auto withTime = [](int offset, double time) {
        QByteArray record = usrRecord(2, {"Eva", "Ende", "B-3", "eva", "z", 0, 1});
        TLegacyRecordBytes::float64Into(record, offset, time);
        return record;
    };
    const QByteArray goodV2 = usrRecord(2, {"Otto", "Ost", "B-2", "otto", "y", 0, 1});
    // The line count includes admin. Records before the break are kept, and nothing after it is
    // added, not even a good record after a bad one. A byte 4 version and an empty file add
    // nothing.
    const Case cases[] = {
        {"unknown version", QByteArray(233, '\4'), {umeFileWithoutLines}, 1},
        {"empty file", QByteArray(), {umeFileUnreadable}, 1},
        {"ends inside a record", good + good.left(100), {umeFileUnreadable}, 2},
        {"last change far beyond the calendar",
         goodV2 + withTime(237, 1e300) + goodV2,
         {umeFileUnreadable},
         2},
        {"next change far beyond the calendar", goodV2 + withTime(245, 1e300), {umeFileUnreadable}, 2},
        {"last change before the calendar", goodV2 + withTime(237, -1e6), {umeFileUnreadable}, 2},
        {"next change not a number", goodV2 + withTime(245, std::nan("")), {umeFileUnreadable}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager.startEditing();
        EXPECT_FALSE(manager.importUserFile(writeFile(c.bytes)));
        EXPECT_EQ(collectedErrorCodes(), c.codes);
        QStringList lines;
        manager.getEditListLines(lines);
        EXPECT_EQ(lines.size(), c.lines);
    }
    // After cancel no phase is open, so even a good file is refused with umeImportWithoutEditing.
    manager.cancelEditing();
    EXPECT_FALSE(manager.importUserFile(writeFile(good)));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{umeImportWithoutEditing});
}

} // namespace
