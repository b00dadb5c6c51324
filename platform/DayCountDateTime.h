#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>

// Stored times are day counts since 1899-12-30 in local time, with the time of day as
// the fraction.
using TDateTime = double;

constexpr double msecsPerDay = 86400000.0;

// Rounds halves to the even neighbour, as stored files and limits expect.
std::int64_t roundHalfEven(double value);

TDateTime encodeDate(int year, int month, int day);
TDateTime encodeTime(int hour, int minute, int second, int msec = 0);
TDateTime encodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec = 0);
// A date (whole days) with a time of day.  Before 1899-12-30 the day count is negative and
// the time of day is the size of its fraction, so the time is subtracted there: -1.25 is
// 1899-12-29 06:00.  decodeDateTime() reads values the same way.
TDateTime composeDateTime(TDateTime date, TDateTime time);

// Calendar months: the same day that many months on, limited to the target month's last
// day, the time of day kept.  A time outside the calendar is returned unchanged.
TDateTime addMonths(TDateTime from, int months);

// Whether the value is a time from 0001-01-01 to 9999-12-31: a number from outside input
// that is not is never computed with.
bool isValidDateTime(double value);

struct TDateParts
{
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, msec = 0;
    int dayOfWeek = 6; // 1 = Monday .. 7 = Sunday
};

// Splits at the nearest millisecond (the whole value is rounded first).  Only for valid
// values (isValidDateTime()).
TDateParts decodeDateTime(TDateTime value);

QDateTime toQDateTime(TDateTime value);
TDateTime fromQDateTime(const QDateTime& dateTime);

// The fixed "%2.6f" form with '.' that stored and fingerprinted times use, whatever the locale.
QString formatFixed6(double value);
// The same text appended to 8-bit bytes.
void appendFixed6(QByteArray& bytes, double value);
double roundTo6Decimals(double value);

// Names and separators that the pattern formatter fills in; German by default.
struct TFormatSettings
{
    QChar dateSeparator = u'.';
    QChar timeSeparator = u':';
    QString shortDateFormat = QStringLiteral("dd.mm.yyyy");
    QString longDateFormat = QStringLiteral("dddd, d. mmmm yyyy");
    QString shortTimeFormat = QStringLiteral("hh:nn");
    QString longTimeFormat = QStringLiteral("hh:nn:ss");
    QString timeAMString = QStringLiteral("AM");
    QString timePMString = QStringLiteral("PM");
    QStringList shortMonthNames{"Jan", "Feb", "Mrz", "Apr", "Mai", "Jun",
                                "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
    QStringList longMonthNames{"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                               "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
    // Sunday first.
    QStringList shortDayNames{"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
    QStringList longDayNames{"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"};
};

const TFormatSettings& defaultFormatSettings();

// Formats with the date patterns that settings and file-name templates are written in:
// d dd ddd dddd ddddd dddddd, m mm mmm mmmm (minutes right after h or hh), yy yyyy,
// h hh, n nn, s ss, z zz zzz, t tt, c, am/pm a/p ampm, '/' and ':' for the separators,
// and texts in single or double quotes taken literally.  Letters are case-insensitive.
QString formatDateTime(QStringView pattern, TDateTime value,
                       const TFormatSettings& settings = defaultFormatSettings());

// A stored time keeps six decimals of a day, within a tenth of a second of the time it
// stands for (09:30:05 is kept as 09:30:04.982): shown to the second it is rounded to the
// nearest second, never cut.  A value outside the calendar is returned unchanged.
TDateTime roundToSecond(TDateTime value);
// formatDateTime() of the time rounded so: for every time read from the database
// that is shown, listed, written or printed.
QString formatStoredDateTime(QStringView pattern, TDateTime value,
                             const TFormatSettings& settings = defaultFormatSettings());
