#include "platform/DayCountDateTime.h"

#include <array>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <optional>

namespace {

// A constant, not a date made at start-up: values of other units made at their start-up
// (before or after this unit's) are counted from it.  Julian day 2415019 is 1899-12-30.
constexpr QDate dayCountEpoch = QDate::fromJulianDay(2415019);

// Room for the longest double with six decimals (about 310 digits before the point).
using Fixed6Buffer = std::array<char, 400>;

constexpr double unitsPerOne = 1e6;
constexpr qint64 unitsPerWhole = 1000000;

// The value in millionths, rounded half to even as the correctly rounded text with six
// decimals rounds it, found without the text: every time of every stored row is rounded
// and signed so.  Only for values from one millionth to below 2^42 millionths (every time
// of the calendar after its first day), where each step below is exact; none otherwise.
std::optional<qint64> fixed6Units(double value)
{
    const double product = value * unitsPerOne;
    if (!(product >= 1.0 && product < 0x1p42))
        return std::nullopt;
    // value * 10^6 is product + error exactly; |error| is at most 2^-10.
    const double error = std::fma(value, unitsPerOne, -product);
    const double whole = std::floor(product);
    // Exact, as whole <= product < 2 * whole.
    const double fraction = product - whole;
    auto units = qint64(whole);
    // Below a quarter the error cannot reach the half; from there fraction - 0.5 is exact,
    // and the sign of the sum is the sign of the exact sum.
    if (fraction >= 0.25) {
        const double pastHalf = (fraction - 0.5) + error;
        if (pastHalf > 0 || (pastHalf == 0 && units % 2 != 0))
            ++units;
    }
    return units;
}

// The correctly rounded text with six decimals and '.', whatever the locale; it runs for
// every time of every stored row, so it avoids the detour through QString.
std::size_t writeFixed6(double value, Fixed6Buffer& buffer)
{
    char* const begin = buffer.data();
    char* const end = begin + buffer.size();
    if (const std::optional<qint64> units = fixed6Units(value)) {
        char* point = std::to_chars(begin, end, *units / unitsPerWhole).ptr;
        *point = '.';
        const qint64 fraction = *units % unitsPerWhole;
        for (qint64 place = unitsPerWhole / 10, i = 1; place > 0; place /= 10, ++i)
            point[i] = char('0' + fraction / place % 10);
        return std::size_t(point + 7 - begin);
    }
    return std::size_t(std::to_chars(begin, end, value, std::chars_format::fixed, 6).ptr - begin);
}

QString padded(int number, int digits)
{
    return QString::number(number).rightJustified(digits, u'0');
}

// Counts how many times the character at pos repeats (case-insensitive).
int runLength(QStringView pattern, qsizetype pos)
{
    const QChar c = pattern[pos].toUpper();
    int count = 1;
    while (pos + count < pattern.size() && pattern[pos + count].toUpper() == c)
        ++count;
    return count;
}

bool startsWithCi(QStringView text, qsizetype pos, QStringView word)
{
    return text.mid(pos).startsWith(word, Qt::CaseInsensitive);
}

class TPatternFormatter
{
public:
    TPatternFormatter(TDateTime value, const TFormatSettings& settings)
        : parts(decodeDateTime(value)), settings(settings)
    {}

