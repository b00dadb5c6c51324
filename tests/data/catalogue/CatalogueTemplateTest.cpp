// The catalogue rows of the generated template, checked against what the program relies on:
// the names it looks up, the fieldbus type digits, the window choice, the set-value rules by
// device type id, and that the product window can offer only combinations that exist.
#include "tests/support/DatabaseFiles.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

class CatalogueTemplate : public ::testing::Test
{
protected:
    DatabaseFiles files;
    QString file = files.fromTemplate();

    TResultTable select(const QString& sql, const TSqlParams& params = {})
    {
        return DatabaseFiles::select(file, sql, params);
    }

    qint64 number(const QString& sql, const TSqlParams& params = {})
    {
        TResultTable result = select(sql, params);
        result.moveFirst();
        return result.fieldAsInteger(result.columnNames().value(0));
    }

    QList<qint64> numbers(const QString& sql, const TSqlParams& params = {})
    {
        QList<qint64> values;
        TResultTable result = select(sql, params);
        for (result.moveFirst(); !result.eof(); result.next())
            values << result.fieldAsInteger(result.columnNames().value(0));
        return values;
    }

    QStringList texts(const QString& sql, const TSqlParams& params = {})
    {
        QStringList values;
        TResultTable result = select(sql, params);
        for (result.moveFirst(); !result.eof(); result.next())
            values << result.fieldAsString(result.columnNames().value(0));
        return values;
    }

    // The one configuration that all setup types of the given device types refer to, or
    // an empty text when they refer to several.
    QString configurationOf(const QList<qint64>& deviceTypes)
    {
        QSet<QString> names;
        for (qint64 id : deviceTypes)
            for (const QString& name :
                 texts(QStringLiteral("SELECT DISTINCT C.NAME FROM DEVICE_CONFIGURATIONS C "
                                      "JOIN SETUP_TYPES S ON S.CONFIGURATION_ID = C.ID "
                                      "WHERE S.DEVICETYPE_ID = ?"),
                       {id}))
                names.insert(name);
        return names.size() == 1 ? *names.begin() : QString();
    }
};

TEST_F(CatalogueTemplate, EveryForeignKeyOfTheSetupTypesResolves)
{
    struct Reference
    {
        const char* column;
        const char* table;
        bool noneAllowed; // 0 means "none"
    };
    const Reference references[] = {
        {"DEVICETYPE_ID", "DEVICE_TYPES", false},
        {"EMULATIONTYPE_ID", "EMULATION_TYPES", true},
        {"ROTORTYPE_ID", "ROTOR_TYPES", false},
        {"BUCKETTYPE_ID", "BUCKET_TYPES", true},
        {"CONFIGURATION_ID", "DEVICE_CONFIGURATIONS", false},
        {"SETTINGS_LIMITS_ID", "SETTINGS_LIMITS", false},
    };
    ASSERT_GT(number(QStringLiteral("SELECT COUNT(*) FROM SETUP_TYPES")), 0);
    for (const Reference& ref : references) {
        SCOPED_TRACE(ref.column);
        EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM SETUP_TYPES S WHERE NOT EXISTS "
                                        "(SELECT 1 FROM %2 T WHERE T.ID = S.%1) AND (S.%1 <> 0 OR ? = 0)")
                             .arg(QLatin1String(ref.column), QLatin1String(ref.table)),
                         {ref.noneAllowed ? 1 : 0}),
                  0);
    }
}

TEST_F(CatalogueTemplate, EveryNameLookedUpByTheProgramExistsOnce)
{
    struct Names
    {
        const char* table;
        QStringList names;
    };
    const Names looked[] = {
        // Old product and instrument files name their setups this way.
        {"DEVICE_TYPES", {"Velocor K2", "Velocor K4", "Velocor K7", "Tarvex S", "Tarvex L", "Tarvex X"}},
        {"ROTOR_TYPES",
         {"3149", "3151", "3153", "3155", "3157", "3159", "3161", "3163", "RX-A1", "RX-B2", "RX-C3", "RX-D4",
          "RX-E5"}},
        {"BUCKET_TYPES", {"8205", "8207", "8209", "8211", "8213", "8215", "8217", "8219", "8221", "8223"}},
        // The fieldbus device windows are chosen by these.
        {"DEVICE_CONFIGURATIONS", {"Velocor K2/Tarvex M", "Velocor K4/Velocor K7", "Tarvex S/Tarvex L"}},
    };
    for (const Names& entry : looked) {
        for (const QString& name : entry.names) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(entry.table), name).toStdString());
            EXPECT_EQ(
                number(
                    QStringLiteral("SELECT COUNT(*) FROM %1 WHERE NAME = ?").arg(QLatin1String(entry.table)),
                    {name}),
                1);
        }
    }
}

