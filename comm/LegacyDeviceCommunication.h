#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// The telegrams of the fieldbus, as text in which every character is one byte:
// STX, the bus address in two decimal digits, the class digit, the payload, the XOR
// checksum in two hexadecimal digits and ETX. The same frame travels both ways.

namespace FieldbusControl {
inline constexpr char STX = 0x02;
inline constexpr char ETX = 0x03;
inline constexpr char ENQ = 0x05; // telegram not taken: repeat
inline constexpr char ACK = 0x06; // command accepted
inline constexpr char NAK = 0x15; // refused: repeat
} // namespace FieldbusControl

namespace TelegramClass {
inline constexpr int Interface = 0; // to or from the interface itself, and error telegrams
inline constexpr int Command = 1;   // answered by ACK
inline constexpr int Request = 2;   // answered by a data telegram
} // namespace TelegramClass

inline constexpr int interfaceBusAddress = 0;
// The interface refuses longer payloads.
inline constexpr int maxTelegramPayload = 32;

// Why an exchange failed; the repetition tells the reasons apart by these numbers.
enum class TelegramFault
{
    None = 0,
    Enquiry = 1,         // ENQ received
    NoAnswer = 2,        // nothing within the answer time
    Refused = 3,         // NAK received
    Checksum = 4,        // checksum wrong, or fewer than 6 characters
    ErrorTelegram = 5,   // error telegram 50-62, or any error telegram outside polling
    LineError = 6,       // error telegram 0 or 10-49
    InterfaceAnswer = 7, // class 0 but no error telegram
    CommandAnswer = 8,   // class 1
    OtherAddress = 9,    // a data telegram of another address
    UnknownClass = 10,   // class above 2
    Unreadable = 11,     // address or class not numeric
    Incomplete = 12,     // time-out after STX but before ETX
    NoStart = 13,        // ETX without STX
};

// XOR of all characters, as two upper-case hexadecimal digits.
QByteArray calculateTelegramChecksum(const QByteArray& text);
// Whether the last two characters are the checksum of all the others; false for a text
// of fewer than 6 characters or a pair that is no hexadecimal number.
bool checkTelegramChecksum(const QByteArray& text);

// Address, class digit, payload and checksum: a telegram without STX and ETX. The class is
// written as one upper-case hexadecimal digit, as the interface reads it.
QByteArray buildTelegramText(int address, int telegramClass, const QByteArray& payload);
QByteArray frameTelegram(const QByteArray& text);
// A payload template whose first two characters ("aa") become the address in two
// upper-case hexadecimal digits.
QByteArray withHexAddress(const QByteArray& payloadTemplate, int address);
// The address in the first two characters of a payload, read as hexadecimal (either case);
// -1 when they are none.
int hexAddressOf(const QByteArray& payload);

// Texts below are received telegrams without STX and ETX, checksum included.
struct TTelegramHeader
{
    int address = 0;
    int telegramClass = 0;
};
// Characters 1-2 as a decimal address, character 3 as the class digit in `classBase` (10 or
// 16: the interface itself takes a hexadecimal digit and refuses classes above 2 later).
std::optional<TTelegramHeader> readTelegramHeader(const QByteArray& text, int classBase = 10);
// Class 0 with "E" as character 4.
bool isErrorTelegram(const QByteArray& text);
// Characters 5-6 of an error telegram as a decimal number; 0 when unreadable.
int errorTelegramCode(const QByteArray& text);
// Characters 4 to length-2: behind address and class, without checksum.
QByteArray answerPayload(const QByteArray& text);

// An answer while polling: None for an error telegram (`isErrorTelegram`) or for a data
// telegram of the device at `deviceAddress`, otherwise the reason to repeat.
TelegramFault checkPollingAnswer(const QByteArray& text, int deviceAddress);
// An answer outside polling: None for a telegram that the waiting start step takes.
TelegramFault checkWaitingAnswer(const QByteArray& text);

// The version text of the interface's answer to "SV" (`sent`): characters 6 to length-2,
// at most 10; none for an answer of another class, without "SV" or that is the echo.
std::optional<QByteArray> interfaceVersionOf(const QByteArray& answer, const QByteArray& sent);
// An answer that the start queries accept from the device at `address`: right checksum,
// class 2, the address in decimal and in hexadecimal, the answer letters behind it
// (either case) and a payload of `length` characters.
bool isAcceptedDeviceAnswer(const QByteArray& answer, int address, const QByteArray& prefix, int length);
// The type digit of a configuration answer ("k" and the digit) from `address`; -1 for any
// other text, also when the checksum would have to stand in for the digit.
int deviceTypeDigitOf(const QByteArray& answer, int address);
// What the device search lists for a type digit: the name of the device type with that
// interface code, "<unbekannt>" for the general code 4, else "<nicht installiert>".
QString deviceTypeNameOf(int digit, const std::function<QString(int interfaceCode)>& typeNameByInterfaceCode);

// The 63 display texts of the centrifuges, numbered from 1; 0 and other numbers are empty.
inline constexpr int displayTextCount = 63;
QByteArray getDisplayText(int number);
// The line code of a text in display variant 0 (two lines) or 1 (shared display); empty
// where the text has none in that variant.
QByteArray getDisplayLineCode(int number, int variant);
// The payloads ("aa" still in front) that show a first and a second text, each with its
// number formatted into "%d". Variant 0 sends a telegram per text, leaving out text 0;
// the shared display sends both in one, which may pass the interface's limit.
QList<QByteArray> buildDisplayPayloads(int firstText, int secondText, int numberForSecond, int numberForFirst,
                                       bool sharedDisplay);
// The two texts, formatted and joined by one blank, for a display kept on the PC.
QByteArray buildPcDisplayText(int firstText, int secondText, int numberForSecond, int numberForFirst);
