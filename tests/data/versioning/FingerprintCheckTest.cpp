// Record fingerprints: how they are computed, and the check that every read runs.
#include "tests/support/VersioningFixture.h"

#include "platform/Windows1252.h"

#include <functional>

namespace {

using FingerprintCheck = VersioningTest;

TEST_F(FingerprintCheck, TheDigestCoversTheConstantAndTheStream)
{
    // The constant comes from the installed settings file, so the expected digest is rebuilt from
    // that constant and the stream rather than from a fixed value.
    const QByteArray constant = installedSettings().fingerprintConstant();
    // The explicit length of 8 keeps the bytes after the embedded zero byte; without it,
    // construction from a C string would stop at that zero.
    const QByteArray stream("\x01\x00\x02 text", 8);
    EXPECT_EQ(handler.createFingerprint(stream), expectedFingerprint(constant, stream));
    // A fingerprint is 16 bytes whatever the length of the input.
    EXPECT_EQ(handler.createFingerprint(stream).size(), 16);

    // Another installation's constant gives other fingerprints for the same data.
    TDatabaseHandler other;
    // A 40-character constant has the same length as an installed one, so only its content differs
    // from the handler's.
    other.setFingerprintConstant(QByteArray(40, 'a'));
    EXPECT_NE(other.createFingerprint(stream), handler.createFingerprint(stream));
}

TEST_F(FingerprintCheck, TextsAreDigestedAsWindows1252WhatTheFileHolds)
{
    // SQLite holds these as UTF-8; the fingerprint is taken over their single bytes.
    TRunResultInformation code =
        storedRunResult(QStringLiteral("M\u00FCller"), QStringLiteral("Stra\u00DFe \u20AC"));
    // The stream is built by the record itself, the same way the handler builds it when it signs
    // the row.
    QByteArray stream;
    code.writeFingerprintData(stream);
    // The euro sign has no Latin-1 byte, so finding it as a single byte checks that the
    // Windows-1252 table is used and not a plain Latin-1 conversion.
    ASSERT_TRUE(stream.contains(QByteArray("M\xFCller")));
    // The literal is split after the sharp s so that the following 'e' is not read as part of the
    // hex escape.
    ASSERT_TRUE(stream.contains(QByteArray("Stra\xDF"
                                           "e \x80")));
    EXPECT_EQ(storedFingerprint(QStringLiteral("RUN_RESULTS"), code.ID),
              expectedFingerprint(installedSettings().fingerprintConstant(), stream));

    TRunResultInformation read;
    read.ID = code.ID;
    ASSERT_TRUE(handler.getRecord(read));
    // The read turns the single bytes back into the same text, and its fingerprint check passes
    // against what was stored.
    EXPECT_EQ(read.BARCODE, QStringLiteral("M\u00FCller"));
    EXPECT_EQ(read.FINGERPRINT, code.FINGERPRINT);
}

TEST_F(FingerprintCheck, EveryKindOfColumnSurvivesTheRoundTrip)
{
    TInstrumentInformation instrument;
    // The type ID needs more than 32 bits, so a column read back through a narrower integer would
    // fail the comparison.
    instrument.DEVICETYPE_ID = 0x7000000000000001;
    instrument.EMULATIONTYPE_ID = 3;
    instrument.OPERATION_MODE = -2;
    instrument.DESCRIPTION = QStringLiteral("Zentrifuge \u00C4");
    instrument.SERIAL_NUMBER = QStringLiteral("SN-1");
    instrument.setUseFieldbus(true);
    instrument.FIELDBUS_ADDRESS = 30;
    instrument.IP_ADDRESS = QStringLiteral("10.0.0.5");
    instrument.setRunResultUpdate(true);
    instrument.setDeviceClockUpdate(true);
    instrument.TIME_ACTIVATED = 45000.1234564; // carried as the record holds it
    // A time with more decimals than the file keeps must still match its fingerprint.
    clock.set(45356.3333333333);
    // addRecord sets ID, TIME_CREATED and FINGERPRINT in the record passed in, and those values
    // are compared with the read below.
    ASSERT_TRUE(handler.addRecord(instrument, 3));

    TInstrumentsDataArray list;
    ASSERT_TRUE(handler.getActiveRecords(list));
    ASSERT_EQ(list.size(), 1u);
    const TInstrumentInformation& read = *list.front();
    EXPECT_EQ(read.FINGERPRINT, instrument.FINGERPRINT);
    EXPECT_TRUE(read.isEqual(instrument));
    // The run-result flag was set and the user flag was not, so the flags must stay separate bits
    // through the round trip.
    EXPECT_TRUE(read.isRunResultUpdate());
    EXPECT_FALSE(read.isUserUpdate());
    // Equality holds only because addRecord leaves in the record the creation time as the file
    // keeps it, not the clock's longer value.
    EXPECT_EQ(read.TIME_CREATED, instrument.TIME_CREATED);
    // 45000.1234564 is kept to six decimals, 45000.123456, and the fingerprint still matches
    // because it is taken over the stored value.
    EXPECT_EQ(read.TIME_ACTIVATED, 45000.123456);
}

TEST_F(FingerprintCheck, ARowChangedOutsideTheProgramReadsInvalidEveryTime)
{
    const TRunResultInformation code = storedRunResult(QStringLiteral("RC1"), QStringLiteral("gut"));
    const TRunResultInformation untouched = storedRunResult(QStringLiteral("RC2"), QStringLiteral("gut"));
    // Only the description changes; the stored fingerprint stays as it was, so it no longer
    // matches the row.
    tamper(QStringLiteral("UPDATE RUN_RESULTS SET DESCRIPTION = 'schlecht' WHERE ID = ?"), {code.ID});

    // The second pass shows that the first read did not repair or re-sign the row.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        TRunResultsDataArray list;
        ASSERT_TRUE(handler.getActiveRecords(list)) << "a mismatch is no failure of the read";
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[0]->DESCRIPTION, QStringLiteral("schlecht"));
        // "INVALID" replaces the fingerprint only in the record in memory; the untouched row
        // beside it keeps its own.
        EXPECT_EQ(list[0]->FINGERPRINT, QStringLiteral("INVALID"));
        EXPECT_EQ(list[1]->FINGERPRINT, untouched.FINGERPRINT);
        // The file keeps the old fingerprint, so the change stays visible.
        EXPECT_EQ(storedFingerprint(QStringLiteral("RUN_RESULTS"), code.ID), code.FINGERPRINT);
    }
}