// A lookup takes the first matching row, so every key it can be asked by must be unique.
TEST_F(CatalogueTemplate, LookupKeysAreUnique)
{
    const char* const keys[] = {
        "DEVICE_TYPES.NAME",          "EMULATION_TYPES.NAME",         "ROTOR_TYPES.NAME",
        "ROTOR_TYPES.ORDER_NUMBER",   "ROTOR_TYPES.ROTOR_CODE",       "BUCKET_TYPES.NAME",
        "BUCKET_TYPES.ORDER_NUMBER",  "SETUP_TYPES.ROTOR_IDENTIFIER", "SETUP_TYPES.PROFILE_DATA",
        "DEVICE_CONFIGURATIONS.NAME",
    };
    for (const char* key : keys) {
        SCOPED_TRACE(key);
        const QStringList parts = QString::fromLatin1(key).split(u'.');
        const QString table = parts[0], column = parts[1];
        EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 IS NULL OR %2 = '' OR %2 = 0")
                             .arg(table, column)),
                  0)
            << "empty or 0";
        EXPECT_EQ(number(QStringLiteral("SELECT COUNT(DISTINCT %2) FROM %1").arg(table, column)),
                  number(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)))
            << "not unique";
    }
}

TEST_F(CatalogueTemplate, FieldbusTypesCarryTheScanDigitsAndNetworkTypesAWindowStyle)
{
    EXPECT_EQ(numbers(QStringLiteral("SELECT ID FROM DEVICE_TYPES ORDER BY ID")),
              QList<qint64>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    // A scan names the types with the digits 1, 3, 5, 6, 7 and 8; each digit names one type.
    EXPECT_EQ(numbers(QStringLiteral("SELECT INTERFACE_CONFIG FROM DEVICE_TYPES WHERE INTERFACE_CONFIG <> 0 "
                                     "ORDER BY INTERFACE_CONFIG")),
              QList<qint64>({1, 3, 5, 6, 7, 8}));
    // The virtual Velocor answers "k6", and an unknown type found by the device search is
    // taken for the type with digit 6.
    EXPECT_EQ(number(QStringLiteral("SELECT INTERFACE_CONFIG FROM DEVICE_TYPES WHERE NAME = 'Velocor K4'")),
              6);
    EXPECT_EQ(numbers(QStringLiteral("SELECT ID FROM DEVICE_TYPES WHERE INTERFACE_CONFIG <> 0 ORDER BY ID")),
              QList<qint64>({1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(
        number(QStringLiteral(
            "SELECT COUNT(*) FROM DEVICE_TYPES WHERE INTERFACE_CONFIG = 0 AND WINDOW_STYLE NOT IN (4, 5)")),
        0);
}

TEST_F(CatalogueTemplate, FieldbusTypesShareTheConfigurationThatChoosesTheirWindows)
{
    // The fieldbus start reads the configuration of a device's first setup type; every setup
    // type of the device must give the same one.
    EXPECT_EQ(configurationOf({1, 2}), QStringLiteral("Velocor K2/Tarvex M"));
    EXPECT_EQ(configurationOf({3, 4}), QStringLiteral("Velocor K4/Velocor K7"));
    EXPECT_EQ(configurationOf({5, 6}), QStringLiteral("Tarvex S/Tarvex L"));
}

// The product window asks for the configuration by device and emulation type alone.
TEST_F(CatalogueTemplate, ADeviceAndEmulationTypeHaveOneConfiguration)
{
    EXPECT_EQ(
        number(QStringLiteral("SELECT COUNT(*) FROM (SELECT DEVICETYPE_ID, EMULATIONTYPE_ID FROM SETUP_TYPES "
                              "GROUP BY DEVICETYPE_ID, EMULATIONTYPE_ID "
                              "HAVING COUNT(DISTINCT CONFIGURATION_ID) > 1)")),
        0);
}

// The product window lists the emulation and rotor types of a device and the bucket types of
// a rotor, whatever the device; each combination it can so offer must be a setup type.
TEST_F(CatalogueTemplate, EveryCombinationTheProductWindowOffersExists)
{
    const QString offered = QStringLiteral(
        "SELECT D.ID AS DEV, COALESCE(E.EMULATIONTYPE_ID, 0) AS EMU, R.ROTORTYPE_ID AS ROT, "
        "       COALESCE(B.BUCKETTYPE_ID, 0) AS BUC "
        "FROM DEVICE_TYPES D "
        "JOIN (SELECT DISTINCT DEVICETYPE_ID, ROTORTYPE_ID FROM SETUP_TYPES) R ON R.DEVICETYPE_ID = D.ID "
        "LEFT JOIN (SELECT DISTINCT DEVICETYPE_ID, EMULATIONTYPE_ID FROM SETUP_TYPES WHERE EMULATIONTYPE_ID "
        "<> 0) E "
        "  ON E.DEVICETYPE_ID = D.ID "
        "LEFT JOIN (SELECT DISTINCT ROTORTYPE_ID, BUCKETTYPE_ID FROM SETUP_TYPES WHERE BUCKETTYPE_ID <> 0) B "
        "  ON B.ROTORTYPE_ID = R.ROTORTYPE_ID");
    EXPECT_GT(number(QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(offered)), 0);
    EXPECT_EQ(
        number(QStringLiteral("SELECT COUNT(*) FROM (%1) O WHERE NOT EXISTS (SELECT 1 FROM SETUP_TYPES S "
                              "WHERE S.DEVICETYPE_ID = O.DEV AND S.EMULATIONTYPE_ID = O.EMU "
                              "AND S.ROTORTYPE_ID = O.ROT AND S.BUCKETTYPE_ID = O.BUC)")
                   .arg(offered)),
        0);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM DEVICE_TYPES D WHERE NOT EXISTS "
                                    "(SELECT 1 FROM SETUP_TYPES S WHERE S.DEVICETYPE_ID = D.ID)")),
              0)
        << "a device type without setup type";
}

// The set values a product reads and keeps are chosen by device type id and emulation type;
// the configuration must agree, or the window shows inputs that are never read.
TEST_F(CatalogueTemplate, ConfigurationsFollowTheSetValueRulesOfTheirDeviceTypes)
{
    struct Rule
    {
        const char* name;
        QList<qint64> deviceTypes;
        QList<qint64> emulationTypes; // the setup types' emulation types
        int slowStartChosen;          // SLOW_START and SLOW_STOP
        int delayAndDelta;            // RUN_DELAY and DELTA_TEMP
        bool stepRuns;
    };
    const Rule rules[] = {
        {"always on, single step", {1, 2}, {0}, 0, 0, false},
        {"delay and delta", {3, 4, 13, 14}, {0}, 0, 1, false},
        {"slow start by box, single step", {5, 6}, {0}, 1, 0, false},
        {"step runs, always on", {7, 8}, {0}, 0, 0, true},
        {"step runs, Velocor emulations", {9, 10, 11, 12, 15, 16}, {1, 2}, 0, 0, true},
        {"step runs, Tarvex emulations", {9, 10, 11, 12, 15, 16}, {3, 4}, 1, 0, true},
    };
    for (const Rule& rule : rules) {
        SCOPED_TRACE(rule.name);
        for (qint64 device : rule.deviceTypes) {
            for (qint64 emulation : rule.emulationTypes) {
                SCOPED_TRACE(
                    QStringLiteral("device %1 emulation %2").arg(device).arg(emulation).toStdString());
                TResultTable c =
                    select(QStringLiteral("SELECT C.* FROM DEVICE_CONFIGURATIONS C JOIN SETUP_TYPES S "
                                          "ON S.CONFIGURATION_ID = C.ID "
                                          "WHERE S.DEVICETYPE_ID = ? AND S.EMULATIONTYPE_ID = ?"),
                           {device, emulation});
                ASSERT_GT(c.rowCount(), 0);
                for (c.moveFirst(); !c.eof(); c.next()) {
                    EXPECT_EQ(c.fieldAsInteger(QStringLiteral("SLOW_START")), rule.slowStartChosen);
                    EXPECT_EQ(c.fieldAsInteger(QStringLiteral("SLOW_STOP")), rule.slowStartChosen);
                    EXPECT_EQ(c.fieldAsInteger(QStringLiteral("RUN_DELAY")), rule.delayAndDelta);
                    EXPECT_EQ(c.fieldAsInteger(QStringLiteral("DELTA_TEMP")), rule.delayAndDelta);
                    const qint64 steps = c.fieldAsInteger(QStringLiteral("MAX_SETTINGS_STEPS"));
                    // A step run has 3 to 30 steps.
                    if (rule.stepRuns)
                        EXPECT_TRUE(steps >= 3 && steps <= 30) << steps;
                    else
                        EXPECT_EQ(steps, 1);
                }
            }
        }
    }
    // Emulation types belong to the Meridane types only, all four to each.
    EXPECT_EQ(numbers(QStringLiteral("SELECT DEVICETYPE_ID FROM SETUP_TYPES WHERE EMULATIONTYPE_ID <> 0 "
                                     "GROUP BY DEVICETYPE_ID HAVING COUNT(DISTINCT EMULATIONTYPE_ID) = 4")),
              QList<qint64>({9, 10, 11, 12, 15, 16}));
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM SETUP_TYPES WHERE EMULATIONTYPE_ID <> 0 "
                                    "AND DEVICETYPE_ID NOT IN (9, 10, 11, 12, 15, 16)")),
              0);
}

