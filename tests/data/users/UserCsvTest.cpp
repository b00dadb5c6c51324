// The user CSV file: the manual and the automatic import, and the export.
#include "tests/data/users/UsersFixture.h"

#include "tests/support/HeldDatabaseLock.h"

#include <QFile>
#include <map>
#include <optional>

namespace {

class UserCsv : public UsersTest
{
protected:
    void SetUp() override
    {
        UsersTest::SetUp();
        store(pcUser(QStringLiteral("anna"), QStringLiteral("Right#Pass1"), clock.now()));
        // BenB's id is kept so that later tests can read or delete him by id, and can check that
        // an import reuses this entry instead of adding a new one.
        benId = store(centrifugeUser(QStringLiteral("BenB"), QStringLiteral("USR200")));
        store(centrifugeUser(QStringLiteral("CarlC"), QStringLiteral("USR300")));
        load();
        // Only users new to the list get this PIN and level 120. The first test checks that BenB
        // keeps his own PIN and level 110.
        settings.import.defaultPin = QStringLiteral("2468");
        settings.import.defaultAccessLevel = 120;
        settings.import.initialized = true;
        settings.import.activated = true;
        settings.import.directory = folder.path();
    }

    // Writes the bytes exactly as given, with no line ends added and no conversion, and returns
    // the full path. The default name is also the file that runAutomaticUserImport consumes in the
    // tests below.
    QString writeCsv(const QByteArray& text, const QString& name = QStringLiteral("UserImport.csv"))
    {
        const QString fileName = folder.filePath(name);
        QFile file(fileName);
        // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that
        // returns a value. A failed open is reported, and the test goes on with the path.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return fileName;
    }

