// The speed-profile files that the build writes for the network setups of the catalogue:
// every one can be read, its curves are those of a centrifuge, a run that follows them
// passes and a run that does not fails.
#include "tests/comm/networkchecks/SpeedLimits.h"
#include "tests/support/SimulatedNetworkRun.h"

#include "comm/ProfileValidatorClass.h"
#include "data/ProductInformationClass.h"
#include "data/SqliteConnectionClass.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct TNetworkSetupType
{
    QString profileFile;
    qint32 rotorRadius;
    qint32 maxSpeed;
};

// Every setup type of the installation's catalogue that names a JSON profile file.
std::vector<TNetworkSetupType> networkSetupTypes()
{
    TSqliteConnection db;
    TResultTable rows;
    EXPECT_TRUE(db.open(QStringLiteral(QUORLANE_BIN_DIR "/DefaultData/Quorlane.data"),
                        TSqliteConnection::OpenMode::ReadOnly));
    EXPECT_TRUE(db.query(QStringLiteral("SELECT s.PROFILE_DATA, s.ROTOR_RADIUS, l.MAX_RPM FROM SETUP_TYPES s "
                                        "JOIN SETTINGS_LIMITS l ON l.ID = s.SETTINGS_LIMITS_ID "
                                        "WHERE s.PROFILE_DATA LIKE '%.json' ORDER BY s.ID"),
                         {}, rows));
    std::vector<TNetworkSetupType> types;
    for (rows.moveFirst(); !rows.eof(); rows.next())
        types.push_back({rows.fieldAsString(QStringLiteral("PROFILE_DATA")),
                         qint32(rows.fieldAsInteger(QStringLiteral("ROTOR_RADIUS"))),
                         qint32(rows.fieldAsInteger(QStringLiteral("MAX_RPM")))});
    return types;
}

QString profilePath(const QString& name)
{
    return QStringLiteral(QUORLANE_BIN_DIR "/Profiles/") + name;
}

// A product of one step with the profile numbers, 20 rpm and 2 % either way of the curves.
void prepareProduct(TProductInformation& product, qint32 setSpeed, qint32 profile)
{
    TSettingsInformation& step = *product.getSettings(0);
    step.SPEED_RPM = setSpeed;
    step.ACCELERATION = profile;
    step.DECELERATION = profile;
    setSpeedLimits(product.getLimits(), 20, 2);
}

struct TPhaseDeviations
{
    qint32 acceleration;
    qint32 hold;
    qint32 deceleration;
};

TPhaseDeviations check(TProfileValidator& validator, const TNetworkRun& run)
{
    TPhaseDeviations found{};
    validator.checkAcceleration(run.samples, run.setSpeedReached, run.runStart);
    found.acceleration = validator.getWorstDeviation();
    validator.checkHold(run.samples, run.holdEnd, run.setSpeedReached);
    found.hold = validator.getWorstDeviation();
    validator.checkDeceleration(run.samples, run.runEnd, run.holdEnd);
    found.deceleration = validator.getWorstDeviation();
    return found;
}

double seconds(TDateTime from, TDateTime to)
{
    return (to - from) * 86400;
}

TEST(ShippedProfiles, EveryNetworkSetupTypeHasAFileWithItsTenCurvesEachWay)
{
    const std::vector<TNetworkSetupType> types = networkSetupTypes();
    EXPECT_EQ(types.size(), 32u);
    TProductInformation product;
    for (const TNetworkSetupType& type : types) {
        SCOPED_TRACE(type.profileFile.toStdString());
        ASSERT_TRUE(QFileInfo::exists(profilePath(type.profileFile)));
        TProfileValidator validator(profilePath(type.profileFile));
        ASSERT_TRUE(validator.isLoaded());
        for (qint32 profile = 0; profile <= 9; ++profile) {
            prepareProduct(product, 3000, profile);
            EXPECT_TRUE(validator.prepare(product, type.rotorRadius));
            EXPECT_TRUE(validator.getAccelerationCurve()) << profile;
            EXPECT_TRUE(validator.getDecelerationCurve()) << profile;
        }
    }
}

// The gentlest profile takes longest; none takes less than a quarter of a minute or more than
// ten minutes to the set speed or back to a standstill.  A run along the curve passes every
// phase; one that turns up or brakes half again as fast fails.
TEST(ShippedProfiles, ARunAlongTheCurvePassesAndOneThatLeavesItFails)
{
    TProductInformation product;
    for (const TNetworkSetupType& type : networkSetupTypes()) {
        TProfileValidator validator(profilePath(type.profileFile));
        const qint32 setSpeed = type.maxSpeed - 1000;
        double previousAcceleration = 1e9;
        for (qint32 profile = 1; profile <= 9; ++profile) {
            SCOPED_TRACE(QStringLiteral("%1, profile %2").arg(type.profileFile).arg(profile).toStdString());
            prepareProduct(product, setSpeed, profile);
            ASSERT_TRUE(validator.prepare(product, type.rotorRadius));
            const TProfileCurve& up = *validator.getAccelerationCurve();
            const TProfileCurve& down = *validator.getDecelerationCurve();
            TNetworkRunShape shape;
            shape.setSpeed = setSpeed;
            shape.runTime = 30;
            shape.atSpeedTimer = true;
            const TNetworkRun run = simulateNetworkRun(up, down, shape);
            const double acceleration = seconds(run.runStart, run.setSpeedReached);
            const double braking = seconds(run.holdEnd, run.runEnd);
            EXPECT_GT(acceleration, 15);
            EXPECT_LT(acceleration, 600);
            EXPECT_LE(acceleration, previousAcceleration);
            EXPECT_GT(braking, 15);
            EXPECT_LT(braking, 600);
            previousAcceleration = acceleration;

            const TPhaseDeviations normal = check(validator, run);
            EXPECT_EQ(normal.acceleration, 0);
            EXPECT_EQ(normal.hold, 0);
            EXPECT_EQ(normal.deceleration, 0);

            TNetworkRunShape fast = shape;
            fast.accelerationFactor = 1.5;
            fast.decelerationFactor = 1.5;
            const TPhaseDeviations hurried = check(validator, simulateNetworkRun(up, down, fast));
            EXPECT_NE(hurried.acceleration, 0);
            EXPECT_NE(hurried.deceleration, 0);
        }
    }
}

} // namespace
