/*
 * Writes runs out as text in two forms. One is a protocol file per run, with tagged sections. The
 * other is a table file with one line per bag, appended to a file named by a date pattern. Both
 * forms look up the run, load the records it refers to into TRunRecords, and build a list of
 * lines. joinFields cleans each field and joins the fields with the configured list separator;
 * fileText ends each line with CR LF and converts it to Windows-1252. exportStoredRun writes
 * whichever of the two files the configuration wants and the run still has pending, then clears
 * those pending flags through the run manager.
 */
#include "comm/AsciiExportHandlerClass.h"

#include "comm/ActualValueFileClass.h"
#include "comm/DeviceErrorMessageHandlerClass.h"
#include "comm/Net_util.h"
#include "comm/RunManagerClass.h"
#include "comm/RunReviewMessageHandlerClass.h"
#include "data/ConfigurationHandlerClass.h"
#include "data/RegistryHandlerClass.h"
#include "data/SimpleJsonClass.h"
#include "platform/PrivateFiles.h"
#include "platform/ProgramFolder.h"
#include "platform/Windows1252.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <vector>

TAsciiExportHandler* AsciiExportHandler = nullptr;

// The records a run refers to; empty where the run has no such reference.
struct TAsciiExportHandler::TRunRecords
{
    // Each optional stays empty when the run's id for it is 0, and otherwise holds the record the
    // lookup read (see readRecord).
    std::optional<TInstrumentInformation> instrument;
    std::optional<TUserInformation> loadingUser;
    std::optional<TUserInformation> unloadingUser;
    std::optional<TProductInformation> product;
    std::optional<TRunResultInformation> runResult;
};

// What every table line of a run shares.
struct TAsciiExportHandler::TTableRun
{
    // References, not copies: a TTableRun must not outlive the run and records it was built from.
    const TRunInformation& run;
    const TRunRecords& records;
    // Built once per run in buildTableLines and repeated on every bag line of the run.
    QString eventCodes;
    QString eventTexts;
};

namespace {

// Written in place of every value that is missing, inactive or unknown.
const QString absent = QStringLiteral("-");
// CR LF ends every line, whatever the platform.
const QString lineEnd = QStringLiteral("\r\n");

// Without a Z in the template every try gives the same name; with one, this many runs
// can share a start time before the export gives up.
constexpr int maxNameCounter = 999;

// An id of 0 means no reference: the optional stays empty and the read counts as success.
// Otherwise the optional is engaged and filled by the lookup's member function. A false from that
// function goes up to the caller and ends the export.
template <class TRecord>
bool readRecord(TRunRecordLookup& lookup, qint64 id, std::optional<TRecord>& record,
                bool (TRunRecordLookup::*read)(qint64, TRecord&))
{
    if (id == 0)
        return true;
    record.emplace();
    return (lookup.*read)(id, *record);
}

// A field of a record, chosen by member pointer, or "-" when there is no record. For example,
// orAbsent(records.product, &TProductInformation::BARCODE) gives "-" for a run without a product.
template <class TRecord, class TOwner>
QString orAbsent(const std::optional<TRecord>& record, QString TOwner::*field)
{
    return record ? (*record).*field : absent;
}

QString number(qint64 value)
{
    return QString::number(value);
}

// A step option that is switched off is exported as "-" rather than as its stored number.
QString numberIf(bool active, qint64 value)
{
    return active ? number(value) : absent;
}

// Absolute 50 and relative 5 give "50+5%".
QString speedTolerance(qint32 absolute, qint32 relative)
{
    return number(absolute) + u'+' + number(relative) + u'%';
}

// The kind letter, a dash and the code with at least two digits: 'E' and 7 give "E-07", and 'F'
// and 123 give "F-123".
QString eventCode(char kind, qint32 code)
{
    return QString::asprintf("%c-%2.2d", kind, code);
}

bool hasMonitoringEvents(const TRunInformation& run)
{
    return run.getRunErrorCount() > 0 || run.getRunReviewCount() > 0;
}

// The time of day of a time; a shift change is kept as a time alone.
TDateTime timeOfDay(TDateTime value)
{
    // The fractional part of the day value is the time of day: 45000.25 gives 0.25, which is
    // 06:00.
    return value - std::trunc(value);
}

// Pattern 0 names the folder by day, 1 by ISO week, 2 by month and 3 by year. Any other value
// gives an empty name, and getRunFileDirectory then adds no sub-folder.
QString subDirectoryName(int pattern, TDateTime day)
{
    switch (pattern) {
    case 0:
        return formatDateTime(u"yyyy-mm-dd", day);
    case 1:
        return TAsciiExportHandler::getIsoWeekText(day);
    case 2:
        return formatDateTime(u"yyyy-mm", day);
    case 3:
        return formatDateTime(u"yyyy", day);
    default:
        return QString();
    }
}

// The first run of the letter (either case) outside double quotes; false when none.
bool findPlaceholder(const QString& text, QChar letter, qsizetype& start, qsizetype& length)
{
    // Each double quote toggles the quoted state, so letters inside a quoted literal are never
    // matched. For example, in yyyy"Z"zz the quoted Z is skipped and the run zz at index 7 with
    // length 2 is found.
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'"') {
            quoted = !quoted;
            continue;
        }
        if (quoted || text[i].toUpper() != letter)
            continue;
        start = i;
        length = 1;
        while (start + length < text.size() && text[start + length].toUpper() == letter)
            ++length;
        return true;
    }
    return false;
}

