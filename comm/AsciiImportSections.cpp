// The section readers of the run-file import: the process data (P), the errors and reviews
// (F), the result codes (B), the findings (K) and the actual values (I) of one run protocol,
// read into a new run of the run manager, and the run's actual-value file.
#include "comm/ActualValueFileClass.h"
#include "comm/AsciiImportHandlerClass.h"
#include "comm/RunManagerClass.h"
#include "data/AuditUserSourceClass.h"
#include "data/ConfigurationHandlerClass.h"
#include "data/HeldFileClass.h"
#include "data/InstrumentManagerClass.h"

#include <QDate>
#include <QFileInfo>
#include <QRegularExpression>
#include <array>
#include <cmath>

namespace {

const QString absent = QStringLiteral("-");
constexpr double secondsPerDay = 86400.0;
// Samples of a protocol whose lines carry no time lie this far apart.
constexpr double untimedSampleSpacing = 10.0 / secondsPerDay;

// The marker positions in the version's marker list.
enum MarkerIndex
{
    processMarker = 0,
    errorMarker = 1,
    resultMarker = 2,
    sampleMarker = 3,
    // Only in the second version's list.
    findingMarker = 7,
};

std::optional<qint64> readInteger(const QString& text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool allDigits(QStringView text)
{
    return std::all_of(text.begin(), text.end(), isDigit);
}

// The number of the two digits at that position, or -1.
int twoDigits(const QString& text, qsizetype at)
{
    if (at + 2 > text.size() || !allDigits(QStringView(text).mid(at, 2)))
        return -1;
    return (text[at].unicode() - '0') * 10 + (text[at + 1].unicode() - '0');
}

// Seconds of a valid time of day "hh?mm?ss" at the start of the text, or -1.
int secondsOfDay(const QString& text)
{
    const int hour = twoDigits(text, 0);
    const int minute = twoDigits(text, 3);
    const int second = twoDigits(text, 6);
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return -1;
    return (hour * 60 + minute) * 60 + second;
}

// The number of items a line's time takes.
int timeItemCount(int kind)
{
    return kind == 0 ? 0 : kind == 4 ? 2 : 1;
}

} // namespace

// ---------------------------------------------------------------- helpers

QStringList TAsciiImportHandler::splitDataLine(const QString& line, QChar separator)
{
    QStringList items = line.split(separator);
    // A separator at the end gives no further item, and an empty line none at all.
    if (items.last().isEmpty())
        items.removeLast();
    return items;
}

std::optional<qint32> TAsciiImportHandler::parseTrailingNumber(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && !isDigit(text[end - 1]))
        --end;
    if (end == 0)
        return 0;
    bool ok = false;
    const qint32 value = text.left(end).toInt(&ok);
    return ok ? std::optional<qint32>(value) : std::nullopt;
}

qint32 TAsciiImportHandler::parseInstrumentNumber(const QString& text)
{
    if (text.isEmpty() || text.size() > 2 || !allDigits(text))
        return -1;
    return text.toInt();
}

int TAsciiImportHandler::detectTimeFormat(const QString& line)
{
    static const std::array<QRegularExpression, 4> kinds{
        QRegularExpression(QStringLiteral("^[0-9]{2}'[0-9]{2}'[0-9]{2}")),
        QRegularExpression(QStringLiteral("^[0-9]{3}.[0-9]{3}")),
        QRegularExpression(QStringLiteral("^(([0-1]{0,1}[0-9])|(2[0-3])):[0-5][0-9]:[0-5][0-9]")),
        QRegularExpression(
            QStringLiteral("^([0-9]{1,2}|[0-9]{4})[^0-9]([0-9]{1,2})[^0-9]([0-9]{1,2}|[0-9]{4})[^0-9]")),
    };
    for (std::size_t i = 0; i < kinds.size(); ++i)
        if (kinds[i].match(line).hasMatch())
            return int(i) + 1;
    return 0;
}

QStringList TAsciiImportHandler::sectionLines(const QString& marker, bool firstOnly) const
{
    QStringList found;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i] != marker)
            continue;
        while (!isSectionMarker(i + 1))
            found << lines[++i];
        if (firstOnly)
            break;
    }
    return found;
}

