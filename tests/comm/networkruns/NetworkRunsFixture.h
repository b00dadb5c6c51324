#pragma once

#include "tests/support/DownloadedRunsReply.h"
#include "tests/support/InstalledProgramFixture.h"
#include "tests/support/RecordingRequestTarget.h"
#include "tests/support/SimulatedNetworkRun.h"

#include "comm/ProfileValidatorClass.h"
#include "comm/RealtimeDataManagerClass.h"
#include "comm/RunManagerClass.h"
#include "data/DatabaseHandlerClass.h"
#include "data/ProductManagerClass.h"
#include "data/SetupManagerClass.h"
#include "data/SimpleJsonClass.h"
#include "platform/Windows1252.h"

#include <QDir>
#include <functional>
#include <optional>
#include <vector>

// The installed program with the template's network centrifuge (a Meridane 200 emulating a
// Velocor K4, rotor 5204 and bucket 8504) in the real-time data, lock requests recorded, and
// products for it.  Runs start on 2024-03-05 at 09:00.
class NetworkRunsFixture : public TInstalledProgramFixture
{
protected:
    static TDateTime runDay() { return encodeDateTime(2024, 3, 5, 9, 0, 0); }

    void SetUp() override
    {
        TInstalledProgramFixture::SetUp();
        if (HasFatalFailure())
            return;
        productId = addNetworkProduct(QStringLiteral("NET001"));
    }

    void programObjectsBooted() override
    {
        instrumentId = networkInstrumentId();
        RealtimeDataManager->addInstrument(instrumentId);
        RealtimeDataManager->setDeviceRequestTarget(&requests);
    }

    // Acceleration and deceleration profile 5, 4000 rpm for 300 s from the run start,
    // 22 °C; P1_TIME and P3_TIME 300 s, temperatures 2 °C, run time 20 s either way.
    qint64 addNetworkProduct(const QString& barcode,
                             const std::function<void(TProductInformation&)>& change = {})
    {
        TProductInformation product;
        product.BARCODE = product.SCREEN_NAME = barcode;
        product.DESCRIPTION = QStringLiteral("Lauf einer Netzwerkzentrifuge");
        TSetupInformation& setup = product.getSetup();
        setup.DEVICETYPE_ID = SetupManager->getDeviceTypeId(QStringLiteral("Meridane 200"));
        setup.EMULATIONTYPE_ID = SetupManager->getEmulationTypeId(QStringLiteral("Velocor K4"));
        setup.ROTORTYPE_ID = SetupManager->getRotorTypeId(QStringLiteral("5204"));
        setup.BUCKETTYPE_ID = SetupManager->getBucketTypeId(QStringLiteral("8504"));
        TSettingsInformation& step = *product.getSettings(0);
        step.setSlowStartActive(true);
        step.ACCELERATION = 5;
        step.setSlowStopActive(true);
        step.DECELERATION = 5;
        step.SPEED_RPM = 4000;
        step.RUNTIME = 300;
        step.TEMPERATURE = 22;
        // The limits that the product window gives a new product, as the demo products have them.
        TProductInformation demo;
        demo.ID = ProductManager->getProductIdByBarcode(QStringLiteral("PRG002"));
        EXPECT_TRUE(ProductManager->getProduct(demo));
        product.getLimits().assign(demo.getLimits());
        if (change)
            change(product);
        EXPECT_TRUE(DatabaseHandler->addProduct(product));
        return product.ID;
    }

    QString profileFile() const
    {
        return programFolder() + QStringLiteral("Profiles/ME200_E2_5204_8504.json");
    }

    // A run that follows the curves of the product's profiles in the installed profile file.
    TNetworkRun simulatedRun(const TNetworkRunShape& shape)
    {
        TProductInformation product;
        product.ID = productId;
        EXPECT_TRUE(ProductManager->getProduct(product));
        TProfileValidator validator(profileFile());
        EXPECT_TRUE(validator.prepare(product, 240));
        TNetworkRunShape onRunDay = shape;
        onRunDay.start = runDay();
        return simulateNetworkRun(*validator.getAccelerationCurve(), *validator.getDecelerationCurve(),
                                  onRunDay);
    }

