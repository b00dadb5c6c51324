/*
 * Checks the run-review lookups: an index from 0 to 20 gives a review code, and that code, not the
 * index, gives a German text and a unit. Indices past the table give code 0. Codes that no review
 * uses clear both out-strings instead of leaving what the caller passed in.
 */
#include "comm/RunReviewMessageHandlerClass.h"

#include "tests/comm/texts/ProbeCodes.h"

#include <gtest/gtest.h>

#include <QString>
#include <cstdint>
#include <set>

namespace {

// One table row: the index handed to getReviewCode, the code it must return, and the UTF-8 text
// and unit looked up by that code.
struct ReviewCase
{
    std::uint8_t index;
    std::int32_t code;
    const char* text;
    const char* unit;
};

const ReviewCase reviews[] = {
    {0, 10, "Zeitüberschreitung Phase 1", "s"},
    {1, 11, "Temperaturfehler Phase 1", "°C"},
    {2, 12, "Drehzahlfehler", "rpm"},
    {3, 13, "Temperaturfehler Phase 2", "°C"},
    {4, 14, "Zeitüberschreitung Phase 3", "s"},
    {5, 15, "Temperaturfehler Phase 3", "°C"},
    {6, 16, "Laufzeitfehler", "s"},
    {7, 1, "Bedienereingriff <Stop>", ""},
    {8, 2, "Bedienereingriff <Quickstop>", ""},
    {9, 18, "Keine Zentrifugation", ""},
    {10, 19, "Zentrifuge während der Aufzeichnung ausgeschaltet", ""},
    {11, 22, "Busstop während Aufzeichnung", ""},
    {12, 24, "Zentrifugenreset während Aufzeichnung", ""},
    {13, 17, "Sollwerte ungültig", ""},
    {14, 20, "Zentrifuge für Produkt nicht zugelassen", ""},
    {15, 21, "Rotor/Becher für Produkt nicht zugelassen", ""},
    {16, 23, "Temperaturfehler PreTemp", ""},
    {17, 50, "Für das Beschleunigungsprofil sind keine Daten hinterlegt", ""},
    {18, 51, "Für das Bremsprofil sind keine Daten hinterlegt", ""},
    {19, 25, "Verbindung zur Zentrifuge während Aufzeichnung verloren", ""},
    {20, 26, "Feldbus-Schnittstellenprogramm während Aufzeichnung beendet", ""},
};

} // namespace

TEST(RunReviewTexts, EveryIndexHasItsCodeTextAndUnit)
{
    for (const ReviewCase& review : reviews) {
        // The cast makes the index print as a number, since a uint8_t streams as a character.
        SCOPED_TRACE(testing::Message() << "index " << int(review.index));
        EXPECT_EQ(RunReviewMessageHandler->getReviewCode(review.index), review.code);
        // Both strings start non-empty, so an empty unit such as index 7's is proven to be written
        // and not left over.
        QString text = QStringLiteral("stale");
        QString unit = QStringLiteral("stale");
        RunReviewMessageHandler->getReviewText(review.code, text);
        RunReviewMessageHandler->getReviewUnit(review.code, unit);
        EXPECT_EQ(text, QString::fromUtf8(review.text));
        EXPECT_EQ(unit, QString::fromUtf8(review.unit));
    }
}

TEST(RunReviewTexts, IndexIsNotTheCode)
{
    // Index 13 holds code 17. Passing 13 itself to getReviewText would give the text of code 13,
    // "Temperaturfehler Phase 2".
    EXPECT_EQ(RunReviewMessageHandler->getReviewCode(13), 17);
    QString text;
    RunReviewMessageHandler->getReviewText(RunReviewMessageHandler->getReviewCode(13), text);
    EXPECT_EQ(text, QStringLiteral("Sollwerte ungültig"));
}

TEST(RunReviewTexts, IndexWithoutReviewGivesCodeZero)
{
    // The counter is an int because a uint8_t counter could never pass 255, and the loop would not
    // end.
    for (int index = 21; index <= 255; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(RunReviewMessageHandler->getReviewCode(std::uint8_t(index)), 0);
    }
}

TEST(RunReviewTexts, CodeWithoutReviewGivesEmptyTextAndUnit)
{
    std::set<std::int32_t> known;
    for (const ReviewCase& review : reviews)
        known.insert(review.code);
    for (const std::int32_t code : codesToProbe()) {
        // Codes of the table are skipped. The rest include the int32 extremes and 0, which is the
        // code that unknown indices give.
        if (known.count(code))
            continue;
        SCOPED_TRACE(code);
        QString text = QStringLiteral("stale");
        QString unit = QStringLiteral("stale");
        RunReviewMessageHandler->getReviewText(code, text);
        RunReviewMessageHandler->getReviewUnit(code, unit);
        EXPECT_TRUE(text.isEmpty());
        EXPECT_TRUE(unit.isEmpty());
    }
}