bool TAsciiImportHandler::isSectionMarker(int index) const
{
    return index >= lines.size() || markers.contains(lines[index]);
}

int TAsciiImportHandler::itemCount(const QString& line, const QStringList& items) const
{
    return int(items.size()) + (!line.isEmpty() && line.endsWith(dataSeparator) ? 1 : 0);
}

// ---------------------------------------------------------------- times

TDateTime TAsciiImportHandler::convertEventTime(const QString& line, int kind, TDateTime processStart) const
{
    switch (kind) {
    case 1: {
        const int hours = twoDigits(line, 0);
        const int minutes = twoDigits(line, 3);
        const int seconds = twoDigits(line, 6);
        if (minutes > 59 || seconds > 59)
            return processStart;
        return processStart + ((hours * 60 + minutes) * 60 + seconds) / secondsPerDay;
    }
    case 2:
        return processStart + (line.left(3).toInt() * 1000 + line.mid(4, 3).toInt()) / secondsPerDay;
    case 3:
        return timeOfDayAfterStart(line, processStart);
    case 4:
        return timeOfDayAfterStart(line.mid(line.indexOf(dataSeparator) + 1), processStart);
    default:
        return processStart;
    }
}

// A time of day on the process start's day, or on the next day when it lies before the
// start: the protocol holds no date for it.
TDateTime TAsciiImportHandler::timeOfDayAfterStart(const QString& text, TDateTime processStart) const
{
    const int seconds = secondsOfDay(text);
    if (seconds < 0)
        return processStart;
    TDateTime time = std::trunc(processStart) + seconds / secondsPerDay;
    if (roundHalfEven(time * secondsPerDay) < roundHalfEven(processStart * secondsPerDay))
        time += 1;
    return time;
}

// ---------------------------------------------------------------- P

void TAsciiImportHandler::importProcessData(TImportRun& run)
{
    TRunManager& runs = links.runs;
    const qsizetype marker = lines.indexOf(markers[processMarker]);
    if (marker < 0) {
        status |= risNoProcessSection;
        return;
    }
    const QStringList items = splitLine(lines.value(marker + 1));
    const int count = int(items.size());
    if (count < 7) {
        status |= risProcessItems;
        return;
    }
    readInstrument(items[1], run.key);
    if (items[2] != absent && !runs.setLoadingUserByBarcode(items[2], run.key))
        status |= risUnknownLoadingUser;
    if (items[3] != absent && !runs.setUnloadingUserByBarcode(items[3], run.key))
        status |= risUnknownUnloadingUser;
    if (items[4] == absent)
        status |= risNoProductItem;
    else if (!runs.setProductByBarcode(items[4], run.key))
        status |= risUnknownProduct;
    for (int i = 5; i < count - 1; ++i)
        runs.addBag(items[i], run.key);
    run.processStart = readProcessStart(items[count - 1]);
    runs.setProcessStart(run.processStart, run.key);
}

// By serial number, description, bus address and IP address: the instrument name the
// export writes under each of its naming styles.
void TAsciiImportHandler::readInstrument(const QString& item, qint64 key)
{
    if (item == absent) {
        status |= risNoInstrumentItem;
        return;
    }
    const TInstrumentManager& instruments = links.instruments;
    qint64 id = 0;
    if (!item.isEmpty()) {
        id = instruments.getInstrumentIdBySerialNumber(item);
        if (id == 0)
            id = instruments.getInstrumentIdByDescription(item);
        if (const qint32 address = parseInstrumentNumber(item); id == 0 && address >= 0)
            id = instruments.getInstrumentIdByBusAddress(address);
        if (id == 0)
            id = instruments.getInstrumentIdByIpAddress(item);
    }
    if (id == 0)
        status |= risUnknownInstrument;
    else
        links.runs.setInstrumentId(id, key);
}

// "ddmmyyyyhhnn"; a start that cannot be read is the file's last change.
TDateTime TAsciiImportHandler::readProcessStart(const QString& item)
{
    if (item.size() == 12 && allDigits(item)) {
        const QDate date(item.mid(4, 4).toInt(), item.mid(2, 2).toInt(), item.left(2).toInt());
        const int hour = item.mid(8, 2).toInt();
        const int minute = item.mid(10, 2).toInt();
        if (date.isValid() && hour < 24 && minute < 60)
            return encodeDateTime(date.year(), date.month(), date.day(), hour, minute, 0);
    }
    status |= risProcessStart;
    return fromQDateTime(QFileInfo(currentFilePath).lastModified());
}