// Writing a record read as "INVALID" would sign the changed data as the program's own.
TEST_F(FingerprintCheck, NoWriteSignsARowThatWasChangedOutsideTheProgram)
{
    const TRunResultInformation code = storedRunResult(QStringLiteral("RC1"), QStringLiteral("gut"));
    TUserInformation user;
    user.LOG_ON_NAME = QStringLiteral("anna");
    ASSERT_TRUE(handler.addRecord(user, 0));
    tamper(QStringLiteral("UPDATE RUN_RESULTS SET DESCRIPTION = 'schlecht' WHERE ID = ?"), {code.ID});
    tamper(QStringLiteral("UPDATE USERS SET PRIVILEGES = -1 WHERE ID = ?"), {user.ID});
    // An ASSERT inside this lambda ends only the lambda, not the test.
    const auto readInvalid = [this](auto& record) {
        ASSERT_TRUE(handler.getRecord(record));
        ASSERT_EQ(record.FINGERPRINT, QStringLiteral("INVALID"));
    };

    // Each case pairs a write on a row read as "INVALID" with the single error code that the write
    // must leave behind.
    struct Case
    {
        const char* name;
        std::function<bool()> write;
        int code;
    };
    const Case cases[] = {
        {"change",
         [&] {
             TRunResultInformation old = code;
             // readInvalid replaces the copy with the row as read, so the write starts from the
             // "INVALID" marker, as a caller would.
             readInvalid(old);
             TRunResultInformation changed = old;
             changed.DESCRIPTION = QStringLiteral("neu");
             return handler.modifyRecord(old, changed, 7);
         },
         11508},
        {"delete",
         [&] {
             TRunResultInformation old = code;
             readInvalid(old);
             return handler.deleteRecord(old, 7);
         },
         11510},
        {"field update",
         [&] {
             TUserInformation read = user;
             readInvalid(read);
             // The tampered column is PRIVILEGES, but the field update names only LOGON_ATTEMPTS;
             // it is still refused, so a whole-row mismatch blocks even a narrow write.
             read.LOGON_ATTEMPTS = 1;
             return handler.updateRecordFields(read, {"LOGON_ATTEMPTS"});
         },
         10916},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.write());
        EXPECT_EQ(collectedErrorCodes(), std::vector<int>{c.code});
    }
    // One row means no new version was added; the stored fingerprints and the still active reread
    // show that neither the change nor the delete touched the rows.
    EXPECT_EQ(countRows(QStringLiteral("RUN_RESULTS")), 1);
    EXPECT_EQ(storedFingerprint(QStringLiteral("RUN_RESULTS"), code.ID), code.FINGERPRINT);
    EXPECT_EQ(storedFingerprint(QStringLiteral("USERS"), user.ID), user.FINGERPRINT);
    TRunResultInformation reread = code;
    readInvalid(reread);
    EXPECT_TRUE(reread.isActive());
}