// Every run of the letter becomes the value with as many digits as the run has letters,
// as a quoted literal, so that the date-time formatting leaves it alone.  A neighbouring
// quoted part takes the value in rather than adding a second pair of quotes.
QString replacePlaceholder(QString text, QChar letter, std::int32_t value)
{
    // The loop ends because each replaced run lies inside quotes afterwards, where findPlaceholder
    // no longer sees it. Every replacement keeps the number of quotes even or adds two, so the
    // quoting of the text behind it is not disturbed.
    qsizetype start = 0;
    qsizetype length = 0;
    while (findPlaceholder(text, letter, start, length)) {
        // The precision is a minimum number of digits: value 7 with ZZZ gives 007, and 1234 with
        // ZZ stays 1234.
        const QString digits = QString::asprintf("%.*d", int(length), value);
        // "A"ZZ with value 7 becomes "A07" by moving the closing quote. A run right before a quote
        // joins the following quoted part in the same way.
        if (start > 0 && text[start - 1] == u'"')
            text.replace(start - 1, length + 1, digits + u'"');
        else if (start + length < text.size() && text[start + length] == u'"')
            text.replace(start, length + 1, u'"' + digits);
        else
            text.replace(start, length, u'"' + digits + u'"');
    }
    return text;
}

QByteArray fileText(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + lineEnd;
    return toWindows1252(text);
}

// A failed append is cut off again, so that no half line stays at the end of the file.
// Unbuffered, so that nothing of a failed write is still pending when the file closes.
bool appendToFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    // The size before the write is the length a partial write is cut back to.
    const qint64 size = file.size();
    if (file.write(bytes) == bytes.size())
        return true;
    file.resize(size);
    return false;
}

// Takes the locale's group separator, or '.' when the locale has none. Only timestamp style 1 uses
// it.
QChar thousandsSeparator()
{
    const QString separator = QLocale().groupSeparator();
    return separator.isEmpty() ? QChar(u'.') : separator.front();
}

} // namespace

TAsciiExportHandler::TAsciiExportHandler(TRunExportLookup& lookup, const TConfigurationHandler& configuration,
                                         const TRegistryHandler& registry, const TClock& clock)
    : lookup(lookup), configuration(configuration), registry(registry), clock(clock)
{}

// ---------------------------------------------------------------- run protocol file

bool TAsciiExportHandler::exportRunToRunFile(qint64 runKey)
{
    // The folder is created, a name chosen and the file saved only after the run, all of its
    // records and all of its lines were obtained. Any failure before that writes nothing.
    const TRunInformation* run = lookup.findRun(runKey);
    TRunRecords records;
    QStringList lines;
    QString path;
    if (!run || !loadRunRecords(*run, records) || !buildRunFileLines(*run, records, lines))
        return false;
    // The folder follows from the process start, so with sub-folders on, the files of one shift
    // day land in one folder.
    const QString folder = getRunFileDirectory(run->PROCESS_START);
    return makePrivatePath(folder) && chooseRunFilePath(folder, run->PROCESS_START, path) &&
           savePrivateFile(path, fileText(lines));
}