// ---------------------------------------------------------------- F

void TAsciiImportHandler::importErrorData(const TImportRun& run)
{
    for (const QString& line : sectionLines(markers[errorMarker], false))
        importErrorLine(line, run);
}

void TAsciiImportHandler::importErrorLine(const QString& line, const TImportRun& run)
{
    const QStringList items = splitLine(line);
    const int count = itemCount(line, items);
    // A line of one item is a text such as "Kein Überwachungsfehler".
    if (count == 1)
        return;
    if (count < 3) {
        status |= risEventItems;
        return;
    }
    const int kind = detectTimeFormat(line);
    if (kind == 0) {
        status |= risEventTime;
        return;
    }
    const TDateTime time = convertEventTime(line, kind, run.processStart);
    const int codeItem = kind == 4 ? 2 : 1;
    const QString code = items.value(codeItem);
    const QChar type = code.isEmpty() ? QChar() : code.front();
    if (type != u'E' && type != u'F') {
        status |= risEventCode;
        return;
    }
    bool codeRead = false;
    const qint32 number = code.mid(2).toInt(&codeRead);
    const std::optional<qint32> value =
        codeItem + 2 < items.size() ? parseTrailingNumber(items[codeItem + 2]) : std::optional<qint32>(0);
    if (!codeRead || !value) {
        status |= risEventNumber;
        return;
    }
    if (status != 0)
        return;
    if (type == u'E')
        links.runs.addRunError(number, 0, time, run.key);
    else
        links.runs.addRunReview(number, *value, time, run.key);
}

// ---------------------------------------------------------------- B and K

void TAsciiImportHandler::importFindingsData(const TImportRun& run)
{
    for (const QString& line : sectionLines(markers[resultMarker], true))
        importFindingLine(line, run);
}

// Bag barcode (or "-" for the run), result code barcode, its description.
void TAsciiImportHandler::importFindingLine(const QString& line, const TImportRun& run)
{
    TRunManager& runs = links.runs;
    const QStringList items = splitLine(line);
    if (itemCount(line, items) != 3) {
        status |= risFindingItems;
        return;
    }
    if (items[0] == absent) {
        if (!runs.setRunResultByBarcode(items[1], run.key))
            status |= risUnknownRunResult;
    } else if (!runs.hasBag(items[0], run.key)) {
        status |= risUnknownBag;
    } else if (!runs.setBagResultByBarcode(items[0], items[1], run.key)) {
        status |= risUnknownBagResult;
    }
}

void TAsciiImportHandler::importCommentData(const TImportRun& run)
{
    if (markers.size() <= findingMarker)
        return;
    for (const QString& line : sectionLines(markers[findingMarker], true))
        importCommentLine(line, run);
}

template <class TFinding>
TFinding TAsciiImportHandler::newFinding(const QString& comment) const
{
    TFinding finding;
    finding.TIME_CREATED = clock.now();
    finding.CREATED_BY = links.currentUser.getCurrentUserId();
    finding.COMMENT = comment;
    return finding;
}

// Bag barcode (or "-" for the run), result code barcode, its description, the comment.
// The protocol holds only the last finding, without who gave it when: the finding comes
// in now, from the user who imports it.
void TAsciiImportHandler::importCommentLine(const QString& line, const TImportRun& run)
{
    TRunManager& runs = links.runs;
    const QStringList items = splitLine(line);
    if (itemCount(line, items) != 4) {
        status |= risFindingItems;
        return;
    }
    const QString comment = items.value(3);
    if (items[0] == absent) {
        if (!runs.addRunFindingByBarcode(items[1], newFinding<TRunFindingInformation>(comment), run.key))
            status |= risUnknownRunResult;
    } else if (!runs.hasBag(items[0], run.key)) {
        status |= risUnknownBag;
    } else if (!runs.addBagFindingByBarcode(items[0], items[1], newFinding<TBagFindingInformation>(comment),
                                            run.key)) {
        status |= risUnknownBagResult;
    }
}

