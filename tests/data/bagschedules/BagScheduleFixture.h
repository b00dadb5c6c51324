#pragma once

// The bag-schedule manager on a database made from the template, with the products P1,
// P2 and p1, a configuration handler over a temporary data folder that names the
// bag-schedule file, and a network road that records the bits raised on it.
#include "data/BagScheduleManagerClass.h"
#include "data/ConfigurationHandlerClass.h"
#include "data/RegistryHandlerClass.h"
#include "tests/support/ProductsFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

constexpr double minuteInDays = 0.0006944444;

class BagScheduleTest : public ProductsTest
{
protected:
    void SetUp() override
    {
        ProductsTest::SetUp();
        ASSERT_TRUE(registry.loadRegistrySettings());
        p1 = store(*product(QStringLiteral("P1"), QStringLiteral("Eins")));
        p2 = store(*product(QStringLiteral("P2"), QStringLiteral("Zwei")));
        lowerP1 = store(*product(QStringLiteral("p1"), QStringLiteral("eins klein")));
        ASSERT_TRUE(products.loadProducts());
        storeNetworkInstrument(QStringLiteral("Netz"), meridane200, tarvexEmulation);
        ASSERT_TRUE(instruments.loadInstruments());
        manager.setInstrumentManager(&instruments);
        manager.setConfigurationHandler(&configuration);
        configure(true, true);
        requests.raised.clear();
    }

    QString scheduleFile() const { return folder.filePath(QStringLiteral("import/whitelist.txt")); }

    // The configuration file of the data folder, read by the handler as the boot does.
    void configure(bool checkBagSchedule, bool bagScheduleSetUp, QChar separator = u';',
                   const QString& fileName = QStringLiteral("whitelist.txt"))
    {
        TProgramConfiguration config;
        config.barcodeConfig.checkBagSchedule = checkBagSchedule;
        config.barcodeConfig.bagScheduleSetUp = bagScheduleSetUp;
        config.barcodeConfig.bagScheduleDirectory = folder.filePath(QStringLiteral("import")) + u'/';
        config.barcodeConfig.bagScheduleFileName = fileName;
        config.systemConfig.useWinSeparator = false;
        config.systemConfig.listSeparator = separator;
        const QString data = folder.filePath(QStringLiteral("share/Quorlane Plus/"));
        QDir().mkpath(data);
        QDir().mkpath(folder.filePath(QStringLiteral("import")));
        config.saveToFile(data + "Quorlane.config");
        QFile databaseFile(data + "Quorlane.data");
        ASSERT_TRUE(databaseFile.open(QIODevice::WriteOnly));
        ASSERT_TRUE(configuration.initializeDataDirectories());
    }

    void dropFile(const QByteArray& content) const
    {
        QFile file(scheduleFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Drops the file and runs the check on it.
    void importFile(const QByteArray& content)
    {
        dropFile(content);
        manager.importBagScheduleFile();
    }

    const TBagScheduleInformation* entryOf(const QString& bag) const
    {
        for (const auto& entry : manager.getBagSchedules()) {
            if (entry && entry->BAG_BARCODE == bag)
                return entry.get();
        }
        return nullptr;
    }

    // What a fresh start reads from the table.
    TBagSchedulesDataArray storedRows()
    {
        TBagSchedulesDataArray rows;
        EXPECT_TRUE(handler.getBagSchedules(rows));
        return rows;
    }

    int whitelistRequests() const
    {
        int count = 0;
        for (const auto& raised : requests.raised)
            count += raised.bits == drbBagSchedule && raised.instrumentId == 0;
        return count;
    }

    QTemporaryDir folder;
    TRegistryHandler registry{TProgramFolder(QStringLiteral(QUORLANE_BIN_DIR)),
                              folder.filePath(QStringLiteral("config.reg"))};
    TConfigurationHandler configuration{TProgramFolder(QStringLiteral(QUORLANE_BIN_DIR)), registry,
                                        folder.filePath(QStringLiteral("share")) + u'/'};
    TBagScheduleManager manager{handler, products, clock};
    qint64 p1 = 0;
    qint64 p2 = 0;
    qint64 lowerP1 = 0;
};
