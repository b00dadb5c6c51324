/*
 * Tests the day-count date-time value: whole days counted from 1899-12-30 plus the fraction of a
 * day. It covers round-half-even, encoding and decoding of date parts, and conversion to and from
 * QDateTime. It also covers the valid calendar range, locale-free six-decimal text and the pattern
 * formatter. Before the epoch the time of day is the size of the fraction, not its signed value. A
 * time stored to six decimals must still show as the second it stands for.
 */
#include "platform/DayCountDateTime.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

TEST(DayCountDateTime, RoundsHalvesToEven)
{
    // Exact halves go to the even neighbour on both sides of zero (2.5 gives 2, -1.5 gives -2);
    // anything off the half rounds to the nearer integer.
    const std::pair<double, std::int64_t> cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0},
                                                     {-1.5, -2}, {2.4999, 2}, {2.51, 3}};
    for (auto [in, out] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(roundHalfEven(in), out);
    }
}

TEST(DayCountDateTime, EncodesDaysSince1899)
{
    EXPECT_EQ(encodeDate(1899, 12, 30), 0.0);
    // Two days reach 1900-01-01, then 100 years of 365 days plus 24 leap days (1900 is not one)
    // give 2 + 36500 + 24 = 36526.
    EXPECT_EQ(encodeDate(2000, 1, 1), 36526.0);
    EXPECT_DOUBLE_EQ(encodeTime(12, 0, 0), 0.5);
    const TDateParts p = decodeDateTime(encodeDateTime(2021, 2, 1, 12, 34, 56, 789));
    EXPECT_EQ(p.year, 2021);
    EXPECT_EQ(p.month, 2);
    EXPECT_EQ(p.day, 1);
    EXPECT_EQ(p.hour, 12);
    EXPECT_EQ(p.minute, 34);
    EXPECT_EQ(p.second, 56);
    EXPECT_EQ(p.msec, 789);
    // 2021-02-01 is four weeks after Monday 2021-01-04, and dayOfWeek counts Monday as 1.
    EXPECT_EQ(p.dayOfWeek, 1);
}

TEST(DayCountDateTime, DecodeRoundsToTheMillisecond)
{
    // 0.020833 days is 29:59.9712; it rounds to 29:59.971.
    const TDateParts p = decodeDateTime(0.020833);
    EXPECT_EQ(p.minute, 29);
    EXPECT_EQ(p.second, 59);
    EXPECT_EQ(p.msec, 971);
    // Just below midnight rolls over to the next day.
    EXPECT_EQ(decodeDateTime(encodeDate(2020, 12, 31) + 0.9999999999).day, 1);
}

TEST(DayCountDateTime, QDateTimeRoundTrip)
{
    const TDateTime t = encodeDateTime(2024, 3, 5, 8, 15, 30, 250);
    const QDateTime q = toQDateTime(t);
    EXPECT_EQ(q.date(), QDate(2024, 3, 5));
    EXPECT_EQ(q.time(), QTime(8, 15, 30, 250));
    // 08:15:30.250 as a fraction of a day has no exact binary form, so the way back is compared
    // within a tolerance instead of exactly.
    EXPECT_NEAR(fromQDateTime(q), t, 1e-9);
}

// Before 1899-12-30 the day count is negative and the time of day is the size of the
// fraction: every way in and out of a TDateTime follows that one rule.
TEST(DayCountDateTime, TimesBeforeTheEpochCountTheTimeOfDayFromTheNegativeDay)
{
    // Each case gives one moment both as a QDateTime and as its value: -1.25 is day -1 with a
    // quarter day added to the time, so 1899-12-29 06:00, not 18:00.
    const struct
    {
        QDateTime time;
        TDateTime value;
    } cases[] = {
        {QDateTime(QDate(1899, 12, 29), QTime(6, 0)), -1.25},
        {QDateTime(QDate(1899, 12, 28), QTime(18, 0)), -2.75},
        {QDateTime(QDate(1899, 12, 30), QTime(6, 0)), 0.25},
        {QDateTime(QDate(1899, 12, 31), QTime(18, 0)), 1.75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time.toString(Qt::ISODate).toStdString());
        const QDate date = c.time.date();
        const QTime time = c.time.time();
        // The same value must come out of encodeDateTime, composeDateTime of a separate date and
        // time, and fromQDateTime, and toQDateTime must lead back to the QDateTime.
        EXPECT_DOUBLE_EQ(encodeDateTime(date.year(), date.month(), date.day(), time.hour(), time.minute(), 0),
                         c.value);
        EXPECT_DOUBLE_EQ(composeDateTime(encodeDate(date.year(), date.month(), date.day()),
                                         encodeTime(time.hour(), time.minute(), 0)),
                         c.value);
        EXPECT_DOUBLE_EQ(fromQDateTime(c.time), c.value);
        EXPECT_EQ(toQDateTime(c.value), c.time);
    }
}

