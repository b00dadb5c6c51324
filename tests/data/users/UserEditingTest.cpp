// The editing phase of the user window: uniqueness, and a commit that writes passwords,
// PINs, counters and device states in place and everything else as a new version.
#include "tests/data/users/UsersFixture.h"

#include <QFile>

namespace {

// anna is a PC user who also operates centrifuges, with user name AnnaA and barcode USR100. BenB
// operates centrifuges only. Each test starts inside an open editing phase.
class UserEditing : public UsersTest
{
protected:
    void SetUp() override
    {
        UsersTest::SetUp();
        TUserInformation anna = pcUser(QStringLiteral("anna"), QStringLiteral("Right#Pass1"), clock.now());
        anna.setOperatesCentrifuge(true);
        anna.USER_NAME = QStringLiteral("AnnaA");
        anna.BARCODE = QStringLiteral("USR100");
        annaId = store(anna);
        benId = store(centrifugeUser(QStringLiteral("BenB"), QStringLiteral("USR200")));
        load();
        manager.startEditing();
    }

    // Reads a working entry by id. A failed read is reported with the id, and the empty user is
    // returned, because ASSERT cannot be used in a function that returns a value.
    TUserInformation editEntry(qint64 id)
    {
        TUserInformation user;
        user.ID = id;
        EXPECT_TRUE(manager.readEditUser(user)) << id;
        return user;
    }