// The word "INVALID" in place of a fingerprint is no fingerprint: however often the row is
// read, nothing signs it anew, and it is written over as little as any changed row.
TEST_F(FingerprintCheck, AMarkerInPlaceOfTheFingerprintIsAChangeLikeAnyOther)
{
    const TRunResultInformation code = storedRunResult(QStringLiteral("RC1"), QStringLiteral("eins"));
    // Here the marker is written into the file itself, along with the changed description.
    tamper(QStringLiteral(
               "UPDATE RUN_RESULTS SET DESCRIPTION = 'gefälscht', FINGERPRINT = 'INVALID' WHERE ID = ?"),
           {code.ID});
    for (int read = 1; read <= 2; ++read) {
        SCOPED_TRACE(read);
        TRunResultsDataArray list;
        ASSERT_TRUE(handler.queryRecords(QStringLiteral("SELECT * FROM RUN_RESULTS"), {}, list));
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0]->FINGERPRINT, QStringLiteral("INVALID"));
        // Reading did not replace the stored marker with a real fingerprint.
        EXPECT_EQ(storedFingerprint(QStringLiteral("RUN_RESULTS"), code.ID), QStringLiteral("INVALID"));
    }
    TRunResultInformation read;
    read.ID = code.ID;
    ASSERT_TRUE(handler.getRecord(read));
    TRunResultInformation changed = read;
    // An unchanged copy is refused too, so a no-op modify cannot re-sign the row either.
    EXPECT_FALSE(handler.modifyRecord(read, changed, 0));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{11508});
    EXPECT_EQ(countRows(QStringLiteral("RUN_RESULTS")), 1);
}

// The upgrade adds columns that the rows are signed over; it signs the rows that matched
// without them anew with them, in its own transaction.
TEST_F(FingerprintCheck, TheUpgradeSignsTheRowsAsTheyAreNow)
{
    const TRunResultInformation first = storedRunResult(QStringLiteral("RC1"), QStringLiteral("eins"));
    const TRunResultInformation second = storedRunResult(QStringLiteral("RC2"), QStringLiteral("zwei"));
    // The database is closed so that the upgrade can work on the file directly.
    handler.closeDatabase();
    // The rows are re-signed without ACTIVATED_BY, so they match only under the older column set.
    signAsAnOlderSchema<TRunResultInformation>(database, {"ACTIVATED_BY"});
    // This precondition shows that the stored fingerprint really changed, so the match after the
    // upgrade proves that the upgrade rewrote it.
    ASSERT_NE(storedFingerprint(QStringLiteral("RUN_RESULTS"), first.ID), first.FINGERPRINT);
    ASSERT_TRUE(handler.updateDatabase(database)) << collectedErrorCodes().front();

    for (const TRunResultInformation& code : {first, second}) {
        SCOPED_TRACE(code.BARCODE.toStdString());
        // After the upgrade, each stored fingerprint equals the one the current code gave when the
        // row was first added.
        EXPECT_EQ(storedFingerprint(QStringLiteral("RUN_RESULTS"), code.ID), code.FINGERPRINT);
    }
    ASSERT_TRUE(handler.openDatabase(database));
    TRunResultInformation read;
    read.ID = second.ID;
    ASSERT_TRUE(handler.getRecord(read));
    EXPECT_EQ(read.FINGERPRINT, second.FINGERPRINT);
}

TEST_F(FingerprintCheck, NoFingerprintedTableServesWithoutTheConstant)
{
    // This handler is built without a fingerprint constant.
    TVersioningHandler unkeyed{clock};
    ASSERT_TRUE(unkeyed.openDatabase(database));
    TRunResultInformation code = runResult(QStringLiteral("RC1"), QStringLiteral("eins"));
    EXPECT_FALSE(unkeyed.addRecord(code, 0));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{dbNoFingerprintConstant});
    // The refused add leaves the record's ID at 0.
    EXPECT_EQ(code.ID, 0);
    TRunResultsDataArray list;
    EXPECT_FALSE(unkeyed.getActiveRecords(list));
    EXPECT_EQ(collectedErrorCodes(), std::vector<int>{dbNoFingerprintConstant});
    EXPECT_EQ(countRows(QStringLiteral("RUN_RESULTS")), 0);
}

} // namespace
