// The speed-profile record layout, the files the build writes, and how a run finds them.
#include "tests/comm/checks/RunChecksFixture.h"

#include "data/SqliteConnectionClass.h"

#include <QDir>
#include <QFile>
#include <set>

namespace {

// Reads the file as back-to-back records of the record type's size; a file that cannot be opened
// gives an empty list, and a trailing part shorter than one record ends the loop and is dropped.
std::vector<tSpeedProfile> readProfileFile(const QString& fileName)
{
    std::vector<tSpeedProfile> profiles;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return profiles;
    tSpeedProfileBytes record;
    while (file.read(reinterpret_cast<char*>(record.data()), qint64(record.size())) == qint64(record.size()))
        profiles.push_back(decodeSpeedProfile(record));
    return profiles;
}

// Builds the value from the highest byte down, shifting earlier bytes left by 8, so the byte at
// the offset ends lowest: bytes 0x7E, 0x0C at offset 2 give 0x0C7E, which is 3198. Sizes up to 4
// fit the result.
quint32 littleEndianAt(const tSpeedProfileBytes& bytes, int offset, int size)
{
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | bytes[std::size_t(offset + i)];
    return value;
}

// Takes the four bytes as a float's bit pattern, so stored values compare exactly, without
// conversion.
float floatAt(const tSpeedProfileBytes& bytes, int offset)
{
    return std::bit_cast<float>(littleEndianAt(bytes, offset, 4));
}

} // namespace

// The offsets show the layout: 8 integer segments of three 2-byte fields from byte 2 (segment 7 at
// 2 + 7 × 6 = 44), 8 curve segments of four floats from byte 50 (segment 7 at 50 + 7 × 16 = 162),
// four shift floats from 178, then each correction as a flag byte, a speed float and three floats,
// the low one at 194, the high one at 211.
TEST(SpeedProfileRecord, FieldsLieAtTheirOffsets)
{
    tSpeedProfile profile;
    profile.number = 104;
    profile.integerSegments[0] = {3198, -2667, 4000};
    profile.integerSegments[7] = {0x1234, -1, 0x7FFF};
    profile.curveSegments[0] = {198, 8619.5f, -0.062f, 728.43f};
    profile.curveSegments[7] = {5500, 0, -2.667f, 5500};
    profile.lowerSpeedShift = 1;
    profile.lowerTimeShift = 2;
    profile.upperSpeedShift = 3;
    profile.upperTimeShift = 4;
    profile.lowSpeedCorrection = {true, 300, {60, -0.2f, 0.5f}};
    profile.highSpeedCorrection = {true, 4500, {-450, 0.1f, 0.25f}};

    const tSpeedProfileBytes bytes = encodeSpeedProfile(profile);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 104);
    EXPECT_EQ(littleEndianAt(bytes, 2, 2), 3198u);
    EXPECT_EQ(qint16(littleEndianAt(bytes, 4, 2)), -2667);
    EXPECT_EQ(littleEndianAt(bytes, 6, 2), 4000u);
    EXPECT_EQ(littleEndianAt(bytes, 44, 2), 0x1234u);
    EXPECT_EQ(qint16(littleEndianAt(bytes, 46, 2)), -1);
    EXPECT_EQ(littleEndianAt(bytes, 48, 2), 0x7FFFu);
    EXPECT_EQ(floatAt(bytes, 50), 198.0f);
    EXPECT_EQ(floatAt(bytes, 54), 8619.5f);
    EXPECT_EQ(floatAt(bytes, 58), -0.062f);
    EXPECT_EQ(floatAt(bytes, 62), 728.43f);
    EXPECT_EQ(floatAt(bytes, 162), 5500.0f);
    EXPECT_EQ(floatAt(bytes, 170), -2.667f);
    EXPECT_EQ(floatAt(bytes, 178), 1.0f);
    EXPECT_EQ(floatAt(bytes, 182), 2.0f);
    EXPECT_EQ(floatAt(bytes, 186), 3.0f);
    EXPECT_EQ(floatAt(bytes, 190), 4.0f);
    EXPECT_EQ(bytes[194], 1);
    EXPECT_EQ(floatAt(bytes, 195), 300.0f);
    EXPECT_EQ(floatAt(bytes, 199), 60.0f);
    EXPECT_EQ(floatAt(bytes, 207), 0.5f);
    EXPECT_EQ(bytes[211], 1);
    EXPECT_EQ(floatAt(bytes, 212), 4500.0f);
    EXPECT_EQ(floatAt(bytes, 216), -450.0f);
    EXPECT_EQ(floatAt(bytes, 224), 0.25f);

    // Decoding and encoding again must give back every byte, the fields skipped above included.
    EXPECT_EQ(encodeSpeedProfile(decodeSpeedProfile(bytes)), bytes);
}