// The && chain stops at the first record that cannot be read and leaves the later optionals empty.
bool TAsciiExportHandler::loadRunRecords(const TRunInformation& run, TRunRecords& records)
{
    return readRecord(lookup, run.INSTRUMENT_ID, records.instrument, &TRunExportLookup::getInstrument) &&
           readRecord(lookup, run.LOAD_USER_ID, records.loadingUser, &TRunExportLookup::getUser) &&
           readRecord(lookup, run.UNLOAD_USER_ID, records.unloadingUser, &TRunExportLookup::getUser) &&
           readRecord(lookup, run.PRODUCT_ID, records.product, &TRunExportLookup::getProduct) &&
           readRecord(lookup, run.RUN_RESULT_ID, records.runResult, &TRunExportLookup::getRunResult);
}

bool TAsciiExportHandler::buildRunFileLines(const TRunInformation& run, const TRunRecords& records,
                                            QStringList& lines)
{
    // A product is described by its first step; one without steps is damaged data.
    if (records.product && !records.product->getSettings(0))
        return false;
    // Sections come in a fixed order. The process, product, actual-value and monitoring sections
    // cannot fail. The result and finding sections fail on a result code the lookup cannot read.
    addProcessSection(run, records, lines);
    addProductSection(records, lines);
    addActualValueSection(run, lines);
    addMonitoringSection(run, records, lines);
    return addResultSection(run, records, lines) && addFindingSection(run, lines);
}

void TAsciiExportHandler::addProcessSection(const TRunInformation& run, const TRunRecords& records,
                                            QStringList& lines)
{
    QStringList fields;
    if (records.instrument)
        fields << lookup.getDeviceTypeName(records.instrument->DEVICETYPE_ID)
               << instrumentName(*records.instrument);
    else
        fields << absent << absent;
    fields << orAbsent(records.loadingUser, &TUserInformation::BARCODE)
           << orAbsent(records.unloadingUser, &TUserInformation::BARCODE)
           << orAbsent(records.product, &TProductInformation::BARCODE);
    // One field per bag, so the number of fields on this line varies with the bags. A run without
    // bags gets a single "-" in their place.
    for (int i = 0; i < run.getBagCount(); ++i)
        fields << run.getBag(i)->BARCODE;
    if (run.getBagCount() == 0)
        fields << absent;
    fields << formatStoredDateTime(u"ddmmyyyyhhnn", run.PROCESS_START);
    // The tag stands on a line of its own, and the data follow on the next line.
    lines << QStringLiteral("<P>") << joinFields(fields);
}

void TAsciiExportHandler::addProductSection(const TRunRecords& records, QStringList& lines)
{
    lines << QStringLiteral("<V>");
    if (!records.product) {
        // A run without a product gets the tag and a single "-" line.
        lines << absent;
        return;
    }
    const TProductInformation& product = *records.product;
    const TSetupInformation& setup = product.getSetup();
    // The lookup is asked for every type name, including ids of 0; for an id of 0 its text is
    // dropped and "-" is written.
    const auto name = [](qint64 id, const QString& text) { return id == 0 ? absent : text; };
    QStringList fields;
    fields << name(setup.DEVICETYPE_ID, lookup.getDeviceTypeName(setup.DEVICETYPE_ID))
           << name(setup.EMULATIONTYPE_ID, lookup.getEmulationTypeName(setup.EMULATIONTYPE_ID))
           << name(setup.ROTORTYPE_ID, lookup.getRotorTypeName(setup.ROTORTYPE_ID))
           << name(setup.BUCKETTYPE_ID, lookup.getBucketTypeName(setup.BUCKETTYPE_ID));
    // getSettings(0) is not null here, because buildRunFileLines refuses a product without steps
    // before calling this.
    fields << stepFields(*product.getSettings(0)) << limitFields(product.getLimits());
    lines << joinFields(fields);
}

QStringList TAsciiExportHandler::stepFields(const TSettingsInformation& step)
{
    // RPM and RCF exclude each other: with RCF active the rpm field is "-" and the RCF field holds
    // SPEED_RCF. Run time and ACE value work the same way. There are always ten fields, so columns
    // line up whichever options are on.
    const bool rcf = step.isRcfValueActive();
    const bool ace = step.isAceValueActive();
    return {numberIf(step.isSlowStartActive(), step.ACCELERATION),
            numberIf(step.isSlowStopActive(), step.DECELERATION),
            numberIf(!rcf, step.SPEED_RPM),
            numberIf(rcf, step.SPEED_RCF),
            numberIf(!ace, step.RUNTIME),
            ace ? formatAceValue(step.ACE_VALUE) : absent,
            numberIf(step.isDelayActive(), step.DELAY),
            number(step.TEMPERATURE),
            numberIf(step.isDeltaTempActive(), step.DELTA_TEMP),
            numberIf(step.isBrakeOffActive(), step.BRAKE_OFF)};
}