    // Returns "<missing>" instead of an empty array when the file cannot be opened. A comparison
    // with expected content then fails visibly instead of matching an empty file.
    static QByteArray readFile(const QString& fileName)
    {
        QFile file(fileName);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // The active working entries that operate centrifuges, by user name.
    std::map<QString, TUserInformation> workingCentrifugeUsers()
    {
        std::map<QString, TUserInformation> users;
        // Entries without the centrifuge role are skipped, so anna does not appear. The map is
        // keyed by USER_NAME, so a second entry with the same user name would overwrite the first.
        for (const TUserInformation& user : activeWorkingUsers()) {
            if (user.operatesCentrifuge())
                users[user.USER_NAME] = user;
        }
        return users;
    }

    // Bundles the three fields the CSV sets, so that one comparison checks all of them.
    static QStringList namesAndBarcode(const TUserInformation& user)
    {
        return {user.FIRST_NAME, user.LAST_NAME, user.BARCODE};
    }

    qint64 benId = 0;
};

TEST_F(UserCsv, TheFileIsTheCompleteListOfCentrifugeOnlyUsers)
{
    // The import only works on the working copy of an open editing phase.
    // BrokenFilesAndBarcodeConflictsAreReported shows it is refused with umeImportWithoutEditing
    // otherwise.
    manager.startEditing();
    // Column names in any case and order; blank lines and control characters at the ends go.
    const QString file = writeCsv("BARCODE;nachname;Vorname;NutzerIdentifikation\r\n"
                                  "\r\n"
                                  "USR200;Brandt;Benjamin;BenB\t\r\n"
                                  "USR500;Engel;\xC9va;EvaE\n");
    // The import returns true. On failure, the first collected error code is printed to show which
    // check refused the file.
    ASSERT_TRUE(manager.importUserCsvFile(file)) << collectedErrorCodes().front();
    // The window's apply or cancel decides; the file the administrator chose stays.
    EXPECT_TRUE(QFile::exists(file));

    // The working copy now holds only BenB and EvaE as centrifuge users. CarlC is already gone
    // from it here, although the database keeps him until the commit.
    std::map<QString, TUserInformation> users = workingCentrifugeUsers();
    ASSERT_EQ(users.size(), 2u);
    // The header lists the columns in a different order and case, and the values still land in the
    // right fields. BenB's first name changes from Ben to Benjamin.
    EXPECT_EQ(namesAndBarcode(users[QStringLiteral("BenB")]),
              (QStringList{QStringLiteral("Benjamin"), QStringLiteral("Brandt"), QStringLiteral("USR200")}));
    // An existing user keeps its PIN and level.
    EXPECT_EQ(users[QStringLiteral("BenB")].PIN_HASH, TUserManager::hashPinSha1(QStringLiteral("1234")));
    // Level 110, not the import default 120, shows that the existing entry was updated rather than
    // replaced.
    EXPECT_EQ(users[QStringLiteral("BenB")].ACCESS_LEVEL, 110);
    const TUserInformation& eva = users[QStringLiteral("EvaE")];
    // The single non-ASCII byte in the file must arrive as É.
    EXPECT_EQ(namesAndBarcode(eva),
              (QStringList{QStringLiteral("\u00C9va"), QStringLiteral("Engel"), QStringLiteral("USR500")}));
    // A new user gets the configured default PIN (hashed with SHA-1), the default level and no PC
    // access.
    EXPECT_EQ(eva.PIN_HASH, TUserManager::hashPinSha1(QStringLiteral("2468")));
    EXPECT_EQ(eva.ACCESS_LEVEL, 120);
    EXPECT_FALSE(eva.hasPcAccess());

    // CarlC, missing from the file, is deleted at the commit; the PC user stays.
    ASSERT_TRUE(manager.commitEditing());
    // USR300 was CarlC's barcode. Its absence after the commit shows that his deletion reached the
    // database. anna's working log-on shows that users without the centrifuge role are left alone.
    EXPECT_FALSE(manager.userBarcodeExists(QStringLiteral("USR300")));
    EXPECT_TRUE(manager.userBarcodeExists(QStringLiteral("USR500")));
    EXPECT_TRUE(manager.logOnUser(QStringLiteral("anna"), QStringLiteral("Right#Pass1")));
}

TEST_F(UserCsv, AUserDeletedInThePhaseIsReactivatedAndANewBarcodeTaken)
{
    // Ben is deleted in the working copy first. The import then brings back the same entry under
    // the same ID with the file's new barcode, USR201, instead of adding a second BenB.
    manager.startEditing();
    TUserInformation ben;
    ben.ID = benId;
    ASSERT_TRUE(manager.readEditUser(ben));
    ASSERT_TRUE(manager.deleteEditUser(ben));
    ASSERT_TRUE(manager.importUserCsvFile(writeCsv("Vorname;Nachname;Nutzeridentifikation;Barcode\r\n"
                                                   "Ben;Berg;BenB;USR201\r\n")));
    std::map<QString, TUserInformation> users = workingCentrifugeUsers();
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[QStringLiteral("BenB")].ID, benId);
    EXPECT_EQ(users[QStringLiteral("BenB")].BARCODE, QStringLiteral("USR201"));
}

// A refused file changes nothing in the working copy, and its code names the refused line
// of the file.
TEST_F(UserCsv, BrokenFilesAndBarcodeConflictsAreReported)
{
    // Each case holds a trace name, the file bytes, the expected error codes, and the detail the
    // first error carries. The detail is either a column name or a line number of the file counted
    // from 1, blank lines included.
    struct Case
    {
        const char* name;
        QByteArray text;
        std::vector<int> codes;
        const char* detail;
    };
    const Case cases[] = {
        {"no lines", " \r\n\t\r\n", {umeFileWithoutLines}, ""},
        {"blank after a separator",
         "Vorname; Nachname;Nutzeridentifikation;Barcode\r\n",
         {umeColumnMissing},
         "Nachname"},
        {"line too short",
         "Vorname;Nachname;Nutzeridentifikation;Barcode\r\nEva;Engel;EvaE\r\n",
         {umeColumnMissing},
         "2"},
        {"barcode of another user",
         "Vorname;Nachname;Nutzeridentifikation;Barcode\r\nBen;Berg;BenB;USR300\r\n",
         {umeBarcodeUsed},
         "2"},
        {"new user with a used barcode",
         "Vorname;Nachname;Nutzeridentifikation;Barcode\r\nEva;Engel;EvaE;USR200\r\n",
         {umeBarcodeUsed},
         "2"},
        {"good lines before a refused one",
         "Vorname;Nachname;Nutzeridentifikation;Barcode\r\nEva;Engel;EvaE;USR500\r\n\r\n"
         "Ben;Berg;BenB;USR300\r\n",
         {umeBarcodeUsed},
         "4"},
    };
    // Each case opens and commits its own phase. The checks after the commit show that the
    // database kept USR300 and never received Eva's USR500.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager.startEditing();
        QStringList before;
        // A snapshot of the list before the import. Equality afterwards shows that a refused file
        // leaves the working copy exactly as it was.
        manager.getEditListLines(before);
        EXPECT_FALSE(manager.importUserCsvFile(writeCsv(c.text)));
        EXPECT_EQ(collectedErrorCodes(), c.codes);
        TProgramErrorObject error;
        ProgramErrorHandler->getFirstError(error);
        EXPECT_EQ(error.detail, QString::fromUtf8(c.detail));
        QStringList after;
        manager.getEditListLines(after);
        EXPECT_EQ(after, before);
        ASSERT_TRUE(manager.commitEditing());
        EXPECT_TRUE(manager.userBarcodeExists(QStringLiteral("USR300")));
        EXPECT_FALSE(manager.userBarcodeExists(QStringLiteral("USR500")));
    }
    // After the loop's commits no phase is open, so a file with only a valid header is refused
    // with umeImportWithoutEditing.
    EXPECT_FALSE(manager.importUserCsvFile(writeCsv("Vorname;Nachname;Nutzeridentifikation;Barcode\r\n")));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{umeImportWithoutEditing});
}

