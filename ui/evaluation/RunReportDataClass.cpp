/*
 * Gathers the texts of one stored run's printed report into a fixed list of numbered lines, and
 * reads the run's actual-value file into graph samples. collectReportData resets every line to a
 * single blank and drops the kept product and device configuration. It then fills the print, run,
 * user, bag, event, result and product lines in that order, asking the run, user, setup,
 * configuration and message managers. A value the run cannot supply becomes "-" or keeps its
 * blank. loadActualValues is called on its own and rebuilds the samples, with times shifted so the
 * first sample is at zero.
 */
#include "ui/evaluation/RunReportDataClass.h"

#include "comm/ActualValueFileClass.h"
#include "comm/DeviceErrorMessageHandlerClass.h"
#include "comm/Net_util.h"
#include "comm/RunManagerClass.h"
#include "comm/RunReviewMessageHandlerClass.h"
#include "data/ConfigurationHandlerClass.h"
#include "data/RegistryHandlerClass.h"
#include "data/SetupManagerClass.h"
#include "data/UserManagerClass.h"

namespace {

// Every line starts as this single space, so a line no collector writes is never empty.
const QString blank = QStringLiteral(" ");
// Marks a value the run manager could not supply.
const QString absent = QStringLiteral("-");

QString fullName(const TUserInformation& user)
{
    return user.FIRST_NAME + u' ' + user.LAST_NAME;
}

// The name of the user with the ID, empty when nobody has it.
QString userName(qint64 userId)
{
    TUserInformation user;
    user.ID = userId;
    // An ID of 0 is taken as no user and is not looked up; otherwise the name is built only when
    // getUser reports success.
    return userId != 0 && UserManager->getUser(user) ? fullName(user) : QString();
}

QString eventLine(QChar kind, qint32 code, const QString& text)
{
    // The code is padded to at least two digits: kind 'E', code 7 and text "Door" give
    // "E-07,Door"; a code of 123 keeps all three digits.
    return kind + QStringLiteral("-%1,").arg(code, 2, 10, QLatin1Char('0')) + text;
}

} // namespace

TRunReportData::TRunReportData(const TClock& clock) : clock(clock) {}

void TRunReportData::collectReportData(qint64 runKey)
{
    // Starting again from blanks means a second call for another run leaves no line of the first,
    // and the reset product stays null if the new run's product cannot be read.
    FReportLines = QStringList(lineCount, blank);
    product.reset();
    deviceConfiguration.reset();
    // One clock reading feeds both the date and the time line, so they cannot disagree across a
    // minute or day boundary.
    const TDateTime now = clock.now();
    setLine(printDate, formatDateTime(RegistryHandler->getFormatDate(), now));
    setLine(printTime, formatDateTime(RegistryHandler->getFormatTime(), now));
    // The instrument is read once and shared: the run lines take its name, and the event lines
    // take its device type, which falls back to 0 when the read fails.
    std::optional<TInstrumentInformation> device;
    if (TInstrumentInformation read; RunManager->getInstrumentInformation(read, runKey))
        device = read;
    collectRunLines(runKey, device);
    collectUserLines(runKey);
    collectBagLines(runKey);
    collectEventLines(runKey, device ? device->DEVICETYPE_ID : 0);
    collectResultLines(runKey);
    collectProductLines(runKey);
    // When the current user ID is 0 or unknown, the line holds the label followed by an empty
    // name.
    setLine(printedBy, QStringLiteral("Ausdruck erstellt von ") + userName(UserManager->getCurrentUserId()));
}

void TRunReportData::collectRunLines(qint64 runKey, const std::optional<TInstrumentInformation>& device)
{
    setLine(runId, QString::number(runKey));
    const TDateTime processStart = RunManager->getProcessStart(runKey);
    setLine(processStartDate, formatStoredDateTime(RegistryHandler->getFormatDate(), processStart));
    setLine(processStartTime, formatStoredDateTime(RegistryHandler->getFormatTime(), processStart));
    if (device) {
        const QString name = instrumentText(*device);
        // A null text from an unknown style keeps the blank; an empty but non-null text still
        // overwrites it.
        if (!name.isNull())
            setLine(instrument, name);
    }
}

// Null when the configured style names no text.
QString TRunReportData::instrumentText(const TInstrumentInformation& device)
{
    // Style 0 shows the serial number and 1 the description; 2 shows the numeric fieldbus address
    // for fieldbus devices and the IP address for the others.
    switch (ConfigurationHandler->getConfiguration().systemConfig.deviceNameStyle) {
    case 0:
        return device.SERIAL_NUMBER;
    case 1:
        return device.DESCRIPTION;
    case 2:
        return device.usesFieldbus() ? QString::number(device.FIELDBUS_ADDRESS) : device.IP_ADDRESS;
    default:
        return {};
    }
}

