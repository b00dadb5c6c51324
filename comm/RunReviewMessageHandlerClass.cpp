/*
 * Maps the review index that run checks produce to the review code a run stores, and finds a
 * review's display text and value unit by its code. One constant table serves both directions: the
 * index is the position in the table, and a code is found by a linear search over the entries. An
 * unknown index gives code 0 and an unknown code gives an empty text and unit.
 */
#include "comm/RunReviewMessageHandlerClass.h"

#include <QStringView>
#include <algorithm>
#include <iterator>

namespace {

// One review: the code a run stores, its text, and the unit of its value.
struct TRunReview
{
    std::int32_t code;
    QStringView text;
    QStringView unit;
};

constexpr QStringView seconds = u"s";
constexpr QStringView celsius = u"°C";
constexpr QStringView rpm = u"rpm";
// A default-constructed view, so toString() gives an empty QString for the reviews that carry no
// unit.
constexpr QStringView noUnit;

// Indexed by the review index.
constexpr TRunReview runReviews[] = {
    {10, u"Zeitüberschreitung Phase 1", seconds},                                 // 0
    {11, u"Temperaturfehler Phase 1", celsius},                                   // 1
    {12, u"Drehzahlfehler", rpm},                                                 // 2
    {13, u"Temperaturfehler Phase 2", celsius},                                   // 3
    {14, u"Zeitüberschreitung Phase 3", seconds},                                 // 4
    {15, u"Temperaturfehler Phase 3", celsius},                                   // 5
    {16, u"Laufzeitfehler", seconds},                                             // 6
    {1, u"Bedienereingriff <Stop>", noUnit},                                      // 7
    {2, u"Bedienereingriff <Quickstop>", noUnit},                                 // 8
    {18, u"Keine Zentrifugation", noUnit},                                        // 9
    {19, u"Zentrifuge während der Aufzeichnung ausgeschaltet", noUnit},           // 10
    {22, u"Busstop während Aufzeichnung", noUnit},                                // 11
    {24, u"Zentrifugenreset während Aufzeichnung", noUnit},                       // 12
    {17, u"Sollwerte ungültig", noUnit},                                          // 13
    {20, u"Zentrifuge für Produkt nicht zugelassen", noUnit},                     // 14
    {21, u"Rotor/Becher für Produkt nicht zugelassen", noUnit},                   // 15
    {23, u"Temperaturfehler PreTemp", noUnit},                                    // 16
    {50, u"Für das Beschleunigungsprofil sind keine Daten hinterlegt", noUnit},   // 17
    {51, u"Für das Bremsprofil sind keine Daten hinterlegt", noUnit},             // 18
    {25, u"Verbindung zur Zentrifuge während Aufzeichnung verloren", noUnit},     // 19
    {26, u"Feldbus-Schnittstellenprogramm während Aufzeichnung beendet", noUnit}, // 20
};

// Returns the first entry whose code matches, or nullptr. The codes in the table are distinct, so
// the first match is the only one. Code 3, for example, finds nothing, because codes 1 and 2 sit
// at indices 7 and 8 and the rest start at 10.
const TRunReview* findReview(std::int32_t code)
{
    const auto found = std::find_if(std::begin(runReviews), std::end(runReviews),
                                    [code](const TRunReview& review) { return review.code == code; });
    return found == std::end(runReviews) ? nullptr : found;
}

// The only instance, behind the exported pointer; it holds no state of its own.
TRunReviewMessageHandler handler;

} // namespace

TRunReviewMessageHandler* const RunReviewMessageHandler = &handler;

// For example, index 7 gives code 1, and index 21 or higher gives 0.
std::int32_t TRunReviewMessageHandler::getReviewCode(std::uint8_t index) const
{
    return index < std::size(runReviews) ? runReviews[index].code : 0;
}

void TRunReviewMessageHandler::getReviewText(std::int32_t code, QString& text) const
{
    const TRunReview* review = findReview(code);
    // toString() copies the characters into a QString the caller owns.
    text = review ? review->text.toString() : QString();
}

void TRunReviewMessageHandler::getReviewUnit(std::int32_t code, QString& text) const
{
    const TRunReview* review = findReview(code);
    text = review ? review->unit.toString() : QString();
}