    QString format(QStringView pattern, int depth = 0)
    {
        QString out;
        const bool twelveHour = usesAmPm(pattern);
        bool lastWasHour = false;
        qsizetype i = 0;
        while (i < pattern.size()) {
            const QChar c = pattern[i];
            const QChar u = c.toUpper();
            int n = 1;
            bool hour = false;
            if (c == u'\'' || c == u'"') {
                qsizetype end = pattern.indexOf(c, i + 1);
                if (end < 0)
                    end = pattern.size();
                out += pattern.mid(i + 1, end - i - 1);
                n = int(end - i + 1);
            } else if (u == u'A' && startsWithCi(pattern, i, u"am/pm")) {
                out += parts.hour < 12 ? QStringLiteral("am") : QStringLiteral("pm");
                n = 5;
            } else if (u == u'A' && startsWithCi(pattern, i, u"a/p")) {
                out += parts.hour < 12 ? QStringLiteral("a") : QStringLiteral("p");
                n = 3;
            } else if (u == u'A' && startsWithCi(pattern, i, u"ampm")) {
                out += parts.hour < 12 ? settings.timeAMString : settings.timePMString;
                n = 4;
            } else if (u == u'Y') {
                n = runLength(pattern, i);
                out += n <= 2 ? padded(parts.year % 100, 2) : padded(parts.year, 4);
            } else if (u == u'M') {
                n = runLength(pattern, i);
                if (lastWasHour && n <= 2)
                    out += n == 1 ? QString::number(parts.minute) : padded(parts.minute, 2);
                else
                    out += month(n);
            } else if (u == u'D') {
                n = runLength(pattern, i);
                out += day(n, depth);
            } else if (u == u'H') {
                n = runLength(pattern, i);
                int h = parts.hour;
                if (twelveHour) {
                    h %= 12;
                    if (h == 0)
                        h = 12;
                }
                out += n == 1 ? QString::number(h) : padded(h, 2);
                hour = true;
            } else if (u == u'N') {
                n = runLength(pattern, i);
                out += n == 1 ? QString::number(parts.minute) : padded(parts.minute, 2);
            } else if (u == u'S') {
                n = runLength(pattern, i);
                out += n == 1 ? QString::number(parts.second) : padded(parts.second, 2);
            } else if (u == u'Z') {
                n = runLength(pattern, i);
                out += padded(parts.msec, std::min(n, 3));
            } else if (u == u'T') {
                n = runLength(pattern, i);
                out += nested(n == 1 ? settings.shortTimeFormat : settings.longTimeFormat, depth);
            } else if (u == u'C') {
                out += nested(settings.shortDateFormat, depth);
                if (parts.hour || parts.minute || parts.second || parts.msec)
                    out += u' ' + nested(settings.longTimeFormat, depth);
            } else if (c == u'/') {
                out += settings.dateSeparator;
            } else if (c == u':') {
                out += settings.timeSeparator;
            } else {
                out += c;
            }
            // Only letters end the "m after h means minutes" rule; separators keep it.
            if (hour)
                lastWasHour = true;
            else if (c.isLetter())
                lastWasHour = false;
            i += n;
        }
        return out;
    }

private:
    QString nested(const QString& pattern, int depth)
    {
        // Settings patterns could name each other; two levels are all that is meaningful.
        return depth < 2 ? format(pattern, depth + 1) : QString();
    }

    QString month(int n) const
    {
        if (n == 1)
            return QString::number(parts.month);
        if (n == 2)
            return padded(parts.month, 2);
        if (n == 3)
            return settings.shortMonthNames.value(parts.month - 1);
        return settings.longMonthNames.value(parts.month - 1);
    }

    QString day(int n, int depth)
    {
        const int sundayFirst = parts.dayOfWeek % 7;
        switch (n) {
        case 1:
            return QString::number(parts.day);
        case 2:
            return padded(parts.day, 2);
        case 3:
            return settings.shortDayNames.value(sundayFirst);
        case 4:
            return settings.longDayNames.value(sundayFirst);
        case 5:
            return nested(settings.shortDateFormat, depth);
        default:
            return nested(settings.longDateFormat, depth);
        }
    }

    static bool usesAmPm(QStringView pattern)
    {
        return pattern.contains(u"am/pm", Qt::CaseInsensitive) ||
               pattern.contains(u"a/p", Qt::CaseInsensitive) ||
               pattern.contains(u"ampm", Qt::CaseInsensitive);
    }

    TDateParts parts;
    const TFormatSettings& settings;
};

} // namespace

std::int64_t roundHalfEven(double value)
{
    // nearbyint follows the current rounding mode, which is to-nearest-even unless changed.
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(value);
    std::fesetround(saved);
    return static_cast<std::int64_t>(r);
}