TEST(SpeedProfileRecord, AceOfOneThousandRpmForAMinute)
{
    // A segment that passes 1000 rpm in its middle and takes 60 s from 999 to 1001 rpm.
    tSpeedProfile profile;
    profile.integerSegments[0] = {999, 1, 1200};
    EXPECT_DOUBLE_EQ(profile.accelerationSeconds(1001), 60);
    EXPECT_NEAR(profile.accelerationAce(1001), 657973.6, 0.05);
}

TEST(SpeedProfileRecord, SegmentsAboveTheTargetAddNoTime)
{
    // 0 to 300 rpm at 10 rpm/s, 300 to 1000 at 20 rpm/s.
    tSpeedProfile profile;
    profile.integerSegments[0] = {0, 1, 4};
    profile.integerSegments[1] = {300, 1, 2};
    // At 10 rpm/s the first segment reaches 200 rpm in 200 / 10 = 20 s; the segment starting at
    // 300 lies above the target.
    EXPECT_DOUBLE_EQ(profile.accelerationSeconds(200), 20);
    // Both segments count: 300 / 10 + (1000 − 300) / 20 = 30 + 35 = 65 s.
    EXPECT_DOUBLE_EQ(profile.accelerationSeconds(1000), 65);
}

class SpeedProfileFiles : public TRunChecksFixture
{
};

// Walks every fieldbus device type, its rotors and each rotor's buckets, collects the file each
// setup names and requires that set to equal the .prf files in the Profiles folder, so no file
// lacks a setup and no setup lacks a file.
TEST_F(SpeedProfileFiles, EveryFieldbusSetupHasItsFileWithAllProfiles)
{
    std::set<QString> used;
    QStringList deviceTypes;
    SetupManager->getFieldbusDeviceTypeNames(deviceTypes);
    for (const QString& deviceType : deviceTypes) {
        TSetupInformation setup;
        setup.DEVICETYPE_ID = SetupManager->getDeviceTypeId(deviceType);
        QStringList rotors;
        SetupManager->getRotorTypeNames(rotors, setup.DEVICETYPE_ID);
        for (const QString& rotor : rotors) {
            setup.ROTORTYPE_ID = SetupManager->getRotorTypeId(rotor);
            QStringList buckets;
            SetupManager->getBucketTypeNames(buckets, setup.ROTORTYPE_ID);
            // The empty entry stands for the rotor without a bucket, which maps to bucket id 0.
            buckets.prepend(QString());
            for (const QString& bucket : buckets) {
                setup.BUCKETTYPE_ID = bucket.isEmpty() ? 0 : SetupManager->getBucketTypeId(bucket);
                const QString name = SetupManager->getProfileFileName(setup);
                SCOPED_TRACE((deviceType + u' ' + rotor + u' ' + bucket + u' ' + name).toStdString());
                // Only a bucket setup may come back without a name; an empty name for the
                // bucket-less setup still reaches the .prf check and fails.
                if (setup.BUCKETTYPE_ID != 0 && name.isEmpty())
                    continue; // the bucket belongs to the rotor on another device type
                EXPECT_TRUE(name.endsWith(QStringLiteral(".prf")));
                used.insert(name);
            }
        }
    }

    const QDir folder(programFolder() + QStringLiteral("Profiles"));
    const QStringList files = folder.entryList({QStringLiteral("*.prf")}, QDir::Files);
    EXPECT_EQ(used, std::set<QString>(files.begin(), files.end()));
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const std::vector<tSpeedProfile> profiles = readProfileFile(folder.filePath(name));
        // ASSERT ends this file's checks on a wrong count, since the loop below indexes all 18
        // records.
        ASSERT_EQ(profiles.size(), 18u);
        for (int i = 0; i < 9; ++i) {
            EXPECT_EQ(profiles[std::size_t(i)].number, i + 1);
            EXPECT_EQ(profiles[std::size_t(i + 9)].number, i + 101);
        }
        // The size must be exact, as readProfileFile drops a partial record after the 18th without
        // notice.
        EXPECT_EQ(QFileInfo(folder.filePath(name)).size(), 18 * speedProfileRecordSize);
    }
}

TEST_F(SpeedProfileFiles, RunLoadsTheStepsProfiles)
{
    loadProfiles(9, 4);
    EXPECT_EQ(decodeSpeedProfile(device().checks.accelerationProfile).number, 9);
    // Braking profile 4 is record 104, as the files number braking records from 101.
    EXPECT_EQ(decodeSpeedProfile(device().checks.brakingProfile).number, 104);
    EXPECT_TRUE(windows.messages.isEmpty());
    EXPECT_FALSE(anyRunErrorKindActive(device()));
}