// The K4 and K7 count run time in minutes, the others in seconds; the fieldbus run check
// converts by this flag.
TEST_F(CatalogueTemplate, OnlyTheVelocorK4AndK7CountMinutes)
{
    EXPECT_EQ(texts(QStringLiteral("SELECT NAME FROM DEVICE_CONFIGURATIONS WHERE TIME_IN_SECONDS = 0")),
              QStringList({"Velocor K4/Velocor K7"}));
}

// What the virtual Velocor reports must fit the default setup of old product files.
TEST_F(CatalogueTemplate, TheVelocorK4DefaultSetupFitsTheVirtualCentrifuge)
{
    TResultTable first = select(QStringLiteral(
        "SELECT R.NAME AS ROTOR, B.NAME AS BUCKET, S.ROTOR_RADIUS, S.ROTOR_IDENTIFIER, C.AUTO_ROTOR_ID "
        "FROM SETUP_TYPES S JOIN DEVICE_TYPES D ON D.ID = S.DEVICETYPE_ID "
        "JOIN ROTOR_TYPES R ON R.ID = S.ROTORTYPE_ID JOIN BUCKET_TYPES B ON B.ID = S.BUCKETTYPE_ID "
        "JOIN DEVICE_CONFIGURATIONS C ON C.ID = S.CONFIGURATION_ID "
        "WHERE D.NAME = 'Velocor K4' ORDER BY S.ID LIMIT 1"));
    first.moveFirst();
    EXPECT_EQ(first.fieldAsString(QStringLiteral("ROTOR")), QStringLiteral("3149"));
    EXPECT_EQ(first.fieldAsString(QStringLiteral("BUCKET")), QStringLiteral("8205"));
    EXPECT_EQ(first.fieldAsInteger(QStringLiteral("ROTOR_RADIUS")), 297);
    // Without rotor identification the rotor check compares the reported bucket
    // identification, 8205, with the setup type's identifier.
    EXPECT_EQ(first.fieldAsInteger(QStringLiteral("AUTO_ROTOR_ID")), 0);
    EXPECT_EQ(first.fieldAsInteger(QStringLiteral("ROTOR_IDENTIFIER")), 8205);
}

