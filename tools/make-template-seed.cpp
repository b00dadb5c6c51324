// Adds the rows that a new installation starts with to the template database, through the
// database handler, so that their fingerprints are those of the installation:
//
//     make-template-seed SCHEMA OUTPUT SETTINGS
//
// SCHEMA is the database made from the SQL sources, SETTINGS the installation settings
// file.  The rows go into a copy beside OUTPUT, which takes OUTPUT's name only when every
// row was added, so that a failed build never leaves a half-seeded template.  Nothing
// printed here names the password or its hash.
#include "data/DatabaseHandlerClass.h"
#include "data/InstallationSettingsClass.h"
#include "data/PasswordHashes.h"
#include "data/ProgramErrorHandlerClass.h"
#include "data/SetupManagerClass.h"
#include "data/UserManagerClass.h"
#include "platform/Clock.h"

#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdio>

namespace {

// Every right the user editor offers; 0x7F0000 are the seven configuration pages.
constexpr quint32 allPrivileges =
    0x1 | 0x2 | 0x10 | 0x20 | 0x40 | 0x80 | 0x1000 | 0x7F0000 | 0x1000000 | 0x10000000 | 0x20000000;

// The first administrator, who must replace the installation's password at the first log-on.
bool addAdministrator(TDatabaseHandler& db, const QString& initialPassword)
{
    TUserInformation administrator;
    administrator.FIRST_NAME = QStringLiteral("System");
    administrator.LAST_NAME = QStringLiteral("Administrator");
    administrator.LOG_ON_NAME = QStringLiteral("Administrator");
    administrator.setPcAccess(true);
    administrator.PRIVILEGES = allPrivileges;
    administrator.setNewPswRequested(true);
    // The salt is made from the time as stored, so it is rounded first; the password counts
    // as expired from the start.
    administrator.LAST_PSW_CHANGE = roundTo6Decimals(systemClock().now());
    administrator.NEXT_PSW_CHANGE = administrator.LAST_PSW_CHANGE;
    administrator.PASSWORD_HASH =
        hashPasswordSha256(buildPasswordSalt(administrator.LAST_PSW_CHANGE), initialPassword);
    return db.addUser(administrator);
}

struct DemoUser
{
    const char16_t* firstName;
    const char16_t* lastName;
    const char16_t* userName;
    qint32 accessLevel; // the user window's levels A to D: 110, 120, 200, 300
};

// The users whose barcodes USR000 to USR008 the virtual centrifuge's barcode reader offers,
// in that order.  They only operate centrifuges and start with the PIN that the user import
// gives, which the configuration holds.
constexpr DemoUser demoUsers[] = {
    {u"Lena", u"Albrecht", u"LenaA", 300},   {u"Jonas", u"Becker", u"JonasB", 200},
    {u"Miriam", u"Conrad", u"MiriamC", 120}, {u"Felix", u"Dietz", u"FelixD", 110},
    {u"Hanna", u"Engel", u"HannaE", 110},    {u"Paul", u"Fischer", u"PaulF", 120},
    {u"Sophie", u"Graf", u"SophieG", 110},   {u"Tobias", u"Hahn", u"TobiasH", 200},
    {u"Clara", u"Imhof", u"ClaraI", 110},
};

bool addDemoUsers(TDatabaseHandler& db)
{
    const QString pinHash = TUserManager::hashPinSha1(TUserImportConfig().defaultPin);
    int number = 0;
    for (const DemoUser& demo : demoUsers) {
        TUserInformation user;
        user.FIRST_NAME = QString::fromUtf16(demo.firstName);
        user.LAST_NAME = QString::fromUtf16(demo.lastName);
        user.setOperatesCentrifuge(true);
        user.USER_NAME = QString::fromUtf16(demo.userName);
        user.PIN_HASH = pinHash;
        user.LAST_PIN_CHANGE = roundTo6Decimals(systemClock().now());
        user.ACCESS_LEVEL = demo.accessLevel;
        user.BARCODE = QStringLiteral("USR%1").arg(number++, 3, 10, QLatin1Char('0'));
        if (!db.addUser(user))
            return false;
    }
    return true;
}

struct ResultCode
{
    const char16_t* barcode;
    const char16_t* description;
};

// The codes that the virtual centrifuge's barcode reader offers.
constexpr ResultCode runResultCodes[] = {
    {u"RRC001", u"Lauf ohne Beanstandung"},
    {u"RRC002", u"Unwucht während des Laufs"},
    {u"RRC003", u"Temperatur außerhalb der Grenzen"},
    {u"RRC004", u"Lauf vorzeitig abgebrochen"},
};

constexpr ResultCode bagResultCodes[] = {
    {u"BRC001", u"Beutel ohne Beanstandung"},
    {u"BRC002", u"Beutel undicht"},
    {u"BRC003", u"Hämolyse sichtbar"},
    {u"BRC004", u"Auftrennung unvollständig"},
};

template <class TCode, std::size_t count>
bool addResultCodes(const ResultCode (&codes)[count], bool (TDatabaseHandler::*add)(TCode&),
                    TDatabaseHandler& db)
{
    for (const ResultCode& code : codes) {
        TCode record;
        record.BARCODE = QString::fromUtf16(code.barcode);
        record.DESCRIPTION = QString::fromUtf16(code.description);
        if (!(db.*add)(record))
            return false;
    }
    return true;
}

// The product that a fieldbus run takes when none was entered at the centrifuge.  Its one
// step takes the centrifuge's own set values at the run, and its setup stays empty, since it
// stands for every device; the limits therefore only catch gross deviations.  Without a
// limits row and a step the product could not be read at all.
bool addNoneProduct(TDatabaseHandler& db)
{
    TProductInformation none;
    none.BARCODE = QStringLiteral("NONE");
    none.SCREEN_NAME = QStringLiteral("NONE");
    none.DESCRIPTION = QStringLiteral("Sollwerte der Zentrifuge, kein Produkt angegeben");
    TLimitsInformation& limits = none.getLimits();
    limits.P1_TIME = limits.P3_TIME = 3600; // seconds before the start and after the stop
    limits.P1_TEMP_HI = limits.P1_TEMP_LO = limits.P2_TEMP_HI = limits.P2_TEMP_LO = limits.P3_TEMP_HI =
        limits.P3_TEMP_LO = 4; // degrees
    for (qint32* speed :
         {&limits.P2_ACC_SPEED_HI_ABS, &limits.P2_ACC_SPEED_LO_ABS, &limits.P2_HLD_SPEED_HI_ABS,
          &limits.P2_HLD_SPEED_LO_ABS, &limits.P2_DEC_SPEED_HI_ABS, &limits.P2_DEC_SPEED_LO_ABS})
        *speed = 100; // rpm
    for (qint32* share :
         {&limits.P2_ACC_SPEED_HI_REL, &limits.P2_ACC_SPEED_LO_REL, &limits.P2_HLD_SPEED_HI_REL,
          &limits.P2_HLD_SPEED_LO_REL, &limits.P2_DEC_SPEED_HI_REL, &limits.P2_DEC_SPEED_LO_REL})
        *share = 10;                                    // percent
    limits.P2_TIME_HI_ABS = limits.P2_TIME_LO_ABS = 30; // seconds
    return db.addProduct(none);
}

struct DemoProduct
{
    const char16_t* barcode;
    const char16_t* screenName;
    const char16_t* description;
    qint32 acceleration; // profile 1 (gentlest) to 9
    qint32 deceleration; // profile 1 (gentlest) to 9, the quick stop's
    qint32 speedRpm;
    qint32 runMinutes; // the K4 counts whole minutes
    qint32 temperature;
};

// The programs that the virtual centrifuge's barcode reader offers, for its Velocor K4 with
// rotor 3149 and bucket 8205 (297 mm: 4000 rpm are about 5300 g).  The first one holds the
// set values the virtual centrifuge starts with, so that a run started right away passes
// the set-value check.  The K4 sets neither a start delay nor a temperature delta here:
// the virtual centrifuge cannot change either from 0.
constexpr DemoProduct demoProducts[] = {
    {u"PRG001", u"Kurzlauf", u"Kurzer Probelauf mit den Startwerten der Zentrifuge", 8, 4, 1100, 2, 20},
    {u"PRG002", u"Vollblut", u"Vollblut, Trennung in Plasma und Erythrozyten", 9, 4, 4000, 10, 22},
    {u"PRG003", u"Buffy-Coat", u"Buffy-Coat-Herstellung, sanft gebremst", 8, 2, 3200, 12, 22},
    {u"PRG004", u"PRP weich", u"Plättchenreiches Plasma, weiche Zentrifugation", 6, 3, 1800, 8, 22},
    {u"PRG005", u"Thrombozyten", u"Thrombozytenpool aus Buffy-Coats", 5, 2, 1400, 6, 22},
    {u"PRG006", u"Plasma kalt", u"Plasma zum Einfrieren, gekühlt", 9, 5, 4500, 15, 4},
    {u"PRG007", u"Erythrozyten", u"Erythrozytenkonzentrat, gekühlt", 9, 4, 3800, 10, 4},
    {u"PRG008", u"EK waschen", u"Erythrozyten waschen, gekühlt", 7, 5, 3000, 5, 4},
};

// The step as the product window stores one of the K4: slow start and stop always on, run
// by rpm and time, every value the K4 does not use at its minimum.
void setDemoStep(const DemoProduct& demo, const TSettingsLimitsInformation& range, TSettingsInformation& step)
{
    step.setSlowStartActive(true);
    step.ACCELERATION = demo.acceleration;
    step.setSlowStopActive(true);
    step.DECELERATION = demo.deceleration;
    step.SPEED_RPM = demo.speedRpm;
    step.SPEED_RCF = range.MIN_RCF;
    step.RUNTIME = demo.runMinutes * 60;
    step.ACE_VALUE = quint32(range.MIN_ACE);
    step.TEMPERATURE = demo.temperature;
    step.DELAY = range.MIN_DEL;
    step.DELTA_TEMP = range.MIN_DLT;
    step.UNDER_TEMP = range.MIN_UTP;
    step.OVER_TEMP = range.MIN_OTP;
    step.BRAKE_OFF = range.MIN_BOS;
}

bool addDemoProducts(TDatabaseHandler& db)
{
    const TSetupManager setups(db);
    TSetupInformation setup;
    setup.DEVICETYPE_ID = setups.getDeviceTypeId(QStringLiteral("Velocor K4"));
    setup.ROTORTYPE_ID = setups.getRotorTypeId(QStringLiteral("3149"));
    setup.BUCKETTYPE_ID = setups.getBucketTypeId(QStringLiteral("8205"));
    TSettingsLimitsInformation range;
    if (!setups.getSettingsLimits(setup, range))
        return false;
    for (const DemoProduct& demo : demoProducts) {
        TProductInformation product;
        product.BARCODE = QString::fromUtf16(demo.barcode);
        product.SCREEN_NAME = QString::fromUtf16(demo.screenName);
        product.DESCRIPTION = QString::fromUtf16(demo.description);
        product.getSetup().assign(setup);
        setDemoStep(demo, range, *product.getSettings(0));
        product.getLimits().setProductDefaults();
        if (!db.addProduct(product))
            return false;
    }
    return true;
}

struct DemoInstrument
{
    const char16_t* deviceType;
    const char16_t* emulationType; // u"" for none
    const char16_t* description;
    const char16_t* serialNumber;
    qint32 busAddress; // 0: a network instrument
    const char16_t* ipAddress;
};

// The two centrifuges that the virtual fieldbus simulates and one network centrifuge for
// the touch-screen mock-up.  The fieldbus ones record their runs.
constexpr DemoInstrument demoInstruments[] = {
    {u"Velocor K4", u"", u"Velocor K4 Bus 1", u"00000001", 1, u""},
    {u"Velocor K4", u"", u"Velocor K4 Bus 2", u"00000002", 2, u""},
    {u"Meridane 200", u"Velocor K4", u"Meridane 200 Netzwerk", u"M200-0001", 0, u"127.0.0.1"},
};

bool addDemoInstruments(TDatabaseHandler& db)
{
    const TSetupManager setups(db);
    for (const DemoInstrument& demo : demoInstruments) {
        TInstrumentInformation instrument;
        instrument.DEVICETYPE_ID = setups.getDeviceTypeId(QString::fromUtf16(demo.deviceType));
        instrument.EMULATIONTYPE_ID = setups.getEmulationTypeId(QString::fromUtf16(demo.emulationType));
        instrument.DESCRIPTION = QString::fromUtf16(demo.description);
        instrument.SERIAL_NUMBER = QString::fromUtf16(demo.serialNumber);
        instrument.setUseFieldbus(demo.busAddress != 0);
        instrument.FIELDBUS_ADDRESS = demo.busAddress;
        instrument.OPERATION_MODE = demo.busAddress != 0 ? 1 : 0;
        instrument.IP_ADDRESS = QString::fromUtf16(demo.ipAddress);
        if (instrument.DEVICETYPE_ID == 0 || !db.addInstrument(instrument))
            return false;
    }
    return true;
}

bool addRows(TDatabaseHandler& db, const TInstallationSettings& settings)
{
    return addAdministrator(db, settings.initialAdministratorPassword()) && addDemoUsers(db) &&
           addResultCodes(runResultCodes, &TDatabaseHandler::addRunResult, db) &&
           addResultCodes(bagResultCodes, &TDatabaseHandler::addBagResult, db) && addNoneProduct(db) &&
           addDemoProducts(db) && addDemoInstruments(db);
}

void reportCollectedErrors()
{
    TProgramErrorObject error;
    for (int i = 0; ProgramErrorHandler->getError(i, error); ++i)
        std::fprintf(stderr, "make-template-seed: error %d %s\n", error.code, qPrintable(error.detail));
}

bool seed(const QString& partial, const TInstallationSettings& settings)
{
    TDatabaseHandler db;
    db.setFingerprintConstant(settings.fingerprintConstant());
    const bool seeded = db.openDatabase(partial) && addRows(db, settings);
    if (!seeded)
        reportCollectedErrors();
    db.closeDatabase();
    return seeded;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: make-template-seed SCHEMA OUTPUT SETTINGS\n");
        return 2;
    }
    const QString schema = QString::fromLocal8Bit(argv[1]);
    const QString output = QString::fromLocal8Bit(argv[2]);
    const QString partial = output + QStringLiteral(".part");
    TInstallationSettings settings;
    if (!settings.load(QString::fromLocal8Bit(argv[3]))) {
        std::fprintf(stderr, "make-template-seed: cannot read the installation settings %s\n", argv[3]);
        return 1;
    }
    QFile::remove(partial);
    if (!QFile::copy(schema, partial)) {
        std::fprintf(stderr, "make-template-seed: cannot copy %s\n", argv[1]);
        return 1;
    }
    // The copy keeps the source's permissions; the seed must be able to write it.
    QFile::setPermissions(partial,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    QFile::remove(output);
    if (!seed(partial, settings) || !QFile::rename(partial, output)) {
        std::fprintf(stderr, "make-template-seed: cannot create %s\n", argv[2]);
        QFile::remove(partial);
        return 1;
    }
    return 0;
}