TEST_F(UserCsv, TheExportWritesTheCentrifugeUsersThatTheImportReadsBack)
{
    const QString file = folder.filePath(QStringLiteral("export.csv"));
    // Both the export and the re-import below run with this comma separator.
    settings.separator = u',';
    ASSERT_TRUE(manager.exportUserCsvFile(file));
    // Only the two centrifuge users are written, with CRLF line ends. The header order is first
    // name, last name, user name, barcode. Their last names equal their user names, as the fixture
    // stored them.
    EXPECT_EQ(readFile(file), QByteArray("Vorname,Nachname,Nutzeridentifikation,Barcode\r\n"
                                         "Ben,BenB,BenB,USR200\r\n"
                                         "Ben,CarlC,CarlC,USR300\r\n"));

    manager.startEditing();
    ASSERT_TRUE(manager.importUserCsvFile(file));
    ASSERT_TRUE(manager.commitEditing());
    // Reading its own export back leaves three rows (anna, BenB, CarlC), so the unchanged users
    // get no new versions.
    EXPECT_EQ(userRows(), 3);

    // A path inside a folder that does not exist makes the write fail, which returns false with
    // umeExportFailed.
    EXPECT_FALSE(manager.exportUserCsvFile(folder.filePath(QStringLiteral("missing/export.csv"))));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{umeExportFailed});
}