QStringList TAsciiExportHandler::limitFields(const TLimitsInformation& limits)
{
    // Always eighteen fields, each written as stored, with no "-" for limits that are not used.
    return {number(limits.P1_TIME),
            number(limits.P1_TEMP_HI),
            number(limits.P1_TEMP_LO),
            speedTolerance(limits.P2_ACC_SPEED_HI_ABS, limits.P2_ACC_SPEED_HI_REL),
            speedTolerance(limits.P2_ACC_SPEED_LO_ABS, limits.P2_ACC_SPEED_LO_REL),
            speedTolerance(limits.P2_HLD_SPEED_HI_ABS, limits.P2_HLD_SPEED_HI_REL),
            speedTolerance(limits.P2_HLD_SPEED_LO_ABS, limits.P2_HLD_SPEED_LO_REL),
            speedTolerance(limits.P2_DEC_SPEED_HI_ABS, limits.P2_DEC_SPEED_HI_REL),
            speedTolerance(limits.P2_DEC_SPEED_LO_ABS, limits.P2_DEC_SPEED_LO_REL),
            number(limits.P2_TEMP_HI),
            number(limits.P2_TEMP_LO),
            number(limits.P2_TIME_HI_ABS),
            number(limits.P2_TIME_LO_ABS),
            formatAceValue(limits.P2_ACE_HI_ABS),
            formatAceValue(limits.P2_ACE_LO_ABS),
            number(limits.P3_TIME),
            number(limits.P3_TEMP_HI),
            number(limits.P3_TEMP_LO)};
}

void TAsciiExportHandler::addActualValueSection(const TRunInformation& run, QStringList& lines) const
{
    // Samples are written only when the run had errors or reviews, or when actualValuesLog is
    // configured as 0. Without that, or when the stored name gives no path, or when the file
    // cannot be read, the whole section is left out, including its tag.
    const bool wanted =
        hasMonitoringEvents(run) || configuration.getConfiguration().runLogFileConfig.actualValuesLog == 0;
    const QString path =
        TActualValueFile(configuration.getRunDataDirectory()).getPath(run.PROCESS_START, run.LOGFILE);
    std::vector<TActualValueEntry> samples;
    if (!wanted || path.isEmpty() || !TActualValueFile::read(path, samples))
        return;
    lines << QStringLiteral("<I>");
    for (const TActualValueEntry& sample : samples) {
        // The time field or fields come first, then whichever of rpm, RCF and temperature the
        // sample has. Lines of one file can therefore differ in their number of fields.
        QStringList fields = sampleTimeFields(sample.time, run.PROCESS_START);
        if (sample.rpm)
            fields << number(*sample.rpm);
        if (sample.rcf)
            fields << number(*sample.rcf);
        if (sample.temperature)
            fields << number(*sample.temperature);
        lines << joinFields(fields);
    }
}

void TAsciiExportHandler::addMonitoringSection(const TRunInformation& run, const TRunRecords& records,
                                               QStringList& lines) const
{
    // Unlike the actual values, this section is always written; a run without events gets one
    // fixed text line.
    lines << QStringLiteral("<F>");
    if (!hasMonitoringEvents(run)) {
        lines << QStringLiteral("Kein Überwachungsfehler");
        return;
    }
    // All errors are written before all reviews; the two lists are not merged by time.
    for (int i = 0; i < run.getRunErrorCount(); ++i) {
        const TRunErrorInformation& error = *run.getRunError(i);
        lines << joinFields(sampleTimeFields(error.ERROR_TIME, run.PROCESS_START)
                            << eventCode('E', error.ERROR_CODE) << deviceErrorText(error, records));
    }
    for (int i = 0; i < run.getRunReviewCount(); ++i) {
        const TRunReviewInformation& review = *run.getRunReview(i);
        QString unit;
        // The unit text follows the value with no space in between. RunReviewMessageHandler must
        // be set before this is called.
        RunReviewMessageHandler->getReviewUnit(review.REVIEW_CODE, unit);
        lines << joinFields(sampleTimeFields(review.REVIEW_TIME, run.PROCESS_START)
                            << eventCode('F', review.REVIEW_CODE) << reviewText(review)
                            << number(review.REVIEW_VALUE) + unit);
    }
}