    qint64 annaId = 0;
    qint64 benId = 0;
};

TEST_F(UserEditing, ClashesAreCollectedByTheCandidatesOwnRoles)
{
    struct Case
    {
        const char* name;
        bool pcAccess;
        bool centrifuge;
        QString logOnName;
        QString userName;
        QString barcode;
        std::vector<int> codes;
    };
    // Only the names that belong to a candidate's roles are compared. In "user name and barcode"
    // there is no PC access, so the log-on name anna is not checked. Comparisons are
    // case-sensitive, as "case matters" shows, and a candidate with no roles clashes with nothing.
    const Case cases[] = {
        {"free", true, true, "carl", "CarlC", "USR300", {}},
        {"log-on name", true, false, "anna", "AnnaA", "USR100", {umeLogOnNameUsed}},
        {"user name and barcode", false, true, "anna", "BenB", "USR100", {umeBarcodeUsed, umeUserNameUsed}},
        {"all three",
         true,
         true,
         "anna",
         "AnnaA",
         "USR100",
         {umeLogOnNameUsed, umeUserNameUsed, umeBarcodeUsed}},
        {"case matters", true, true, "Anna", "benb", "usr100", {}},
        {"no roles", false, false, "anna", "AnnaA", "USR100", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TUserInformation candidate;
        candidate.setPcAccess(c.pcAccess);
        candidate.setOperatesCentrifuge(c.centrifuge);
        candidate.LOG_ON_NAME = c.logOnName;
        candidate.USER_NAME = c.userName;
        candidate.BARCODE = c.barcode;
        // checkUserUnique returns true exactly when no error code was collected.
        EXPECT_EQ(manager.checkUserUnique(candidate), c.codes.empty());
        EXPECT_EQ(collectedErrorCodes(), c.codes);
    }
    // An entry is not compared with itself.
    EXPECT_TRUE(manager.checkUserUnique(editEntry(annaId)));
}

TEST_F(UserEditing, TheListShowsTheActiveEntriesWithTheirPcMark)
{
    // Ben is deleted and Carl is added in the working copy. The list shows only the active
    // entries: anna, marked + for PC access, and Carl, marked -.
    TUserInformation ben = editEntry(benId);
    ASSERT_TRUE(manager.deleteEditUser(ben));
    TUserInformation carl = centrifugeUser(QStringLiteral("CarlC"), QStringLiteral("USR300"));
    ASSERT_TRUE(manager.addEditUser(carl));
    QStringList lines;
    manager.getEditListLines(lines);
    EXPECT_EQ(lines,
              (QStringList{QStringLiteral("\"anna\",\"Anna\",\"USR100\",\"anna\",\"%1\",+").arg(annaId),
                           QStringLiteral("\"CarlC\",\"Ben\",\"USR300\",\"\",\"%1\",-").arg(carl.ID)}));
    // addEditUser assigns Carl an id here, one past Ben's.
    EXPECT_EQ(carl.ID, benId + 1);
}

TEST_F(UserEditing, InPlaceChangesMakeNoVersionAndOnlyPinChangesReachTheDevices)
{
    struct Case
    {
        const char* name;
        void (*change)(TUserInformation&);
        std::vector<quint32> requests;
    };
    // A failed-count or password change reaches no device. A PIN change raises drbUsers, and an
    // unlock request (state 3) raises drbUserUnlock. When an unlock and a PIN change come
    // together, only drbUsers is raised.
    const Case cases[] = {
        {"failed count", [](TUserInformation& u) { u.LOGON_ATTEMPTS = 0; }, {}},
        {"password",
         [](TUserInformation& u) {
             // The salt is built from LAST_PSW_CHANGE, so the change time is moved first and the
             // hash is then computed with the new salt.
             u.LAST_PSW_CHANGE += 1;
             u.setNewPswRequested(true);
             u.PASSWORD_HASH = TUserManager::hashPasswordSha256(
                 TUserManager::buildPasswordSalt(u.LAST_PSW_CHANGE), QStringLiteral("Neu#Pass3"));
         },
         {}},
        {"PIN",
         [](TUserInformation& u) {
             u.PIN_HASH = TUserManager::hashPinSha1(QStringLiteral("9876"));
             u.LAST_PIN_CHANGE = 45000.5;
         },
         {drbUsers}},
        {"unlock requested", [](TUserInformation& u) { u.DEVICE_ACCESS_STATE = 3; }, {drbUserUnlock}},
        {"unlock and PIN",
         [](TUserInformation& u) {
             u.DEVICE_ACCESS_STATE = 0;
             u.PIN_HASH = TUserManager::hashPinSha1(QStringLiteral("5555"));
         },
         {drbUsers}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh phase for each case, because commitEditing ends the phase, as the isEditing
        // check below confirms.
        manager.startEditing();
        TUserInformation ben = editEntry(benId);
        c.change(ben);
        ASSERT_TRUE(manager.updateEditUser(ben));
        ASSERT_TRUE(manager.commitEditing()) << collectedErrorCodes().front();
        // The row count stays at two, so each of these changes is written in place without a new
        // version.
        EXPECT_EQ(userRows(), 2);
        EXPECT_EQ(takeRaisedBits(), c.requests);
        TUserInformation stored = row(benId);
        EXPECT_TRUE(stored.isEqual(ben, TUserInformation::compareStoredData));
        // The in-place write leaves Ben's row with a real fingerprint, not the INVALID mark.
        EXPECT_NE(stored.FINGERPRINT, QStringLiteral("INVALID"));
        EXPECT_FALSE(manager.isEditing());
    }
}

TEST_F(UserEditing, OtherChangesMakeANewVersionUnderTheCurrentUser)
{
    // anna logs on so that the new version records her as MODIFIED_BY.
    ASSERT_TRUE(manager.logOnUser(QStringLiteral("anna"), QStringLiteral("Right#Pass1")));
    manager.startEditing();
    TUserInformation ben = editEntry(benId);
    ben.ACCESS_LEVEL = 300;
    ben.PIN_HASH = TUserManager::hashPinSha1(QStringLiteral("4321"));
    ASSERT_TRUE(manager.updateEditUser(ben));
    ASSERT_TRUE(manager.commitEditing());

    // The access level change makes a third row. getUser with Ben's old id returns the newer row,
    // whose PARENT_DATASET is the old id.
    EXPECT_EQ(userRows(), 3);
    TUserInformation next;
    next.ID = benId;
    ASSERT_TRUE(manager.getUser(next));
    EXPECT_NE(next.ID, benId);
    EXPECT_EQ(next.PARENT_DATASET, benId);
    EXPECT_EQ(next.ACCESS_LEVEL, 300);
    EXPECT_EQ(next.PIN_HASH, ben.PIN_HASH);
    EXPECT_EQ(next.MODIFIED_BY, annaId);
    // The PIN went in place first, then the version: the devices hear of it once.
    EXPECT_EQ(takeRaisedBits(), std::vector<quint32>{drbUsers});
    // anna stays the current user on her own id, because her record was not touched.
    EXPECT_EQ(manager.getCurrentUserId(), annaId);
}

// The person logged on follows their own record to the version a commit makes of it, a new
// log-on name included; a commit that ends their record logs them off, told, with an entry
// that names them by the id this file holds.
TEST_F(UserEditing, ACommitFollowsTheCurrentUserToTheVersionItMade)
{
    ASSERT_TRUE(manager.logOnUser(QStringLiteral("anna"), QStringLiteral("Right#Pass1")));
    manager.startEditing();
    TUserInformation anna = editEntry(annaId);
    anna.LOG_ON_NAME = QStringLiteral("anna.andres");
    anna.LAST_NAME = QStringLiteral("Andres");
    ASSERT_TRUE(manager.updateEditUser(anna));
    ASSERT_TRUE(manager.commitEditing());
    // Her own commit makes a new version of her record, and the current user id moves to it. The
    // name shown is first and last name, so it is now "Anna Andres".
    EXPECT_NE(manager.getCurrentUserId(), annaId);
    EXPECT_EQ(manager.getCurrentUserName(), QStringLiteral("Anna Andres"));
    const qint64 newVersion = manager.getCurrentUserId();
    // Clears the notices, so the next check sees only the log-off.
    window.take();

    manager.startEditing();
    anna = editEntry(newVersion);
    // Deleting the version she is logged on as ends her record. She is logged off with
    // locOwnRecordEnded, and a log-off event is recorded for newVersion.
    ASSERT_TRUE(manager.deleteEditUser(anna));
    ASSERT_TRUE(manager.commitEditing());
    EXPECT_FALSE(manager.isUserLoggedOn());
    EXPECT_EQ(window.take(), (std::vector<TNoticeWindow::TNotice>{{alnLoggedOff, locOwnRecordEnded}}));
    EXPECT_EQ(accessEvents(QStringLiteral("USER_ID")),
              (std::vector<std::pair<qint64, qint64>>{{aeLogOff, newVersion}}));
}

// Only the person's own commit takes them to another row, the version it made of their
// record: a commit that is not theirs (the automatic import), or another program's version
// of their record read with their own commit, logs them off, told, with an entry by the id
// this file holds.  A commit that leaves their record as it was keeps them.
TEST_F(UserEditing, NoOtherCommitTakesThePersonToAnotherRow)
{
    // The fixture's phase is closed, because the automatic import does nothing while a phase is
    // open.
    manager.cancelEditing();
    settings.import.initialized = settings.import.activated = true;
    settings.import.directory = folder.path();
    // Writes Ben's unchanged line plus anna's given line to the configured import file, runs one
    // tick and asserts that the file was consumed.
    const auto importLines = [&](const char* annaLine) {
        QFile file(folder.filePath(settings.import.fileName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("Vorname;Nachname;Nutzeridentifikation;Barcode\r\nBen;BenB;BenB;USR200\r\n") +
                   annaLine);
        file.close();
        manager.runAutomaticUserImport();
        ASSERT_FALSE(file.exists());
    };
    // A second handler on the same database stands for another program. It gets the same
    // fingerprint constant, so the rows it writes carry fingerprints made with that constant.
    TDatabaseHandler anotherProgram(clock);
    anotherProgram.setFingerprintConstant(installedSettings().fingerprintConstant());
    ASSERT_TRUE(anotherProgram.openDatabase(database));
    struct Case
    {
        const char* name;
        std::function<void(qint64 anna)> commit;
        bool loggedOff;
    };
    // The cases run in order on the same database: the unchanged import keeps her, the import that
    // renames her logs her off, and another program's rename read with her own commit of Ben also
    // logs her off.
    const Case cases[] = {
        {"the automatic import with her as she is", [&](qint64) { importLines("Anna;anna;AnnaA;USR100"); },
         false},
        {"the automatic import renaming her", [&](qint64) { importLines("Anna;Andres;AnnaA;USR100"); }, true},
        {"another program's version of her, read with her commit of Ben",
         [&](qint64 anna) {
             TUserInformation was = row(anna);
             TUserInformation renamed = was;
             renamed.LAST_NAME = QStringLiteral("Anders");
             ASSERT_TRUE(anotherProgram.modifyUser(was, renamed));
             commitChange(benId, [](TUserInformation& ben) { ben.FIRST_NAME = QStringLiteral("Benno"); });
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // She logs on again in each case, since the previous case may have logged her off. Her id
        // is read after logging on, because her record may have moved to a newer row.
        ASSERT_TRUE(manager.logOnUser(QStringLiteral("anna"), QStringLiteral("Right#Pass1")));
        const qint64 anna = manager.getCurrentUserId();
        window.take();
        ASSERT_NO_FATAL_FAILURE(c.commit(anna));
        EXPECT_EQ(manager.isUserLoggedOn(), !c.loggedOff);
        if (c.loggedOff) {
            EXPECT_EQ(window.take(),
                      (std::vector<TNoticeWindow::TNotice>{{alnLoggedOff, locOwnRecordChanged}}));
            ASSERT_FALSE(accessEvents(QStringLiteral("USER_ID")).empty());
            // The last access event is the log-off under the id she held before the commit.
            EXPECT_EQ(accessEvents(QStringLiteral("USER_ID")).back(),
                      (std::pair<qint64, qint64>{aeLogOff, anna}));
        } else {
            EXPECT_EQ(manager.getCurrentUserId(), anna);
            EXPECT_TRUE(window.take().empty());
        }
    }
}

TEST_F(UserEditing, AddedAndDeletedUsersReachTheDatabaseAndTheDevices)
{
    // Carl and Dora are added, Dora and Ben are deleted, and all of it is committed at once.
    TUserInformation carl = centrifugeUser(QStringLiteral("CarlC"), QStringLiteral("USR300"));
    ASSERT_TRUE(manager.addEditUser(carl));
    TUserInformation dora = centrifugeUser(QStringLiteral("DoraD"), QStringLiteral("USR400"));
    ASSERT_TRUE(manager.addEditUser(dora));
    ASSERT_TRUE(manager.deleteEditUser(dora));
    ASSERT_TRUE(manager.deleteEditUser(editEntry(benId)));
    ASSERT_TRUE(manager.commitEditing());

    // Two stored rows plus Carl's make three, so Dora, added and deleted in the same phase, never
    // got a row.
    EXPECT_EQ(userRows(), 3);
    EXPECT_TRUE(manager.userBarcodeExists(QStringLiteral("USR300")));
    EXPECT_FALSE(manager.userBarcodeExists(QStringLiteral("USR200")));
    // Looking up Ben's USR200 after his deletion fails, and that lookup records the only collected
    // code, umeNoSuchBarcode.
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{umeNoSuchBarcode});
    EXPECT_EQ(takeRaisedBits(), std::vector<quint32>{drbUsers});
}

TEST_F(UserEditing, AnUnchangedCommitWritesNothing)
{
    const QString fingerprint = storedFingerprint(QStringLiteral("USERS"), benId);
    // The clock moves on, so any write during this commit would not happen at the instant of the
    // stored rows. The unchanged fingerprint and row count show that nothing was written.
    clock.advanceMinutes(5);
    ASSERT_TRUE(manager.commitEditing());
    EXPECT_EQ(userRows(), 2);
    EXPECT_TRUE(takeRaisedBits().empty());
    EXPECT_EQ(storedFingerprint(QStringLiteral("USERS"), benId), fingerprint);
}

TEST_F(UserEditing, LookupsFindOlderIdsThroughTheirSuccessor)
{
    TUserInformation ben = editEntry(benId);
    ben.FIRST_NAME = QStringLiteral("Benno");
    ASSERT_TRUE(manager.updateEditUser(ben));
    ASSERT_TRUE(manager.commitEditing());
    // The barcode lookup returns the new version's id, not Ben's original id.
    const qint64 newId = manager.getUserIdByBarcode(QStringLiteral("USR200"));
    ASSERT_NE(newId, benId);

    manager.startEditing();
    TUserInformation throughOld;
    throughOld.ID = benId;
    // Reading by the old id resolves to its successor, with the new id and first name.
    ASSERT_TRUE(manager.readEditUser(throughOld));
    EXPECT_EQ(throughOld.ID, newId);
    EXPECT_EQ(throughOld.FIRST_NAME, QStringLiteral("Benno"));

    TUsersDataArray versions;
    // The history of the entry holds both versions, the original and the one the commit made.
    ASSERT_TRUE(manager.getUserHistory(throughOld, versions));
    EXPECT_EQ(versions.size(), 2u);

    const TUsersDataArray empty;
    // Each failed lookup gives its own code: -1 with umeListEmpty for an empty list, 0 with
    // umeNoSuchBarcode, and false with umeNoSuchId. The errors are cleared in between, so each
    // check sees only its own code.
    EXPECT_EQ(manager.findUserIndexById(empty, benId), -1);
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{umeListEmpty});
    ProgramErrorHandler->clearErrors();
    EXPECT_EQ(manager.getUserIdByBarcode(QStringLiteral("none")), 0);
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{umeNoSuchBarcode});
    ProgramErrorHandler->clearErrors();
    TUserInformation unknown;
    unknown.ID = 999;
    EXPECT_FALSE(manager.readEditUser(unknown));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{umeNoSuchId});
}

} // namespace