TEST_F(UserCsv, TheAutomaticImportCommitsUnderTheSystemTaskAndConsumesTheFile)
{
    // anna logs on first, so the test can check that the import's writes are recorded under id 0
    // and not under her id, and that her log-on survives.
    ASSERT_TRUE(manager.logOnUser(QStringLiteral("anna"), QStringLiteral("Right#Pass1")));
    const QString file = writeCsv("Vorname;Nachname;Nutzeridentifikation;Barcode\r\n"
                                  "Ben;Berg;BenB;USR200\r\nEva;Engel;EvaE;USR500\r\n");
    // One tick imports the file, commits it and deletes it. On success no .fehler copy is left
    // behind, and the import stays activated.
    manager.runAutomaticUserImport();
    EXPECT_TRUE(ProgramErrorHandler->succeeded());
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(QFile::exists(file + ".fehler"));
    EXPECT_TRUE(settings.import.activated);

    // CREATED_BY for the new Eva and MODIFIED_BY for the changed Ben are both 0, not anna's id.
    const qint64 evaId = manager.getUserIdByBarcode(QStringLiteral("USR500"));
    ASSERT_NE(evaId, 0);
    EXPECT_EQ(row(evaId).CREATED_BY, 0);
    TUserInformation ben;
    ben.ID = benId;
    ASSERT_TRUE(manager.getUser(ben));
    EXPECT_EQ(ben.MODIFIED_BY, 0);
    EXPECT_EQ(ben.LAST_NAME, QStringLiteral("Berg"));
    // The marker is gone again, and the log-on survived the reload.
    EXPECT_EQ(manager.getAuditUserId(), manager.getCurrentUserId());
    EXPECT_TRUE(manager.isUserLoggedOn());
    // Exactly one drbUsers bit is raised for the devices, for the whole import.
    EXPECT_EQ(takeRaisedBits(), std::vector<quint32>{drbUsers});
}

TEST_F(UserCsv, AFailedAutomaticImportCommitsNothingAndIsSetAside)
{
    const QByteArray text = "Vorname;Nachname;Nutzeridentifikation;Barcode\r\nEva;Engel;EvaE;USR500\r\n"
                            "Ben;Berg;BenB;USR300\r\n";
    const QString file = writeCsv(text);
    // A leftover .fehler file from an earlier failure must be replaced. The check below expects it
    // to hold this run's text.
    writeCsv("an older failed file", QStringLiteral("UserImport.csv.fehler"));
    manager.runAutomaticUserImport();
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{umeBarcodeUsed});
    // The file leaves its name and is kept under the .fehler name, so a later tick does not find
    // it again.
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(readFile(file + ".fehler"), text);
    EXPECT_EQ(userRows(), 3);
    // The phase the tick opened is closed again. No device bit is raised, because nothing was
    // written.
    EXPECT_FALSE(manager.isEditing());
    EXPECT_TRUE(settings.import.activated);
    EXPECT_TRUE(takeRaisedBits().empty());
}