    static TNetworkRunShape standardShape() { return TNetworkRunShape{}; }

    const TRunInformation& loadRun(qint64 id)
    {
        RunManager->releaseRun(id);
        EXPECT_TRUE(RunManager->loadStoredRun(id));
        return *RunManager->findRun(id);
    }

    // A review with its time as stored (six decimals of a day).
    struct TReview
    {
        qint64 code;
        qint64 value;
        TDateTime time;
        bool operator==(const TReview&) const = default;
        friend void PrintTo(const TReview& r, std::ostream* out)
        {
            *out << "{F-" << r.code << ", " << r.value << ", " << formatFixed6(r.time).toStdString() << '}';
        }
    };

    // At that many seconds after the run day's 09:00.
    static TReview review(qint64 code, qint64 value, double seconds)
    {
        return {code, value, roundTo6Decimals(runDay() + seconds / 86400)};
    }

    static std::vector<TReview> reviewsOf(const TRunInformation& run)
    {
        std::vector<TReview> reviews;
        for (int i = 0; i < run.getRunReviewCount(); ++i) {
            const TRunReviewInformation& stored = *run.getRunReview(i);
            reviews.push_back(
                {stored.REVIEW_CODE, stored.REVIEW_VALUE, roundTo6Decimals(stored.REVIEW_TIME)});
        }
        return reviews;
    }

    QString runDataFolder() const { return dataFolder() + QStringLiteral("RunData/2024-03/"); }

    QStringList filesIn(const QString& folder) const
    {
        return QDir(folder).entryList(QDir::Files, QDir::Name);
    }

    // The review lock list with only these indices set.
    void lockOnReviews(std::initializer_list<int> indices)
    {
        reconfigure([&](TProgramConfiguration& configuration) {
            configuration.flowControlConfig.lockEventsForReview.fill(false);
            for (int index : indices)
                configuration.flowControlConfig.lockEventsForReview[std::size_t(index)] = true;
        });
    }

    // A run of the product with its bags, its times and its samples.
    TDownloadedRun downloadedRun(qint32 id, std::vector<std::pair<QByteArray, qint64>> bags,
                                 const TNetworkRun& run)
    {
        TDownloadedRun downloaded;
        downloaded.id = id;
        downloaded.programId = productId;
        downloaded.bags = std::move(bags);
        downloaded.startTime = run.samples.front().time;
        downloaded.endTime = run.processEnd();
        downloaded.endState = 1;
        downloaded.samples = run.samples;
        return downloaded;
    }

    QString runLogFolder() const { return commonData() + QStringLiteral("runlogs/"); }
    QString exportFolder() const { return commonData() + QStringLiteral("exports/"); }

    // The run protocol files and a run table of bag barcode and review codes, fields
    // separated by ';'.
    void configureExports()
    {
        ASSERT_TRUE(QDir().mkpath(exportFolder()));
        reconfigure([&](TProgramConfiguration& configuration) {
            configuration.systemConfig.useWinSeparator = false;
            configuration.systemConfig.listSeparator = u';';
            configuration.runLogFileConfig.createFile = true;
            configuration.runLogFileConfig.directory = runLogFolder();
            TExportFileConfig& table = configuration.exportFileConfig;
            table.createFile = true;
            table.directory = exportFolder();
            table.fieldIndex = {0, 8};
            table.fieldHeader = QStringList{QStringLiteral("Beutel"), QStringLiteral("Fehler")};
            table.fieldAddon1 = table.fieldAddon2 = QStringList{QString(), QString()};
            table.fieldActive = {true, true};
        });
    }

    // The files' lines, read as the 8-bit text they are.
    static QStringList linesOf(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {QStringLiteral("<missing %1>").arg(path)};
        QStringList lines = fromWindows1252(file.readAll()).split(QStringLiteral("\r\n"));
        if (lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    qint64 instrumentId = 0;
    qint64 productId = 0;
    TRecordingRequestTarget requests;
};
