#pragma once

#include "tests/support/FieldbusRunFixture.h"

#include "comm/LegacyDataProcessing.h"

#include <QByteArrayList>
#include <QSaveFile>
#include <functional>

// The run units on the installed template database, with the barcode reader of the
// Velocor at bus address 1 in the test's hand.
class TBarcodeFixture : public TFieldbusRunFixture
{
protected:
    // What the device's reader sends while the record stands in the step.
    void scan(qint32 step, const QByteArray& barcode)
    {
        device().cycleStep = step;
        device().barcodeText = barcode;
        device().barcodeSource = BarcodeSource::Centrifuge;
        processDeviceBarcode(*links, device());
    }

    bool typeAtPc(qint32 step, int bagIndex, const QByteArray& text)
    {
        device().cycleStep = step;
        return applyManualBarcode(*links, device(), bagIndex, text);
    }

    // The display texts sent to the centrifuge since the last call, one per line.
    QByteArrayList displayed() { return takeDisplayTexts(); }

    // Each must be taken.
    void scanBags(const QByteArrayList& bags)
    {
        for (const QByteArray& bag : bags) {
            const qint32 before = run().bagCount;
            scan(3, bag);
            ASSERT_EQ(run().bagCount, before + 1) << bag.toStdString();
        }
        displayed();
    }

    // A run prepared to the bag step with the product.
    void enterProduct(const QByteArray& barcode)
    {
        scan(2, barcode);
        ASSERT_TRUE(run().productKnown) << barcode.toStdString();
        displayed();
    }

    // What the run cycle's restart leaves for the next run.
    void startNextRun() { clearRunData(device()); }

    void reconfigureBarcodes(const std::function<void(TBarcodeConfig&)>& change)
    {
        reconfigure([&](TProgramConfiguration& configuration) { change(configuration.barcodeConfig); });
    }

    void allowRepeatRuns()
    {
        reconfigure([](TProgramConfiguration& configuration) {
            configuration.flowControlConfig.restartEnabled = true;
        });
    }

    // The bag-schedule file with these lines ("bag;product;minutes" with the list separator),
    // merged by the file check.
    void scheduleBags(const QList<QByteArrayList>& lines)
    {
        const QString folder = commonData() + QStringLiteral("schedule/");
        reconfigureBarcodes([&](TBarcodeConfig& codes) {
            codes.checkBagSchedule = true;
            codes.bagScheduleSetUp = true;
            codes.bagScheduleDirectory = folder;
            codes.bagScheduleFileName = QStringLiteral("bags.txt");
        });
        ASSERT_TRUE(QDir().mkpath(folder));
        const QByteArray separator = QString(links->folders.getListSeparator()).toLatin1();
        QByteArray text;
        for (const QByteArrayList& line : lines)
            text += line.join(separator) + "\r\n";
        QSaveFile file(folder + QStringLiteral("bags.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        ASSERT_TRUE(file.commit());
        BagScheduleManager->importBagScheduleFile();
    }

    tProzessdaten& run() { return device().prozessdaten; }
    tWdhldaten& repeat() { return device().wdhldaten; }

    static qint64 productId(const QString& barcode) { return ProductManager->getProductIdByBarcode(barcode); }
    static qint64 userId(const QString& barcode) { return UserManager->getUserIdByBarcode(barcode); }
};