// Only another program's lock leaves the file for a later tick, after a wait as brief as the
// poll's; a commit the database takes back for another cause sets the file aside.
TEST_F(UserCsv, OnlyALockRefusalKeepsTheFileForALaterTick)
{
    const QByteArray text = "Vorname;Nachname;Nutzeridentifikation;Barcode\r\nEva;Engel;EvaE;USR500\r\n";
    // Each case says whether another connection holds the database lock, which SQL trigger to
    // plant, and whether the file must stay under its own name.
    const struct
    {
        const char* name;
        bool lockHeld;
        QString trigger;
        bool keptForLater;
    } cases[] = {
        {"another program's lock", true, {}, true},
        {"a write taken back with its transaction", false,
         QStringLiteral("CREATE TRIGGER back BEFORE INSERT ON USERS BEGIN SELECT RAISE(ROLLBACK, 'x'); END"),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = writeCsv(text);
        // The trigger makes every insert into USERS roll the transaction back, so Eva's new row
        // cannot be committed. It is never dropped, so its case must stay the last one.
        if (!c.trigger.isEmpty())
            tamper(c.trigger);
        // The handler's wait counter is read before and after the tick, so that only this tick's
        // wait is compared with importLockWaitMs.
        const qint64 waitedBefore = handler.getLockWaitedMs();
        {
            // The optional holds a lock only in the lock case, and it is released when the block
            // ends, after the tick has returned.
            std::optional<THeldDatabaseLock> lock;
            if (c.lockHeld) {
                ASSERT_TRUE(lock.emplace(database).isHeld());
            }
            manager.runAutomaticUserImport();
        }
        EXPECT_FALSE(ProgramErrorHandler->succeeded());
        // Under another program's lock, the tick gives up within importLockWaitMs instead of
        // waiting longer.
        EXPECT_LE(handler.getLockWaitedMs() - waitedBefore, TUserManager::importLockWaitMs);
        // A refused lock leaves the file for a later tick and makes no .fehler copy. The rollback
        // moves the file aside.
        EXPECT_EQ(QFile::exists(file), c.keptForLater);
        EXPECT_EQ(QFile::exists(file + ".fehler"), !c.keptForLater);
        EXPECT_EQ(userRows(), 3);
        EXPECT_FALSE(manager.isEditing());
        EXPECT_TRUE(takeRaisedBits().empty());
        QFile::remove(file);
    }
}

TEST_F(UserCsv, TheAutomaticImportWaitsForItsTurn)
{
    const QString file =
        writeCsv("Vorname;Nachname;Nutzeridentifikation;Barcode\r\nEva;Engel;EvaE;USR500\r\n");
    struct Case
    {
        const char* name;
        bool initialized;
        bool activated;
        bool editing;
    };
    // Each case blocks the tick in a different way: not initialized, not activated, or an editing
    // phase already open in the user window.
    const Case cases[] = {
        {"not set up", false, true, false},
        {"switched off", true, false, false},
        {"user window open", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.import.initialized = c.initialized;
        settings.import.activated = c.activated;
        if (c.editing)
            manager.startEditing();
        manager.runAutomaticUserImport();
        // A blocked tick neither reads nor moves the file, and writes no rows.
        EXPECT_TRUE(QFile::exists(file));
        EXPECT_EQ(userRows(), 3);
        // cancelEditing also runs when no phase was opened, so every case starts without one.
        manager.cancelEditing();
    }
}

TEST_F(UserCsv, AFileThatCannotBeSetAsideSwitchesTheAutomaticImportOff)
{
    // A folder of that name takes the place of the failed file.
    const QString file =
        writeCsv("Vorname;Nachname;Nutzeridentifikation;Barcode\r\nEva;Engel;EvaE;USR200\r\n");
    // A folder with the .fehler name makes it impossible to rename the refused file onto that
    // name. The file is refused because of BenB's barcode USR200.
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("UserImport.csv.fehler/keep")));
    manager.runAutomaticUserImport();
    // The file stays under its own name, and activated turns false, so later ticks do no more
    // imports.
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_FALSE(settings.import.activated);
}

// The configured name is used only inside the import folder: a file elsewhere is neither
// read nor renamed.
TEST_F(UserCsv, AConfiguredNameWithAPathIsRefusedBeforeAnyFileIsTouched)
{
    const QByteArray text = "not a user list";
    // victim.txt lies outside the import folder that is set below.
    const QString victim = writeCsv(text, QStringLiteral("victim.txt"));
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("import")));
    settings.import.directory = folder.filePath(QStringLiteral("import"));
    // Three names that point out of the folder: a relative path, the absolute path of the victim,
    // and the parent folder.
    for (const QString& name : {QStringLiteral("../victim.txt"), victim, QStringLiteral("..")}) {
        SCOPED_TRACE(name.toStdString());
        settings.import.fileName = name;
        manager.runAutomaticUserImport();
        TProgramErrorObject error;
        ASSERT_TRUE(ProgramErrorHandler->getFirstError(error));
        // Each name is refused as unreadable, with the name itself as the detail. The victim keeps
        // its content and gets no .fehler copy, and no phase is left open.
        EXPECT_EQ(error.code, umeFileUnreadable);
        EXPECT_EQ(error.detail, name);
        EXPECT_EQ(readFile(victim), text);
        EXPECT_FALSE(QFile::exists(victim + ".fehler"));
        EXPECT_FALSE(manager.isEditing());
    }
}

} // namespace