TEST(DayCountDateTime, ValidTimesLieBetweenTheFirstAndTheLastDayOfTheCalendar)
{
    // The valid range runs from the start of year 1 to the last millisecond of 9999-12-31, and
    // negative values inside it, such as -1.25, count as valid.
    EXPECT_TRUE(isValidDateTime(encodeDate(1, 1, 1)));
    EXPECT_TRUE(isValidDateTime(encodeDateTime(9999, 12, 31, 23, 59, 59, 999)));
    EXPECT_TRUE(isValidDateTime(-1.25));
    // A hair before year 1, a whole day past the last day, huge magnitudes, infinity and NaN all
    // fail.
    for (const double value :
         {encodeDate(1, 1, 1) - 1e-9, encodeDate(9999, 12, 31) + 1.0, 1e300, -1e300,
          std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
        EXPECT_FALSE(isValidDateTime(value)) << value;
}

TEST(DayCountDateTime, Fixed6IgnoresLocale)
{
    // German writes a decimal comma, so making it the default shows that the output ignores the
    // locale; it is set back to C afterwards so later tests do not see it.
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(formatFixed6(44197.125), QStringLiteral("44197.125000"));
    EXPECT_EQ(formatFixed6(0), QStringLiteral("0.000000"));
    EXPECT_EQ(formatFixed6(-1.5), QStringLiteral("-1.500000"));
    // 0.1234567 rounds up at the seventh decimal to 0.123457.
    EXPECT_EQ(roundTo6Decimals(0.1234567), 0.123457);
    QLocale::setDefault(QLocale::c());
}

// Stored times are rounded and signed by their correctly rounded six-decimal text, which the
// code finds without writing the text where it can: both must agree with the text itself,
// halves (odd multiples of 1/128) and their neighbours included.
TEST(DayCountDateTime, Fixed6AgreesWithTheCorrectlyRoundedText)
{
    // Hand-picked edges: signed zero, a large negative value with a binary fraction, values around
    // the sixth decimal's rounding point, a large power-of-two quotient, a huge value and NaN.
    std::vector<double> values{0.0,    -0.0,         -1.5,   -45000.0078125,
                               1e-7,   1e-6,         0.5e-6, 1.5e-6,
                               2.5e-6, 0x1p42 / 1e6, 1e300,  std::numeric_limits<double>::quiet_NaN()};
    // An odd multiple of 1/128 ends in ...5 at the seventh decimal (1/128 = 0.0078125), so each
    // one is an exact tie at six decimals; they are added on four whole day counts.
    for (int odd = 1; odd < 4096; odd += 2) {
        for (const double day : {0.0, 1.0, 45000.0, 2958465.0})
            values.push_back(day + odd / 128.0);
    }
    // A fixed seed gives the same random values on every run, so a failure can be reproduced.
    std::mt19937_64 random(20240305);
    // Random day values and powers of ten between 1e-7 and 10 widen the sample beyond the chosen
    // edges.
    std::uniform_real_distribution<double> days(0.0, 2958466.0);
    std::uniform_real_distribution<double> exponents(-7.0, 1.0);
    for (int i = 0; i < 20000; ++i) {
        values.push_back(days(random));
        values.push_back(std::pow(10.0, exponents(random)));
    }
    const std::size_t exact = values.size();
    // The next double above and below each value is added too, so every tie and near-tie is
    // checked from both sides.
    for (std::size_t i = 0; i < exact; ++i) {
        values.push_back(std::nextafter(values[i], 1e308));
        values.push_back(std::nextafter(values[i], -1e308));
    }
    for (const double value : values) {
        char text[400];
        // std::to_chars with fixed precision 6 rounds correctly, so its text is the reference;
        // reading that text back gives the double that roundTo6Decimals must equal.
        const char* end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6).ptr;
        double read = 0;
        std::from_chars(text, end, read);
        const std::string expected(text, std::size_t(end - text));
        ASSERT_EQ(formatFixed6(value).toStdString(), expected) << std::hexfloat << value;
        // The leading x checks that appendFixed6 adds to existing content rather than replacing
        // it.
        QByteArray appended("x");
        appendFixed6(appended, value);
        ASSERT_EQ(appended.toStdString(), "x" + expected) << std::hexfloat << value;
        // NaN is left out of the numeric check because NaN never compares equal.
        if (!std::isnan(value)) {
            ASSERT_EQ(roundTo6Decimals(value), read) << std::hexfloat << value;
        }
    }
}

TEST(DayCountDateTime, PatternFormatter)
{
    // The moment is Monday 2021-01-04 15:07:09.045.
    const TDateTime t = encodeDateTime(2021, 1, 4, 15, 7, 9, 45);
    struct Case { const char* pattern; const char* expected; };
    // Letters stand for parts: d day, m month (minutes right after h), y year, h hour, n minute, s
    // second and z milliseconds. Quoted text passes through unchanged. German names are used, and
    // other characters stay as they are.
    const Case cases[] = {
        {"dd.mm.yyyy", "04.01.2021"},
        {"hh:nn:ss", "15:07:09"},
        {"d.m.yy h:n:s", "4.1.21 15:7:9"},
        {"hh:mm", "15:07"},                       // m right after h means minutes
        {"yyyymmdd\"_\"hhnnss\"_\"zz\".QXP\"", "20210104_150709_45.QXP"},
        {"zzz", "045"},
        {"z", "45"},
        {"'Tag' dddd", "Tag Montag"},
        {"ddd, d. mmm", "Mo, 4. Jan"},
        {"mmmm", "Januar"},
        {"yyyy/mm/dd", "2021.01.04"},             // '/' is the date separator
        {"h:nn am/pm", "3:07 pm"},
        {"ddddd t", "04.01.2021 15:07"},
        {"c", "04.01.2021 15:07:09"},
        {"HH:NN", "15:07"},
        {"x#-", "x#-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(formatDateTime(QString::fromUtf8(c.pattern), t), QString::fromUtf8(c.expected));
    }
}

// A stored time is kept to six decimals of a day, up to 0.04 s off the time it stands for
// on either side; shown, it is that time.
TEST(DayCountDateTime, EveryStoredSecondOfADayShowsAsItself)
{
    // All 86400 seconds of one day are stored and formatted, and mismatches are gathered so a
    // failure reports how many there were and the first.
    const TDateTime day = encodeDate(2024, 3, 5);
    QStringList wrong;
    for (int second = 0; second < 86400; ++second) {
        // One second is about 0.0000116 day, and six decimals can move it by up to 0.0000005 day,
        // so formatting must round to the nearest second instead of cutting off.
        const TDateTime stored = roundTo6Decimals(day + second / 86400.0);
        const QString expected =
            QString::asprintf("05.03.2024 %02d:%02d:%02d", second / 3600, second / 60 % 60, second % 60);
        const QString shown = formatStoredDateTime(u"dd.mm.yyyy hh:nn:ss", stored);
        if (shown != expected)
            wrong << shown + QStringLiteral(" for ") + expected;
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " wrong, the first: " << wrong.value(0).toStdString();
    EXPECT_EQ(formatStoredDateTime(u"hh:nn:ss", roundTo6Decimals(encodeTime(9, 30, 5))),
              QStringLiteral("09:30:05"));
    // Just below midnight is the next day; before the epoch the day counts down.
    EXPECT_EQ(formatStoredDateTime(u"dd.mm.yyyy hh:nn:ss", day + 1 - 0.00000001),
              QStringLiteral("06.03.2024 00:00:00"));
    // -1.250004 is day -1 with 0.250004 counted forward from its start: 06:00:00.3456, shown as
    // 06:00:00.
    EXPECT_EQ(formatStoredDateTime(u"dd.mm.yyyy hh:nn:ss", -1.250004), QStringLiteral("29.12.1899 06:00:00"));
}