TEST_F(SpeedProfileFiles, ProfilesWithoutRecordRaiseTheirKind)
{
    step().ACCELERATION = 0;
    step().DECELERATION = 4;
    // Profile 0 has no record, so only the acceleration profile stays unloaded and raises kind 18,
    // while braking profile 4 loads and leaves kind 19 off.
    loadSpeedProfiles(*links, device());
    EXPECT_FALSE(device().checks.accelerationProfileLoaded);
    EXPECT_TRUE(device().checks.brakingProfileLoaded);
    EXPECT_TRUE(kind(18).active);
    EXPECT_FALSE(kind(19).active);

    step().ACCELERATION = 9;
    step().DECELERATION = 10;
    // Braking profile 10 would be record 110, past the files' last braking record 109, so now the
    // braking side fails and raises kind 19.
    loadSpeedProfiles(*links, device());
    EXPECT_TRUE(device().checks.accelerationProfileLoaded);
    EXPECT_FALSE(device().checks.brakingProfileLoaded);
    EXPECT_TRUE(kind(19).active);
}

TEST_F(SpeedProfileFiles, EnteredProductChoosesTheFileAndAMissingOneIsOnlyShown)
{
    // Product PRG002 is set up for the Velocor K2's rotor 3151, whose file is missing.
    TSetupInformation& setup = device().product->getSetup();
    setup.DEVICETYPE_ID = SetupManager->getDeviceTypeId(QStringLiteral("Velocor K2"));
    setup.ROTORTYPE_ID = SetupManager->getRotorTypeId(QStringLiteral("3151"));
    setup.BUCKETTYPE_ID = 0;
    // The removal must succeed, which also shows the file was there.
    ASSERT_TRUE(QFile::remove(programFolder() + QStringLiteral("Profiles/VK2_3151.prf")));

    // Not entered: the device's own setup, a Velocor K4.
    loadProfiles(9, 4);
    EXPECT_TRUE(windows.messages.isEmpty());

    // Once the product counts as known, its setup chooses the file; the missing file gives one
    // message naming it and leaves both profiles unloaded, yet raises no run error kind.
    device().prozessdaten.productKnown = true;
    loadSpeedProfiles(*links, device());
    EXPECT_EQ(windows.messages,
              QStringList{QStringLiteral("Interner Fehler:\r\nDas Programm konnte die benötigte Profildatei "
                                         "<VK2_3151.prf> nicht finden.")});
    EXPECT_FALSE(device().checks.accelerationProfileLoaded);
    EXPECT_FALSE(device().checks.brakingProfileLoaded);
    EXPECT_FALSE(anyRunErrorKindActive(device()));
}

// The file name comes from the catalogue: a path in it is refused even where it would lead
// to a profile file.  The catalogue keeps what it read until the next start of
// communication, which each changed name stands for here.
TEST_F(SpeedProfileFiles, AProfileNameWithAPathIsRefusedAndShown)
{
    // Both names lead to an existing profile file, one by a relative path, one by an absolute
    // path.
    for (const QString& name : {QStringLiteral("../Profiles/VK4_3149_8205.prf"),
                                programFolder() + QStringLiteral("Profiles/VK4_3149_8205.prf")}) {
        SCOPED_TRACE(name.toStdString());
        {
            TSqliteConnection outside;
            ASSERT_TRUE(outside.open(databaseFile(), TSqliteConnection::OpenMode::ReadWrite));
            // The LIKE pattern matches the original entry and also the path written in the first
            // pass, so the second pass rewrites the same rows.
            ASSERT_TRUE(outside.execute(QStringLiteral("UPDATE SETUP_TYPES SET PROFILE_DATA = ? WHERE "
                                                       "PROFILE_DATA LIKE '%VK4_3149_8205.prf'"),
                                        {name}));
        }
        context->forgetAnswers();
        windows.messages.clear();
        step().ACCELERATION = 9;
        step().DECELERATION = 4;
        loadSpeedProfiles(*links, device());
        // The message names the file exactly as the catalogue holds it, path included.
        EXPECT_EQ(windows.messages,
                  QStringList{QStringLiteral("Interner Fehler:\r\nDas Programm konnte die benötigte "
                                             "Profildatei <%1> nicht finden.")
                                  .arg(name)});
        EXPECT_FALSE(device().checks.accelerationProfileLoaded);
    }
}