bool TAsciiExportHandler::addResultSection(const TRunInformation& run, const TRunRecords& records,
                                           QStringList& lines)
{
    // No section at all when neither the run nor any bag has a result. Bags come first, each under
    // its barcode, and then the run's result with "-" in the bag column.
    if (!records.runResult && !TRunManager::hasBagResults(run))
        return true;
    lines << QStringLiteral("<B>");
    for (int i = 0; i < run.getBagCount(); ++i) {
        const TBagInformation& bag = *run.getBag(i);
        // A bag with result id 0 has no result and gets no line. A result id that cannot be read
        // fails the whole export.
        if (bag.BAG_RESULT_ID == 0)
            continue;
        TBagResultInformation code;
        if (!lookup.getBagResult(bag.BAG_RESULT_ID, code))
            return false;
        lines << joinFields({bag.BARCODE, code.BARCODE, code.DESCRIPTION});
    }
    if (records.runResult)
        lines << joinFields({absent, records.runResult->BARCODE, records.runResult->DESCRIPTION});
    return true;
}

// Of each bag and of the run only the last finding counts.
bool TAsciiExportHandler::addFindingSection(const TRunInformation& run, QStringList& lines)
{
    const int runFindings = run.getRunFindingCount();
    if (runFindings == 0 && !TRunManager::hasBagFindings(run))
        return true;
    lines << QStringLiteral("<K>");
    for (int i = 0; i < run.getBagCount(); ++i) {
        const TBagInformation& bag = *run.getBag(i);
        if (bag.getFindingCount() == 0)
            continue;
        // A bag finding's code is looked up in the bag-result table, the run finding's code in the
        // run-result table.
        const TBagFindingInformation& finding = *bag.getFinding(bag.getFindingCount() - 1);
        TBagResultInformation code;
        if (!lookup.getBagResult(finding.BAG_RESULT_ID, code))
            return false;
        lines << joinFields({bag.BARCODE, code.BARCODE, code.DESCRIPTION, finding.COMMENT});
    }
    if (runFindings > 0) {
        const TRunFindingInformation& finding = *run.getRunFinding(runFindings - 1);
        TRunResultInformation code;
        if (!lookup.getRunResult(finding.RUN_RESULT_ID, code))
            return false;
        lines << joinFields({absent, code.BARCODE, code.DESCRIPTION, finding.COMMENT});
    }
    return true;
}

// An existing file belongs to another run that started in the same second (fieldbus runs
// of one poll cycle share their start time), so it is never replaced: the Z placeholder
// counts up until the name is free.
bool TAsciiExportHandler::chooseRunFilePath(const QString& folder, TDateTime processStart,
                                            QString& path) const
{
    // Z starts at 0, K and L stay 0, and the time is rounded to the second, like the start times
    // that collide.
    TLogFileNameParameter parameter{configuration.getConfiguration().runLogFileConfig.fileName, 0,
                                    roundToSecond(processStart), 0, 0};
    QString firstName;
    for (; parameter.zValue <= maxNameCounter; ++parameter.zValue) {
        QString name;
        expandFileNameTemplate(parameter, name);
        // A name equal to the first one tried means the template has no Z and every later try
        // would repeat it, so the search stops here instead of running to the limit. With Z in the
        // template and files for Z 0 and 1 on disk, the third try (Z 2) is taken.
        if (name.isEmpty() || name == firstName)
            return false;
        if (!QFileInfo::exists(folder + u'/' + name)) {
            path = folder + u'/' + name;
            return true;
        }
        if (firstName.isEmpty())
            firstName = name;
    }
    return false;
}