void TRunReportData::collectUserLines(qint64 runKey)
{
    TUserInformation user;
    const bool loaded = RunManager->getLoadingUserInformation(user, runKey);
    setLine(loadUserBarcode, loaded ? user.BARCODE : absent);
    setLine(loadUserName, loaded ? fullName(user) : absent);
    // The unloading read starts from an empty record rather than from the loading user's fields.
    user.clear();
    const bool unloaded = RunManager->getUnloadingUserInformation(user, runKey);
    setLine(unloadUserBarcode, unloaded ? user.BARCODE : absent);
    setLine(unloadUserName, unloaded ? fullName(user) : absent);
}

void TRunReportData::collectBagLines(qint64 runKey)
{
    QStringList barcodes;
    RunManager->getBagBarcodes(barcodes, runKey);
    bagCount = int(barcodes.size());
    for (int k = 0; k < std::min(bagCount, int(bagLines)); ++k) {
        const QString& barcode = barcodes[k];
        setLine(firstBagBarcode + k, barcode);
        TBagResultInformation result;
        // Shows the barcode of the bag's result record, or "-" when the run manager has none for
        // this bag.
        setLine(firstBagResult + k,
                RunManager->getBagResultInformation(barcode, result, runKey) ? result.BARCODE : absent);
        TBagFindingInformation finding;
        TBagResultInformation findingResult;
        // Shows the result barcode that belongs to the bag's latest finding, not the finding
        // itself.
        setLine(firstBagFinding + k, RunManager->getLastBagFinding(barcode, finding, findingResult, runKey)
                                         ? findingResult.BARCODE
                                         : absent);
    }
}

void TRunReportData::collectEventLines(qint64 runKey, qint64 deviceType)
{
    QStringList events;
    const int errors = RunManager->getRunErrorCount(runKey);
    for (int i = 0; i < errors; ++i) {
        TRunErrorInformation error;
        RunManager->getRunError(i, error, runKey);
        QString text;
        DeviceErrorMessageHandler->getErrorMessageForDeviceType(error.ERROR_CODE, text, deviceType);
        // Errors are listed before reviews; "E" marks an error code and "F" a review code.
        events << eventLine(u'E', error.ERROR_CODE, text);
    }
    const int reviews = RunManager->getRunReviewCount(runKey);
    for (int i = 0; i < reviews; ++i) {
        TRunReviewInformation review;
        RunManager->getRunReview(i, review, runKey);
        QString text;
        RunReviewMessageHandler->getReviewText(review.REVIEW_CODE, text);
        events << eventLine(u'F', review.REVIEW_CODE, text);
    }
    eventCount = int(events.size());
    if (events.isEmpty())
        events << QStringLiteral("Kein Überwachungsfehler");
    for (int i = 0; i < std::min(int(events.size()), int(eventLines)); ++i)
        setLine(firstEvent + i, events[i]);
}

void TRunReportData::collectResultLines(qint64 runKey)
{
    TRunResultInformation result;
    const bool hasResult = RunManager->getRunResultInformation(result, runKey);
    setLine(runResultBarcode, hasResult ? result.BARCODE : absent);
    setLine(runResultDescription, hasResult ? result.DESCRIPTION : absent);
    TRunFindingInformation finding;
    TRunResultInformation findingResult;
    const bool hasFinding = RunManager->getLastRunFinding(finding, findingResult, runKey);
    setLine(runFindingBarcode, hasFinding ? findingResult.BARCODE : absent);
    setLine(runFindingDescription, hasFinding ? findingResult.DESCRIPTION : absent);
    // The finding's creator, even when its result code can no longer be read.
    setLine(runFindingCreator, finding.ID != 0 ? userName(finding.CREATED_BY) : QString());
}

void TRunReportData::collectProductLines(qint64 runKey)
{
    // Reading into a fresh object and moving it into product only on success keeps product null
    // after a failed read.
    auto read = std::make_unique<TProductInformation>();
    if (!RunManager->getProductInformation(*read, runKey)) {
        setLine(productBarcode, absent);
        setLine(productDescription, absent);
        return;
    }
    product = std::move(read);
    setLine(productBarcode, product->BARCODE);
    setLine(productDescription, product->DESCRIPTION);
    // Only the first step fills the step lines; a product without steps leaves them blank.
    if (const TSettingsInformation* step = product->getSettings(0))
        collectStepLines(*step);
    const TSetupInformation& setup = product->getSetup();
    setLine(deviceTypeName, SetupManager->getDeviceTypeName(setup.DEVICETYPE_ID));
    setLine(emulationTypeName, SetupManager->getEmulationTypeName(setup.EMULATIONTYPE_ID));
    setLine(rotorTypeName, SetupManager->getRotorTypeName(setup.ROTORTYPE_ID));
    setLine(bucketTypeName, SetupManager->getBucketTypeName(setup.BUCKETTYPE_ID));
    collectLimitLines(product->getLimits());
    TDeviceConfigInformation configuration;
    // deviceConfiguration stays empty when the setup's configuration cannot be read.
    if (SetupManager->getDeviceConfiguration(setup, configuration))
        deviceConfiguration = configuration;
}