TDateTime encodeDate(int year, int month, int day)
{
    return double(dayCountEpoch.daysTo(QDate(year, month, day)));
}

TDateTime encodeTime(int hour, int minute, int second, int msec)
{
    return (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / msecsPerDay;
}

TDateTime encodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec)
{
    return composeDateTime(encodeDate(year, month, day), encodeTime(hour, minute, second, msec));
}

TDateTime composeDateTime(TDateTime date, TDateTime time)
{
    return date < 0 ? date - time : date + time;
}

bool isValidDateTime(double value)
{
    // 0001-01-01 00:00 and the day after 9999-12-31; a NaN fails both comparisons.
    constexpr double first = -693593.0;
    constexpr double end = 2958466.0;
    return value >= first && value < end;
}

TDateParts decodeDateTime(TDateTime value)
{
    const std::int64_t total = roundHalfEven(value * msecsPerDay);
    const std::int64_t perDay = std::int64_t(msecsPerDay);
    const std::int64_t days = total / perDay;
    std::int64_t time = total % perDay;
    if (time < 0)
        time = -time;
    const QDate date = dayCountEpoch.addDays(days);
    TDateParts p;
    p.year = date.year();
    p.month = date.month();
    p.day = date.day();
    p.dayOfWeek = date.dayOfWeek();
    p.msec = int(time % 1000);
    p.second = int(time / 1000 % 60);
    p.minute = int(time / 60000 % 60);
    p.hour = int(time / 3600000);
    return p;
}

QDateTime toQDateTime(TDateTime value)
{
    const TDateParts p = decodeDateTime(value);
    return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second, p.msec), Qt::LocalTime);
}

TDateTime fromQDateTime(const QDateTime& dateTime)
{
    const QDateTime local = dateTime.toLocalTime();
    return composeDateTime(double(dayCountEpoch.daysTo(local.date())),
                           local.time().msecsSinceStartOfDay() / msecsPerDay);
}

QString formatFixed6(double value)
{
    Fixed6Buffer buffer;
    return QString::fromLatin1(buffer.data(), qsizetype(writeFixed6(value, buffer)));
}

void appendFixed6(QByteArray& bytes, double value)
{
    Fixed6Buffer buffer;
    bytes.append(buffer.data(), qsizetype(writeFixed6(value, buffer)));
}

double roundTo6Decimals(double value)
{
    // The division rounds to the nearest double as reading the text would, in the default
    // rounding mode.
    if (const std::optional<qint64> units = fixed6Units(value); units && std::fegetround() == FE_TONEAREST)
        return double(*units) / unitsPerOne;
    Fixed6Buffer buffer;
    const std::size_t length = writeFixed6(value, buffer);
    double rounded = 0;
    std::from_chars(buffer.data(), buffer.data() + length, rounded);
    return rounded;
}

const TFormatSettings& defaultFormatSettings()
{
    static const TFormatSettings settings;
    return settings;
}

QString formatDateTime(QStringView pattern, TDateTime value, const TFormatSettings& settings)
{
    return TPatternFormatter(value, settings).format(pattern);
}

TDateTime roundToSecond(TDateTime value)
{
    constexpr double secondsPerDay = 86400.0;
    return isValidDateTime(value) ? double(roundHalfEven(value * secondsPerDay)) / secondsPerDay : value;
}

QString formatStoredDateTime(QStringView pattern, TDateTime value, const TFormatSettings& settings)
{
    return formatDateTime(pattern, roundToSecond(value), settings);
}

TDateTime addMonths(TDateTime from, int months)
{
    // A time outside the calendar (stored before files were checked) is not moved.
    if (!isValidDateTime(from))
        return from;
    const double day = std::trunc(from);
    const QDate date = dayCountEpoch.addDays(qint64(day)).addMonths(months);
    return composeDateTime(double(dayCountEpoch.daysTo(date)), std::abs(from - day));
}