QString TAsciiExportHandler::getRunFileDirectory(TDateTime processStart) const
{
    const TProgramConfiguration& settings = configuration.getConfiguration();
    const TRunLogFileConfig& runLog = settings.runLogFileConfig;
    // The configured folder is used, or the default run-log folder when none is configured. A
    // trailing '/' is cut at the end, unless the folder is "/" alone.
    QString folder = runLog.directory.isEmpty() ? configuration.getRunLogDirectory() : runLog.directory;
    if (runLog.useSubDirectory) {
        // Runs started before the shift change belong to the previous day's shift.
        const TDateTime shiftDay = roundToSecond(processStart) - timeOfDay(settings.systemConfig.shiftChange);
        const QString subDirectory = subDirectoryName(runLog.subDirectoryPattern, shiftDay);
        if (!subDirectory.isEmpty())
            folder = withTrailingSlash(folder) + subDirectory;
    }
    if (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

void TAsciiExportHandler::previewFileName(const QString& fileNameTemplate, QString& name) const
{
    // Sample values for showing what the template gives: Z 1, K 7, L 3 and the current time;
    // nothing on the disk is checked.
    expandFileNameTemplate({fileNameTemplate, 1, clock.now(), 7, 3}, name);
}

void TAsciiExportHandler::expandFileNameTemplate(const TLogFileNameParameter& parameter, QString& name)
{
    // Z, K and L become quoted digits first; the rest of the pattern is then formatted with the
    // time.
    QString pattern = replacePlaceholder(parameter.fileNameTemplate, u'Z', parameter.zValue);
    pattern = replacePlaceholder(pattern, u'K', parameter.kValue);
    pattern = replacePlaceholder(pattern, u'L', parameter.lValue);
    name = formatDateTime(pattern, parameter.time);
}

QString TAsciiExportHandler::getIsoWeekText(TDateTime time)
{
    // Days early in January can belong to week 52 or 53 of the year before. The text then carries
    // that ISO week-year, not the calendar year.
    const TDateParts parts = decodeDateTime(time);
    int weekYear = 0;
    const int week = QDate(parts.year, parts.month, parts.day).weekNumber(&weekYear);
    return QString::asprintf("%4.4d-W%2.2d", weekYear, week);
}

QString TAsciiExportHandler::formatAceValue(quint32 value)
{
    return aceValueToText(value);
}

// ---------------------------------------------------------------- run table file

bool TAsciiExportHandler::exportRunToTableFile(qint64 runKey)
{
    // An unknown run fails. A run without bags succeeds with nothing written, since the table has
    // one line per bag.
    const TRunInformation* run = lookup.findRun(runKey);
    if (!run)
        return false;
    if (run->getBagCount() == 0)
        return true;
    TRunRecords records;
    QStringList lines;
    return loadRunRecords(*run, records) && buildTableLines(*run, records, lines) && writeTableLines(lines);
}

bool TAsciiExportHandler::exportStoredRun(qint64 runId, TRunManager& runs)
{
    const TRunInformation* run = runs.findRun(runId);
    if (!run)
        return false;
    const TProgramConfiguration& settings = configuration.getConfiguration();
    // Each file is tried only when the configuration enables it and the run still has it pending.
    // logFile and tableFile are true only for exports that succeeded.
    const bool logFile =
        settings.runLogFileConfig.createFile && run->isLogFilePending() && exportRunToRunFile(runId);
    const bool tableFile =
        settings.exportFileConfig.createFile && run->isExportPending() && exportRunToTableFile(runId);
    // A failed export keeps its pending flag. The result reports only whether clearing the flags
    // worked, and is true when nothing was written.
    return (!logFile && !tableFile) || runs.clearPendingFlags(runId, logFile, tableFile);
}

bool TAsciiExportHandler::buildTableLines(const TRunInformation& run, const TRunRecords& records,
                                          QStringList& lines)
{
    const QChar alternative = configuration.getAlternativeSeparator();
    TTableRun table{run, records, {}, {}};
    QStringList codes;
    QStringList texts;
    // Each text is cleaned on its own before the texts are joined with the alternative separator.
    // A separator or line break inside a message therefore cannot split the column.
    for (int i = 0; i < run.getRunErrorCount(); ++i) {
        codes << eventCode('E', run.getRunError(i)->ERROR_CODE);
        texts << cleanField(deviceErrorText(*run.getRunError(i), records));
    }
    for (int i = 0; i < run.getRunReviewCount(); ++i) {
        codes << eventCode('F', run.getRunReview(i)->REVIEW_CODE);
        texts << cleanField(reviewText(*run.getRunReview(i)));
    }
    table.eventCodes = codes.isEmpty() ? absent : codes.join(alternative);
    table.eventTexts = texts.isEmpty() ? absent : texts.join(alternative);

    const TExportFileConfig& exportFile = configuration.getConfiguration().exportFileConfig;
    // One line per bag. A bag result that cannot be read fails the whole export, and a bag for
    // which no column is active gives no line.
    for (int i = 0; i < run.getBagCount(); ++i) {
        const TBagInformation& bag = *run.getBag(i);
        std::optional<TBagResultInformation> bagResult;
        if (!readRecord(lookup, bag.BAG_RESULT_ID, bagResult, &TRunExportLookup::getBagResult))
            return false;
        QStringList fields;
        // fieldIndex sets the column count. QList::value gives false for an index beyond
        // fieldActive's size, so such columns are left out.
        for (int column = 0; column < exportFile.fieldIndex.size(); ++column)
            if (exportFile.fieldActive.value(column))
                fields << tableValue(column, table, bag, bagResult);
        if (!fields.isEmpty())
            lines << joinFields(fields);
    }
    return true;
}

QString TAsciiExportHandler::tableValue(int column, const TTableRun& table, const TBagInformation& bag,
                                        const std::optional<TBagResultInformation>& bagResult) const
{
    const TExportFileConfig& exportFile = configuration.getConfiguration().exportFileConfig;
    const TRunInformation& run = table.run;
    const TRunRecords& records = table.records;
    // A text of the error status, or the pattern of a time column.
    const QString addon1 = exportFile.fieldAddon1.value(column);
    // A time of 0 gives "-"; otherwise addon1 is the pattern the time is formatted with.
    const auto time = [&addon1](TDateTime value) {
        return value == 0 ? absent : formatStoredDateTime(addon1, value);
    };
    switch (exportFile.fieldIndex.value(column)) {
    case 0:
        return bag.BARCODE;
    case 1:
        return orAbsent(records.instrument, &TInstrumentInformation::SERIAL_NUMBER);
    case 2:
        return records.instrument ? instrumentAddress(*records.instrument) : absent;
    case 3:
        return orAbsent(records.instrument, &TInstrumentInformation::DESCRIPTION);
    case 4:
        return orAbsent(records.loadingUser, &TUserInformation::BARCODE);
    case 5:
        return orAbsent(records.unloadingUser, &TUserInformation::BARCODE);
    case 6:
        return orAbsent(records.product, &TProductInformation::BARCODE);
    case 7:
        // Column 7 takes addon2 when the run had errors or reviews, and addon1 otherwise.
        return hasMonitoringEvents(run) ? exportFile.fieldAddon2.value(column) : addon1;
    case 8:
        return table.eventCodes;
    case 9:
        return table.eventTexts;
    case 10:
        return orAbsent(bagResult, &TBagResultInformation::BARCODE);
    case 11:
        return orAbsent(bagResult, &TBagResultInformation::DESCRIPTION);
    case 12:
        return orAbsent(records.runResult, &TRunResultInformation::BARCODE);
    case 13:
        return orAbsent(records.runResult, &TRunResultInformation::DESCRIPTION);
    case 14:
        return run.LOGFILE;
    case 15:
        return time(run.PROCESS_START);
    case 16:
        // The run start falls back to the process end when no run start is stored, and the run end
        // does the same.
        return time(run.RUN_START != 0 ? run.RUN_START : run.PROCESS_END);
    case 17:
        return time(run.RUN_END != 0 ? run.RUN_END : run.PROCESS_END);
    case 18:
        return time(run.PROCESS_END);
    // An unknown field index gives "-", so the line keeps one field per active column.
    default:
        return absent;
    }
}

QString TAsciiExportHandler::tableHeader() const
{
    const TExportFileConfig& exportFile = configuration.getConfiguration().exportFileConfig;
    // The same active columns in the same order as tableValue, so the header lines up with the
    // data.
    QStringList headers;
    for (int column = 0; column < exportFile.fieldIndex.size(); ++column)
        if (exportFile.fieldActive.value(column))
            headers << exportFile.fieldHeader.value(column);
    return joinFields(headers);
}

// The configured folder ends with a separator; the name is a date pattern, so that a new
// file can be started per day or month.
bool TAsciiExportHandler::writeTableLines(const QStringList& lines)
{
    // No lines means no file, not even a header-only one.
    if (lines.isEmpty())
        return true;
    const TExportFileConfig& exportFile = configuration.getConfiguration().exportFileConfig;
    const QString folder =
        exportFile.directory.isEmpty() ? configuration.getExportDirectory() : exportFile.directory;
    // The name is formatted with the current time, not the run's, so a run lands in the file of
    // the day or month it is exported.
    const QString path = withTrailingSlash(folder) + formatDateTime(exportFile.fileName, clock.now());
    // An existing file is appended to without a header. A new file is saved with the header line
    // first, so only the first line of each file is a header.
    if (QFileInfo::exists(path))
        return appendToFile(path, fileText(lines));
    return savePrivateFile(path, fileText(QStringList{tableHeader()} + lines));
}

// ---------------------------------------------------------------- shared

QString TAsciiExportHandler::formatSampleTime(TDateTime time, TDateTime processStart) const
{
    // The fields of sampleTimeFields joined by the list separator; style 3 gives its date and time
    // as one text.
    return sampleTimeFields(time, processStart).join(configuration.getListSeparator());
}

QStringList TAsciiExportHandler::sampleTimeFields(TDateTime time, TDateTime processStart) const
{
    // A time before the process start counts as offset 0.
    const TDateTime offset = time > processStart ? time - processStart : 0;
    // Both times are kept to a tenth of a second: 330 s may lie 329.96 s apart.
    const qint64 seconds = roundHalfEven(offset * 86400.0);
    switch (configuration.getConfiguration().runLogFileConfig.timeStampStyle) {
    // Style 1 gives seconds in groups of three: 12345 s gives 012, the separator and 345.
    case 1:
        return {QString::asprintf("%3.3lld", seconds / 1000) + thousandsSeparator() +
                QString::asprintf("%3.3lld", seconds % 1000)};
    case 2:
        // Style 2 gives the sample's own time as formatted by the registry's time pattern; style 3
        // gives its date and time as two fields.
        return {formatStoredDateTime(registry.getFormatTime(), time)};
    case 3:
        return {formatStoredDateTime(registry.getFormatDate(), time),
                formatStoredDateTime(registry.getFormatTime(), time)};
    // Style 0 and any unknown style give hours, minutes and seconds, with hours not wrapping at
    // 24: 3725 s gives 01'02'05.
    default:
        return {
            QString::asprintf("%2.2lld'%2.2lld'%2.2lld", seconds / 3600, seconds / 60 % 60, seconds % 60)};
    }
}

QString TAsciiExportHandler::deviceErrorText(const TRunErrorInformation& error,
                                             const TRunRecords& records) const
{
    QString text;
    // The message depends on the instrument's device type; a run without an instrument asks with
    // type 0. DeviceErrorMessageHandler must be set.
    const qint64 deviceType = records.instrument ? records.instrument->DEVICETYPE_ID : 0;
    DeviceErrorMessageHandler->getErrorMessageForDeviceType(error.ERROR_CODE, text, deviceType);
    return text;
}

QString TAsciiExportHandler::reviewText(const TRunReviewInformation& review)
{
    QString text;
    RunReviewMessageHandler->getReviewText(review.REVIEW_CODE, text);
    return text;
}

QString TAsciiExportHandler::instrumentName(const TInstrumentInformation& instrument) const
{
    // Style 1 gives the description, 2 the address, and any other value the serial number.
    switch (configuration.getConfiguration().systemConfig.deviceNameStyle) {
    case 1:
        return instrument.DESCRIPTION;
    case 2:
        return instrumentAddress(instrument);
    default:
        return instrument.SERIAL_NUMBER;
    }
}

QString TAsciiExportHandler::instrumentAddress(const TInstrumentInformation& instrument)
{
    // Fieldbus instruments are named by bus address, the others by IP address text.
    return instrument.usesFieldbus() ? number(instrument.FIELDBUS_ADDRESS) : instrument.IP_ADDRESS;
}

QString TAsciiExportHandler::joinFields(const QStringList& fields) const
{
    // Every field goes through cleanField, so callers can pass raw values; no field can carry the
    // list separator or a line break.
    QStringList cleaned;
    cleaned.reserve(fields.size());
    for (const QString& field : fields)
        cleaned << cleanField(field);
    return cleaned.join(configuration.getListSeparator());
}

QString TAsciiExportHandler::cleanField(const QString& value) const
{
    // CR LF is listed first so that a Windows line break gives one space, not two; a lone CR or LF
    // also gives one space.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|[\r\n]"));
    QString text = value;
    text.replace(lineBreak, QStringLiteral(" "));
    // After the line breaks are gone, each list separator becomes the alternative separator, so
    // the field stays one column.
    text.replace(configuration.getListSeparator(), configuration.getAlternativeSeparator());
    return text;
}