TEST_F(CatalogueTemplate, ProfileFilesMatchTheirRoad)
{
    // Fieldbus combinations have binary record files, network ones JSON files.
    EXPECT_EQ(number(QStringLiteral(
                  "SELECT COUNT(*) FROM SETUP_TYPES S JOIN DEVICE_TYPES D ON D.ID = S.DEVICETYPE_ID "
                  "WHERE (D.INTERFACE_CONFIG <> 0) <> (S.PROFILE_DATA LIKE '%.prf') "
                  "OR (D.INTERFACE_CONFIG = 0) <> (S.PROFILE_DATA LIKE '%.json')")),
              0);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM SETUP_TYPES WHERE ROTOR_RADIUS <= 0")), 0);
}

TEST_F(CatalogueTemplate, SettingsLimitsAreOrderedRanges)
{
    const char* const values[] = {"BSL", "BRK", "RPM", "RCF", "TIM", "TMP",
                                  "DEL", "DLT", "OTP", "UTP", "BOS"};
    for (const char* value : values) {
        SCOPED_TRACE(value);
        EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM SETTINGS_LIMITS WHERE MIN_%1 > MAX_%1")
                             .arg(QLatin1String(value))),
                  0);
    }
    // ACE values compare by exponent (low 16 bits) first, then by mantissa.
    EXPECT_EQ(number(QStringLiteral(
                  "SELECT COUNT(*) FROM SETTINGS_LIMITS WHERE (MIN_ACE & 65535) > (MAX_ACE & 65535) "
                  "OR ((MIN_ACE & 65535) = (MAX_ACE & 65535) AND (MIN_ACE >> 16) > (MAX_ACE >> 16))")),
              0);
    // One row per behaviour group of device types.
    for (const QList<qint64>& group : {QList<qint64>{1, 2}, QList<qint64>{3, 4, 13, 14}, QList<qint64>{5, 6},
                                       QList<qint64>{7, 8}, QList<qint64>{9, 10, 11, 12, 15, 16}}) {
        QSet<qint64> rows;
        for (qint64 device : group)
            for (qint64 id :
                 numbers(QStringLiteral("SELECT SETTINGS_LIMITS_ID FROM SETUP_TYPES WHERE DEVICETYPE_ID = ?"),
                         {device}))
                rows.insert(id);
        EXPECT_EQ(rows.size(), 1) << "group of device type " << group.first();
    }
}

} // namespace