// ---------------------------------------------------------------- I

// Lines of the program's own protocols start with the sample's time and end with the
// temperature, signed or not; lines of the older form carry a signed temperature when they
// carry one at all, and their samples lie 10 s apart.
void TAsciiImportHandler::importActualValues(TImportRun& run)
{
    const QStringList sampleLines = sectionLines(markers[sampleMarker], false);
    if (sampleLines.isEmpty())
        return;
    const QString& first = sampleLines.first();
    const QStringList firstItems = splitLine(first);
    const int firstKind = detectTimeFormat(first);
    const bool withTemperature =
        firstKind != 0 ? firstItems.size() - timeItemCount(firstKind) >= 2
                       : !firstItems.isEmpty() &&
                             (firstItems.last().startsWith(u'+') || firstItems.last().startsWith(u'-'));
    for (int i = 0; i < sampleLines.size(); ++i) {
        const QString& line = sampleLines[i];
        const QStringList items = splitLine(line);
        const int kind = detectTimeFormat(line);
        const QStringList values = items.mid(timeItemCount(kind));
        const qsizetype needed = kind == 0 ? 2 : withTemperature ? 2 : 1;
        if (values.size() < needed) {
            status |= risSampleItems;
            continue;
        }
        const QString& speedItem = kind != 0         ? values.first()
                                   : withTemperature ? values[values.size() - 2]
                                                     : values.last();
        const std::optional<qint64> speed = readInteger(speedItem);
        const std::optional<qint64> temperature =
            withTemperature ? readInteger(values.last()) : std::optional<qint64>();
        if (!speed || (withTemperature && !temperature)) {
            status |= risSampleNumber;
            continue;
        }
        TActualValueEntry sample;
        sample.time = kind != 0 ? convertEventTime(line, kind, run.processStart)
                                : run.processStart + i * untimedSampleSpacing;
        sample.rpm = speed;
        sample.temperature = temperature;
        run.samples.push_back(sample);
    }
}

QString TAsciiImportHandler::buildActualValueFileName(qint64 instrumentId, int counter,
                                                      TDateTime processStart) const
{
    return QStringLiteral("%1%2-%3.log")
        .arg(counter, 2, 10, QLatin1Char('0'))
        .arg(instrumentId, 4, 10, QLatin1Char('0'))
        .arg(formatDateTime(u"yyyymmddhhnnss", processStart));
}

bool TAsciiImportHandler::isActualValueFileName(const QString& name, qint64 instrumentId,
                                                TDateTime processStart) const
{
    return TActualValueFile::isCounterName(
        name, [&](int counter) { return buildActualValueFileName(instrumentId, counter, processStart); });
}

// Written just before the run is stored, unless an earlier try, of this program or of one
// that has ended, left it.  The note names the file's run before the file exists and is held
// until the run's outcome is settled: no start or other import takes the file for a leftover
// meanwhile, and none that ends in between leaves it unnoted.
bool TAsciiImportHandler::writeActualValues(TImportRun& run, THeldFile& note)
{
    const QString folder = links.configuration.getRunDataDirectory();
    const qint64 instrumentId = links.runs.getInstrumentId(run.key);
    const auto nameOf = [&](int counter) {
        return buildActualValueFileName(instrumentId, counter, run.processStart);
    };
    if (!takeUpEarlierTry(run, instrumentId, note) && !takeUpEndedTry(run, instrumentId, note)) {
        const THeldFile::TCreation noted =
            note.create(folder, noteName, noteText(instrumentId, run.processStart));
        if (noted == THeldFile::TCreation::NotLockable) {
            status |= risFilesNotLockable;
            return false;
        }
        if (noted != THeldFile::TCreation::Created ||
            !TActualValueFile(folder).writeContent(nameOf, 0, run.processStart,
                                                   TActualValueFile::buildContent(run.samples),
                                                   run.actualValuePath)) {
            status |= risActualValueFile;
            return false;
        }
    }
    links.runs.setActualValueFileName(QFileInfo(run.actualValuePath).fileName(), run.key);
    return true;
}
