/*
 * Builds and checks the character texts of fieldbus telegrams, and the display payloads for the
 * centrifuges. Outgoing texts get a decimal address, a hexadecimal class digit, the payload and an
 * XOR checksum from buildTelegramText, then STX and ETX from frameTelegram. Received texts come
 * without STX and ETX. They pass checkTelegramChecksum and readTelegramHeader before the polling,
 * waiting or start-query checks judge them. Display texts come from a fixed table numbered from 1.
 * buildDisplayPayloads picks each text's line code by display variant and returns payloads that
 * still begin with the "aa" placeholder.
 */
#include "comm/LegacyDeviceCommunication.h"

#include "platform/HexDigits.h"

#include <array>

namespace {

// XOR is order-independent, so the result depends only on the bytes; a size of 0 gives 0.
quint8 xorOf(const char* data, qsizetype size)
{
    quint8 sum = 0;
    for (qsizetype i = 0; i < size; ++i)
        sum ^= quint8(data[i]);
    return sum;
}

// Pads on the left to two characters but never truncates: 10 in base 16 gives "A", then "0A"; 300
// in base 16 stays "12C".
QByteArray twoDigits(int value, int base)
{
    return QByteArray::number(value, base).toUpper().rightJustified(2, '0');
}

bool isDecimalDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The value of a digit in `base` (at most 16), or -1.
int digitValue(char c, int base)
{
    // A negative failure value passes through unchanged, since it is below any base.
    const int value = hexDigitValue(c);
    return value < base ? value : -1;
}

// Two decimal digits from `at` as a number, or -1.
int decimalPair(const QByteArray& text, int at)
{
    // The length test comes first so that neither index reads past the end.
    if (text.size() < at + 2 || !isDecimalDigit(text[at]) || !isDecimalDigit(text[at + 1]))
        return -1;
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

// Two hexadecimal digits from `at` as a number, or -1.
int hexPair(const QByteArray& text, qsizetype at)
{
    // A negative start or fewer than two remaining characters gives -1 before any indexing.
    if (at < 0 || text.size() < at + 2)
        return -1;
    const int high = hexDigitValue(text[at]);
    const int low = hexDigitValue(text[at + 1]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// Whether characters 4-5, read as a hexadecimal number, are the address.
bool hasHexAddress(const QByteArray& text, int address)
{
    // Index 3 is zero-based: for address 12 the text must hold "0C" (or "0c") right after the
    // address and class digit.
    return hexPair(text, 3) == address;
}

struct DisplayText
{
    const char* text;
    const char* twoLineCode;
    const char* sharedCode; // empty: the text never leads on a shared display
};

// Entry n is text number n, stored at index n-1. An empty sharedCode makes buildDisplayPayloads
// send nothing for that text on a shared display.
constexpr std::array<DisplayText, displayTextCount> displayTexts{{
    {"Barcode UNL", "A1D", "A2D"},
    {"Barcode ABBR", "A1D", "A2D"},
    {"Barcode ENDE", "A1D", "A2D"},
    {"Barcode WDHL", "A1D", "A2D"},
    {"Barcode NONE", "A1D", "A2D"},
    {"Barcode PTMP", "A1D", "A2D"},
    {"Barcode TEST", "A1D", "A2D"},
    {"nicht erlaubt!", "A2Z", ""},
    {"Benutzercode", "A1D", "A2D"},
    {"Produktcode", "A1D", "A2D"},
    {"Beutelzahl", "A1D", "A2D"},
    {"Beutel Nr. %d", "A1D", "A2D"},
    {"Becher Nr. %d", "A1D", "A2D"},
    {"Abbruchcode", "A1D", "A2D"},
    {"Statuscode", "A1D", "A2D"},
    {"Laufstatus", "A1D", "A2D"},
    {"Beutelstatus", "A1D", "A2D"},
    {"falsche Laenge!", "A2Z", ""},
    {"ungueltig!", "A2Z", ""},
    {"Pruefzeichen!", "A2Z", ""},
    {"unbekannt!", "A2Z", ""},
    {"Wiederholung", "A1D", "A2D"},
    {"nicht moeglich!", "A2Z", ""},
    {"Dateifehler!", "A1D", "A2D"},
    {"Spezialprofil", "A1D", "A2D"},
    {"Pretemplauf", "A1D", "A2D"},
    {"Testlauf", "A1D", "A2D"},
    {"vorhanden!", "A2Z", ""},
    {"Lauf bereit", "A1D", "A2D"},
    {"Abbruch lesen!", "A1Z", "A2D"},
    {"Ende lesen!", "A1Z", "A2D"},
    {"Zentrifuge aus", "A1D", "A2D"},
    {"Kein Protokoll!", "A1D", "A2D"},
    {"Zeit Phase 1", "A1Z", "A2D"},
    {"Temp Phase 1", "A2Z", "A2D"},
    {"Temp Phase 2", "A2Z", "A2D"},
    {"Zeit Phase 3", "A1Z", "A2D"},
    {"Temp Phase 3", "A2Z", "A2D"},
    {"Upm Fehler", "A1Z", "A2D"},
    {"Laufzeitfehler", "A1Z", "A2D"},
    {"Freigabe!", "A1D", "A2D"},
    {"Lauf start", "A1D", "A2D"},
    {"Lauf stop", "A1D", "A2D"},
    {"Sollwerte?", "A1Z", "A2D"},
    {"Beladen", "A2Z", ""},
    {"Lauf Abschluss", "A2Z", ""},
    {"  ", "A1D", "A2D"},
    {"kein Protokoll!", "A2Z", ""},
    {"Start gesperrt", "A2Z", "A2D"},
    {"System Offline", "A1D", "A2D"},
    {"Pretemp OK", "A1D", "A2D"},
    {"Pretemp Fehler", "A1D", "A2D"},
    {"Rotor/Becher", "A1D", "A2D"},
    {"Temperatur?", "A1D", "A2D"},
    {"Rotor/Becher?", "A1D", "A2D"},
    {"Zentrifuge", "A1D", "A2D"},
    {"gesperrt!", "A2Z", ""},
    {"Barcode QCRUN", "A1D", "A2D"},
    {"QC Run", "A1D", "A2D"},
    {"protokolliert!", "A2Z", ""},
    {"Lauffehler", "A1D", "A2D"},
    {"festgestellt!", "A2Z", ""},
    {"Barcode ACKN", "A1D", "A2D"},
}};

const DisplayText* displayEntry(int number)
{
    // Numbers outside 1..displayTextCount give nullptr, which getDisplayText and
    // getDisplayLineCode turn into empty results.
    if (number < 1 || number > displayTextCount)
        return nullptr;
    return &displayTexts[size_t(number - 1)];
}

QByteArray formattedDisplayText(int number, int value)
{
    QByteArray text = getDisplayText(number);
    // Every "%d" becomes the decimal value: text 12 with value 3 gives "Beutel Nr. 3". Texts
    // without "%d" are returned unchanged.
    return text.replace("%d", QByteArray::number(value));
}

QByteArray displayPayload(const QByteArray& lineCode, const QByteArray& text)
{
    // "aa" is left for withHexAddress to overwrite with the device's hexadecimal address.
    return "aa" + lineCode + text;
}

} // namespace

QByteArray calculateTelegramChecksum(const QByteArray& text)
{
    // For "012" the XOR is 0x30^0x31^0x32 = 0x33, giving "33".
    return twoDigits(xorOf(text.constData(), text.size()), 16);
}

bool checkTelegramChecksum(const QByteArray& text)
{
    // Address, class and checksum need 5 characters, so at least one payload character is
    // required.
    if (text.size() < 6)
        return false;
    const qsizetype at = text.size() - 2;
    // The last two characters are the checksum; the XOR covers everything before them.
    return hexPair(text, at) == xorOf(text.constData(), at);
}

QByteArray buildTelegramText(int address, int telegramClass, const QByteArray& payload)
{
    // Address 5, class 2 and payload "X" give "052X" before the checksum is appended.
    const QByteArray text =
        twoDigits(address, 10) + QByteArray::number(telegramClass, 16).toUpper() + payload;
    return text + calculateTelegramChecksum(text);
}

QByteArray frameTelegram(const QByteArray& text)
{
    return FieldbusControl::STX + text + FieldbusControl::ETX;
}

QByteArray withHexAddress(const QByteArray& payloadTemplate, int address)
{
    // mid(2) drops the template's first two characters; an address above 255 would make the result
    // one character longer.
    return twoDigits(address, 16) + payloadTemplate.mid(2);
}

int hexAddressOf(const QByteArray& payload)
{
    return hexPair(payload, 0);
}

std::optional<TTelegramHeader> readTelegramHeader(const QByteArray& text, int classBase)
{
    const int address = decimalPair(text, 0);
    // With base 10 a class letter such as 'A' is refused; with base 16 it reads as class 10.
    const int telegramClass = text.size() < 3 ? -1 : digitValue(text[2], classBase);
    if (address < 0 || telegramClass < 0)
        return std::nullopt;
    return TTelegramHeader{address, telegramClass};
}

bool isErrorTelegram(const QByteArray& text)
{
    // Only looks at characters; the checksum is not checked here.
    return text.size() >= 4 && text[2] == '0' && text[3] == 'E';
}

int errorTelegramCode(const QByteArray& text)
{
    // An unreadable code is clamped to 0, so it cannot be told apart from code 0.
    return std::max(decimalPair(text, 4), 0);
}

QByteArray answerPayload(const QByteArray& text)
{
    // Drops the three header characters and the two checksum characters: "052abcXX" gives "abc".
    return text.size() < 5 ? QByteArray() : text.mid(3, text.size() - 5);
}

TelegramFault checkPollingAnswer(const QByteArray& text, int deviceAddress)
{
    if (!checkTelegramChecksum(text))
        return TelegramFault::Checksum;
    // Read in base 10, so class letters become Unreadable and digits 3-9 become UnknownClass.
    const auto header = readTelegramHeader(text);
    if (!header)
        return TelegramFault::Unreadable;
    switch (header->telegramClass) {
    case TelegramClass::Interface:
        // Error telegrams of class 0 are accepted whatever their address; only class 2 is matched
        // against the device.
        return isErrorTelegram(text) ? TelegramFault::None : TelegramFault::InterfaceAnswer;
    case TelegramClass::Command:
        return TelegramFault::CommandAnswer;
    case TelegramClass::Request:
        return header->address == deviceAddress ? TelegramFault::None : TelegramFault::OtherAddress;
    default:
        return TelegramFault::UnknownClass;
    }
}

TelegramFault checkWaitingAnswer(const QByteArray& text)
{
    if (!checkTelegramChecksum(text))
        return TelegramFault::Checksum;
    if (!readTelegramHeader(text))
        return TelegramFault::Unreadable;
    // Unlike polling, any error telegram counts as a fault here.
    return isErrorTelegram(text) ? TelegramFault::ErrorTelegram : TelegramFault::None;
}

std::optional<QByteArray> interfaceVersionOf(const QByteArray& answer, const QByteArray& sent)
{
    // Checks the class character directly and skips the checksum; an answer equal to `sent` is the
    // echo of the request.
    if (answer.size() < 5 || answer[2] != '0' || answer.mid(3, 2) != "SV" || answer == sent)
        return std::nullopt;
    // Skips address, class and "SV" (5 characters) and the checksum (2), then keeps at most 10
    // characters.
    return answer.mid(5, answer.size() - 7).left(10);
}

bool isAcceptedDeviceAnswer(const QByteArray& answer, int address, const QByteArray& prefix, int length)
{
    const auto header = readTelegramHeader(answer);
    // The prefix is compared from index 5, behind the hexadecimal address at indices 3-4. `length`
    // counts the whole payload, including that address.
    return checkTelegramChecksum(answer) && header && header->telegramClass == TelegramClass::Request &&
           header->address == address && answer.mid(5).toLower().startsWith(prefix.toLower()) &&
           hasHexAddress(answer, address) && answerPayload(answer).size() == length;
}

int deviceTypeDigitOf(const QByteArray& answer, int address)
{
    const auto header = readTelegramHeader(answer);
    // No checksum check. A payload of at least 4 characters keeps indices 5 and 6 in front of the
    // checksum.
    if (!header || header->address != address || header->telegramClass != TelegramClass::Request ||
        !hasHexAddress(answer, address) || answerPayload(answer).size() < 4 || answer[5] != 'k' ||
        !isDecimalDigit(answer[6]))
        return -1;
    return answer[6] - '0';
}

QString deviceTypeNameOf(int digit, const std::function<QString(int interfaceCode)>& typeNameByInterfaceCode)
{
    // Digits 1, 3, 5, 6, 7 and 8 go to the callback, 4 is the general code, and every other value,
    // -1 included, counts as not installed.
    switch (digit) {
    case 1:
    case 3:
    case 5:
    case 6:
    case 7:
    case 8:
        return typeNameByInterfaceCode(digit);
    case 4:
        return QStringLiteral("<unbekannt>");
    default:
        return QStringLiteral("<nicht installiert>");
    }
}

QByteArray getDisplayText(int number)
{
    const DisplayText* entry = displayEntry(number);
    return entry ? QByteArray(entry->text) : QByteArray();
}

QByteArray getDisplayLineCode(int number, int variant)
{
    const DisplayText* entry = displayEntry(number);
    if (!entry)
        return {};
    // Variant 0 selects the two-line code; any other variant selects the shared code.
    return QByteArray(variant == 0 ? entry->twoLineCode : entry->sharedCode);
}

QList<QByteArray> buildDisplayPayloads(int firstText, int secondText, int numberForSecond, int numberForFirst,
                                       bool sharedDisplay)
{
    QList<QByteArray> payloads;
    if (sharedDisplay) {
        // Only the first text's shared code decides. If it is empty (text 8, for example), the
        // list stays empty even when the second text has a code.
        const QByteArray lineCode = getDisplayLineCode(firstText, 1);
        if (!lineCode.isEmpty())
            payloads << displayPayload(
                lineCode, buildPcDisplayText(firstText, secondText, numberForSecond, numberForFirst));
        return payloads;
    }
    // First text, then second, each with its own number despite the parameter order; texts without
    // a code, such as 0, are skipped.
    for (const auto& [text, number] :
         {std::pair(firstText, numberForFirst), std::pair(secondText, numberForSecond)}) {
        const QByteArray lineCode = getDisplayLineCode(text, 0);
        if (!lineCode.isEmpty())
            payloads << displayPayload(lineCode, formattedDisplayText(text, number));
    }
    return payloads;
}

QByteArray buildPcDisplayText(int firstText, int secondText, int numberForSecond, int numberForFirst)
{
    // An out-of-range text formats as empty, leaving the blank at the start or end.
    return formattedDisplayText(firstText, numberForFirst) + ' ' +
           formattedDisplayText(secondText, numberForSecond);
}
