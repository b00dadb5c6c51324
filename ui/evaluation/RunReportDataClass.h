#pragma once

#include "data/DeviceConfigInformationClass.h"
#include "data/InstrumentInformationClass.h"
#include "data/ProductInformationClass.h"
#include "platform/Clock.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <memory>
#include <optional>
#include <vector>

// One actual value of the printed graph; the time counts in days from the first sample.
struct TReportSample
{
    double time = 0;
    qint32 speed = 0;
    qint32 temperature = 0;
};

// What the printed report of one stored run shows: its texts as numbered report lines, the
// product's first step and setup for the product table, and the actual values of the
// graph.  It reads the run open in the run manager, its references through the managers,
// and its actual-value file; it draws nothing, so it is tested without a printer.
class TRunReportData
{
public:
    static constexpr int lineCount = 121;
    // The lines hold this many bags and error or review lines; a run may have more.
    static constexpr int bagLines = 16;
    static constexpr int eventLines = 10;

    // Indices of the lines the page places.
    enum Line
    {
        printDate = 0,
        printTime = 1,
        runId = 2,
        processStartDate = 3,
        processStartTime = 4,
        instrument = 5,
        loadUserBarcode = 6,
        loadUserName = 7,
        unloadUserBarcode = 8,
        unloadUserName = 9,
        productBarcode = 10,
        productDescription = 11,
        firstBagBarcode = 12,
        firstBagResult = 28,
        firstBagFinding = 44,
        firstEvent = 60,
        runResultBarcode = 70,
        runResultDescription = 71,
        runFindingBarcode = 72,
        runFindingDescription = 73,
        accelerationProfile = 74,
        decelerationProfile = 75,
        speed = 76,
        rcf = 77,
        runTime = 78,
        aceValue = 79,
        delay = 80,
        temperature = 81,
        deltaTemperature = 82,
        underTemperature = 83,
        overTemperature = 84,
        brakeOffSpeed = 85,
        deviceTypeName = 86,
        emulationTypeName = 87,
        rotorTypeName = 88,
        bucketTypeName = 89,
        firstUpperLimit = 90,
        firstLowerLimit = 98,
        printedBy = 106,
        runFindingCreator = 107,
    };

    explicit TRunReportData(const TClock& clock = systemClock());

    // Refills every line and the product from the run open under the key.
    void collectReportData(qint64 runKey);
    // Reads the run's actual-value file; true when it gave at least one sample.
    bool loadActualValues(qint64 runKey);

    const QStringList& reportLines() const { return FReportLines; }
    const QString& line(int index) const { return FReportLines.at(index); }
    // All of the run's bags, and all of its errors and reviews, also those the lines lack.
    int getBagCount() const { return bagCount; }
    int getEventCount() const { return eventCount; }
    // Nil when the run's product could not be read.
    const TProductInformation* getProduct() const { return product.get(); }
    // Empty when the product or the device configuration of its setup could not be read.
    const std::optional<TDeviceConfigInformation>& getDeviceConfiguration() const { return deviceConfiguration; }
    const std::vector<TReportSample>& getSamples() const { return samples; }
    // The speeds are RCF values rather than rpm.
    bool isRcf() const { return rcfValues; }

    static QString formatSecondsAsTime(qint64 seconds);
    static QString formatAceValue(quint32 value);
    static QString formatTemperature(qint32 degrees);
    static QString formatMinutes(qint32 seconds);
    static QString formatSpeedTolerance(qint32 absolute, qint32 relative);

private:
    void collectRunLines(qint64 runKey, const std::optional<TInstrumentInformation>& device);
    void collectUserLines(qint64 runKey);
    void collectBagLines(qint64 runKey);
    // The device type chooses the table of the error texts.
    void collectEventLines(qint64 runKey, qint64 deviceType);
    void collectResultLines(qint64 runKey);
    void collectProductLines(qint64 runKey);
    void collectStepLines(const TSettingsInformation& step);
    void collectLimitLines(const TLimitsInformation& limits);
    void setLine(int index, const QString& text) { FReportLines[index] = text; }
    static QString instrumentText(const TInstrumentInformation& device);

    const TClock& clock;
    QStringList FReportLines;
    int bagCount = 0;
    int eventCount = 0;
    std::unique_ptr<TProductInformation> product;
    std::optional<TDeviceConfigInformation> deviceConfiguration;
    std::vector<TReportSample> samples;
    bool rcfValues = false;
};