void TRunReportData::collectStepLines(const TSettingsInformation& step)
{
    setLine(accelerationProfile, QString::number(step.ACCELERATION));
    setLine(decelerationProfile, QString::number(step.DECELERATION));
    // Units follow the number with no space, for example 4000 gives "4000Upm".
    setLine(speed, QString::number(step.SPEED_RPM) + QStringLiteral("Upm"));
    setLine(rcf, QString::number(step.SPEED_RCF) + QStringLiteral("xg"));
    // For example, 3725 seconds become "01:02:05".
    setLine(runTime, formatSecondsAsTime(step.RUNTIME));
    setLine(aceValue, formatAceValue(step.ACE_VALUE));
    setLine(delay, QString::number(step.DELAY) + QStringLiteral("min"));
    setLine(temperature, QString::number(step.TEMPERATURE) + QStringLiteral("°C"));
    setLine(deltaTemperature, QString::number(step.DELTA_TEMP) + QStringLiteral("°C"));
    setLine(underTemperature, QString::number(step.UNDER_TEMP) + QStringLiteral("°C"));
    setLine(overTemperature, QString::number(step.OVER_TEMP) + QStringLiteral("°C"));
    setLine(brakeOffSpeed, QString::number(step.BRAKE_OFF) + QStringLiteral("Upm"));
}

void TRunReportData::collectLimitLines(const TLimitsInformation& limits)
{
    const QString upper = QStringLiteral("+");
    const QString lower = QStringLiteral("-");
    setLine(90, formatMinutes(limits.P1_TIME));
    setLine(91, upper + formatTemperature(limits.P1_TEMP_HI));
    setLine(92, upper + formatSpeedTolerance(limits.P2_ACC_SPEED_HI_ABS, limits.P2_ACC_SPEED_HI_REL));
    setLine(93, upper + formatSpeedTolerance(limits.P2_HLD_SPEED_HI_ABS, limits.P2_HLD_SPEED_HI_REL));
    setLine(94, upper + formatSpeedTolerance(limits.P2_DEC_SPEED_HI_ABS, limits.P2_DEC_SPEED_HI_REL));
    setLine(95, upper + formatTemperature(limits.P2_TEMP_HI));
    setLine(96, formatMinutes(limits.P3_TIME));
    setLine(97, upper + formatTemperature(limits.P3_TEMP_HI));
    setLine(99, lower + formatTemperature(limits.P1_TEMP_LO));
    setLine(100, lower + formatSpeedTolerance(limits.P2_ACC_SPEED_LO_ABS, limits.P2_ACC_SPEED_LO_REL));
    setLine(101, lower + formatSpeedTolerance(limits.P2_HLD_SPEED_LO_ABS, limits.P2_HLD_SPEED_LO_REL));
    setLine(102, lower + formatSpeedTolerance(limits.P2_DEC_SPEED_LO_ABS, limits.P2_DEC_SPEED_LO_REL));
    setLine(103, lower + formatTemperature(limits.P2_TEMP_LO));
    setLine(105, lower + formatTemperature(limits.P3_TEMP_LO));
}

bool TRunReportData::loadActualValues(qint64 runKey)
{
    // Reset first, so a failed read leaves no samples and rpm units rather than the previous run's
    // graph.
    samples.clear();
    rcfValues = false;
    const QString path =
        TActualValueFile(ConfigurationHandler->getRunDataDirectory())
            .getPath(RunManager->getProcessStart(runKey), RunManager->getActualValueFileName(runKey));
    TActualValueSamples read;
    bool firstElementUsed = false;
    // An empty path, or a file readUsable rejects, gives false with the samples already cleared.
    if (path.isEmpty() || !TActualValueFile::readUsable(path, read, firstElementUsed))
        return false;
    // The file's first element decides the unit of the whole graph.
    rcfValues = firstElementUsed && !read.empty() && read.front().rcf.has_value();
    for (const TActualValueEntry& entry : read)
        samples.push_back(
            {entry.time, qint32(entry.rcf ? *entry.rcf : *entry.rpm), qint32(*entry.temperature)});
    if (!samples.empty()) {
        // After the shift the first sample sits at time 0 and the others count from it in the
        // file's own unit (days, per TReportSample), which the page converts with 86400.
        const double start = samples.front().time;
        for (TReportSample& sample : samples)
            sample.time -= start;
    }
    // A readable file with no entries still gives false.
    return !samples.empty();
}

QString TRunReportData::formatSecondsAsTime(qint64 seconds)
{
    // Each field is zero-padded to at least two digits: 3725 gives "01:02:05", and 360000 gives
    // "100:00:00".
    return QString::asprintf("%2.2lld:%2.2lld:%2.2lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

QString TRunReportData::formatAceValue(quint32 value)
{
    return aceValueToText(value);
}

QString TRunReportData::formatTemperature(qint32 degrees)
{
    return QString::number(degrees) + QStringLiteral(" °C");
}

QString TRunReportData::formatMinutes(qint32 seconds)
{
    // Integer division drops the remainder: 150 seconds give "2 min".
    return QString::number(seconds / 60) + QStringLiteral(" min");
}

QString TRunReportData::formatSpeedTolerance(qint32 absolute, qint32 relative)
{
    // For example, 50 and 5 give "(50Upm + 5%)".
    return QStringLiteral("(%1Upm + %2%)").arg(absolute).arg(relative);
}
