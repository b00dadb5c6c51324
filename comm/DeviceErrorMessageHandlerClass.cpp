/*
 * Maps a device error code to a German error text, reading one of four code tables chosen by
 * device type. getErrorMessage finds the instrument's device type through InstrumentManager, and
 * getErrorMessageForDeviceType picks table A, B, C or D for it. Each lookup ends in setText, which
 * writes either the text it found or a fixed text for an undefined code. Tables B and D are not
 * stored in full: they come from A and C through exclusion lists, plus an override table for D.
 * One file-local handler is published through DeviceErrorMessageHandler.
 */
#include "comm/DeviceErrorMessageHandlerClass.h"

#include "data/InstrumentManagerClass.h"

#include <QStringView>
#include <algorithm>
#include <iterator>
#include <span>

namespace {

// One code and its text; the QStringView refers to a static literal, so the tables need no
// allocation.
struct TDeviceErrorText
{
    std::int32_t code;
    QStringView text;
};

// Table A holds codes 0 to 27 with 13 absent; code 13 therefore yields the undefined-code text.
constexpr TDeviceErrorText tableA[] = {
    {0, u"Motor läuft nicht an"},
    {1, u"Antriebsmotor läuft mit falscher Drehrichtung"},
    {2, u"Ungültiger Zustand in der Zentrifugensteuerung"},
    {3, u"Drehzahlmessung des Antriebsmotors gestört"},
    {4, u"Temperaturmessung der Zentrifuge gestört"},
    {5, u"Unzulässige Rotordrehzahl festgestellt"},
    {6, u"Datenverbindung Tastenfeld gestört"},
    {7, u"Überschreitung der maximalen Kesseltemperatur"},
    {8, u"Überspannung im Frequenzumrichter aufgetreten"},
    {9, u"Überdruck im Kühlkreislauf der Kälteanlage"},
    {10, u"Datenspeicher für Geräteparameter nicht initialisiert"},
    {11, u"Datenspeicher für Geräteparameter nicht vorhanden oder defekt"},
    {12, u"Temperaturmessung der Zentrifuge gestört"},
    {14, u"Betrieb mit eingesetzten Rotor nicht möglich"},
    {15, u"Datenspeicher für Rotordaten enthält ungültige Daten"},
    {16, u"Interner Softwarefehler bei Speicherzuweisung"},
    {17, u"Fehler bei Deckelschloss Ver- oder Entriegelung"},
    {18, u"Fehler innerhalb der automatischen Rotorerkennung"},
    {19, u"Falsche Kennung für gekühlte/ungekühlte Zentrifuge"},
    {20, u"Daten innerhalb des Parameterspeichers veraltet"},
    {21, u"Zentrifuge weist zu geringe Beschleunigung auf"},
    {22, u"Parameterspeicher und Prozessor passen nicht zusammen"},
    {23, u"Hauptschütz nach Hardwarefehler abgefallen"},
    {24, u"Datenspeicher mit Profildaten ist nicht ansprechbar"},
    {25, u"Drehzahlabweichung bei zweiter Drehzahlmessung"},
    {26, u"Fehlermeldung durch den Unwuchtprozessor"},
    {27, u"Fehler innerhalb der Auswertung der Rotortabelle"},
};

// Table B is table A without this code.
constexpr std::int32_t codeMissingFromTableB = 27;

// Table C holds sparse codes from 1 to 99; gaps such as 37 or 39 have no entry and yield the
// undefined-code text.
constexpr TDeviceErrorText tableC[] = {
    {1, u"Systemtakt instabil (PLL Unlock)"},
    {2, u"Software in ungültigem Zustand"},
    {3, u"Überlauf Stack"},
    {4, u"Unterlauf Stack"},
    {5, u"Hardware Reset durch Watchdog Timer"},
    {6, u"Kommunikationsfehler mit Tastenfeld"},
    {7, u"Fehlerhafte Kennung gekühlt/ungekühlt"},
    {8, u"Prüfsumme Programmcode fehlerhaft"},
    {9, u"Prüfsummenfehler beim Laden von Rotordaten"},
    {10, u"Kommunikationsfehler NVRAM"},
    {11, u"NVRAM und Prozessor passen nicht zusammen"},
    {12, u"Prüfsumme Konstanten im NVRAM fehlerhaft"},
    {13, u"Prüfsumme Variablenteil im NVRAM fehlerhaft"},
    {14, u"Übertemperatur im Kessel (> 50°C)"},
    {15, u"Fühlerbruch Temperaturmessung"},
    {16, u"Kurzschluss Temperaturfühler"},
    {17, u"Drehzahl oberhalb Grenze für Rotorerkennung"},
    {18, u"Bechersollwert für Rotor nicht definiert"},
    {19, u"Rotorcode nicht in der Tabelle"},
    {20, u"Kein gültiger Rotorcode eingelesen"},
    {21, u"Rotorerkennung gestört"},
    {22, u"Drehzahlmessung gestört"},
    {23, u"Kontrollmessung Drehzahl meldet Fehler"},
    {24, u"Deckelschloss erreicht nicht Endposition"},
    {25, u"Schlossantrieb erreicht nicht Position Offen"},
    {26, u"Schlossantrieb erreicht nicht Position Geschlossen"},
    {27, u"Status Deckelschlossantrieb nicht eindeutig"},
    {28, u"Drehrichtung des Motors stimmt nicht"},
    {29, u"Motor läuft nicht an"},
    {30, u"Spannungszusammenbruch 24V Versorgung"},
    {31, u"Motor Übertemperatur"},
    {32, u"Elektronik Übertemperatur"},
    {33, u"Überdruck in der Kälteanlage"},
    {34, u"Überspannung im Zwischenkreis (NMI)"},
    {35, u"Kurzschluss Umrichter (NMI)"},
    {36, u"NMI durch Schutzschaltung ausgelöst"},
    {38, u"Strommessung gestört"},
    {40, u"Beschleunigung des Gerätes ist zu gering"},
    {41, u"Offsetspannung Unwuchtsensor unzulässig"},
    {44, u"Netzeingangsspannung ist unzulässig"},
    {45, u"Sicherheitstest Systemstart fehlgeschlagen"},
    {46, u"Unterste Grenze fuer Vakuumlevel erreicht"},
    {58, u"Grobunwucht über Distanzsensor erkannt"},
    {59, u"Der A/D-Wandler ist am Anschlag"},
    {61, u"Trennung Deckelmotor nicht aufgehoben"},
    {62, u"Selbsttest der Dravix fehlerhaft"},
    {63, u"Fehler Temperaturmessung Dravix"},
    {64, u"Temperaturgrenze Dravix"},
    {65, u"Fehler Grobunwuchterkennung Dravix"},
    {66, u"Dravix meldet Grobunwucht"},
    {70, u"CLASS A Trap Softwarebreak aufgetreten"},
    {71, u"Software hat einen Reset ausgelöst"},
    {72, u"Ungültiger Ablauf innerhalb Rotorerkennung"},
    {73, u"Einschalten Zwischenkreis nicht erfolgt"},
    {74, u"Fehler Motorbaustein Deckelschloss"},
    {75, u"Fehler bei der Überpruefung des RAM"},
    {76, u"Trennung Zwischenkreis nicht aufgehoben"},
    {77, u"Fehler bei der Konfigurationsüberwachung"},
    {78, u"Solldrehzahl über maximaler Rotordrehzahl"},
    {79, u"Drehzahl über maximaler Rotordrehzahl"},
    {80, u"Abweichung bei Vergleich des Rotorindex"},
    {81, u"Redundante Maximaldrehzahl fehlerhaft"},
    {82, u"PFC Temperatur oberhalb Grenzwert"},
    {83, u"Temperatur Bremswiderstand zu hoch"},
    {84, u"Überwachung Deckeloptokoppler meldet Fehler"},
    {85, u"Messung des Vakuums war fehlerhaft"},
    {86, u"Benötigtes Vakuumlevel nicht erreicht"},
    {87, u"Kommunikationsfehler Dravix"},
    {97, u"Deckel während des Laufes offen"},
    {98, u"Unwucht festgestellt"},
    {99, u"Solldrehzahl über maximaler Rotordrehzahl"},
};

// Table D is table C without these codes, with texts of its own for a few codes of table C
// and with further codes.
constexpr std::int32_t tableCCodesMissingFromTableD[] = {9, 10, 13, 30, 38, 59};
// This table is searched before table C, so codes 70, 71 and 80, which table C also holds, get
// these texts in table D.
constexpr TDeviceErrorText tableDOwnTexts[] = {
    {42, u"Wasserdruck unterhalb der Alarmschwelle"},
    {43, u"Berechnete PWM Ausgabe für Stromregler ungültig"},
    {47, u"Ungültige Prüfsumme für Sollwerte gefunden"},
    {48, u"Ungültige Daten im RAM des Controllers erntdeckt"},
    {49, u"Hardwaretest nach Initialisierung fehlgeschlagen"},
    {50, u"Timeout bei der Kommunikation auf dem IIC Bus"},
    {51, u"Fehler bei der Kommunikation mit dem NVRAM"},
    {52, u"Timeout bei der Bearbeitung der NVRAM Aufgaben"},
    {53, u"Inkompatible Datenkennung im NVRAM gefunden"},
    {54, u"Interne Zeitinformation fehlerhaft"},
    {55, u"Abweichung bei der Zeitüberwachung des Systemtimers"},
    {56, u"Abweichung zwischen Temperatursensordaten festgestellt"},
    {57, u"Referenzmessung der Temperatursensoren gestört"},
    {60, u"Spannungsversorgung Deckelantrieb nicht abgeschaltet"},
    {67, u"Allgemeiner Fehler Deckelantrieb"},
    {68, u"Timeout der Deckelbewegung aufgetreten"},
    {69, u"Fehlersignal des Motortreibers für Deckelantrieb aktiv"},
    {70, u"Fehler in der Ansteuerelektronik des Deckelmotors"},
    {71, u"Falsche Drehrichtung Antriebsmotor Deckel"},
    {80, u"Ein erwarteter Zustandsübergang ist augeblieben"},
    {88, u"Ungültige Rotordaten durch Dravix geladen"},
    {89, u"Ungültiger Ablauf innerhalb der Dravix"},
    {90, u"Interner Verarbeitungsfehler innerhalb der Dravix"},
    {91, u"Timeout der Dravix bei Datenabfrage aus NVRAM"},
    {94, u"CLASS A Trap Softwarebreak aufgetreten"},
    {95, u"Software hat einen Reset ausgelöst"},
};

// The table a device type reads its codes from; None marks a type without a table.
enum class TErrorTable
{
    None,
    A,
    B,
    C,
    D
};

// Any id not listed, including 0 from a failed instrument lookup, maps to None.
TErrorTable errorTableOfDeviceType(std::int64_t deviceTypeId)
{
    switch (deviceTypeId) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 13:
    case 14:
        return TErrorTable::A;
    case 5:
    case 6:
        return TErrorTable::B;
    case 7:
    case 8:
        return TErrorTable::C;
    case 9:
    case 10:
    case 11:
    case 12:
    case 15:
    case 16:
        return TErrorTable::D;
    default:
        return TErrorTable::None;
    }
}

// Linear search that returns the first entry with the code, or null when none has it. The pointer
// refers into a static table, so it stays valid after the call.
const TDeviceErrorText* findText(std::span<const TDeviceErrorText> table, std::int32_t code)
{
    const auto found = std::find_if(table.begin(), table.end(),
                                    [code](const TDeviceErrorText& entry) { return entry.code == code; });
    return found == table.end() ? nullptr : &*found;
}

// A null entry, from a code that is absent or excluded, gives the fixed undefined-code text, so
// text is always overwritten.
void setText(const TDeviceErrorText* entry, QString& text)
{
    text = entry ? entry->text.toString() : QStringLiteral("Fehlernummer für Gerät nicht definiert!");
}

// Example: code 42 is found among D's own texts; code 10 is in table C but on the exclusion list,
// so the result is null; code 14 is in neither list and takes table C's text.
const TDeviceErrorText* findTableDText(std::int32_t code)
{
    // Own texts are checked first, so the exclusion list can never hide one of them.
    if (const TDeviceErrorText* own = findText(tableDOwnTexts, code))
        return own;
    const bool dropped =
        std::find(std::begin(tableCCodesMissingFromTableD), std::end(tableCCodesMissingFromTableD), code) !=
        std::end(tableCCodesMissingFromTableD);
    return dropped ? nullptr : findText(tableC, code);
}

// Static storage whose address is the handler published below.
TDeviceErrorMessageHandler handler;

} // namespace

TDeviceErrorMessageHandler* const DeviceErrorMessageHandler = &handler;

void TDeviceErrorMessageHandler::getErrorMessageForDeviceType(std::int32_t code, QString& text,
                                                              std::int64_t deviceTypeId) const
{
    // The table is chosen anew on every call, so one code can read differently per type. For
    // example, code 1 gives table A's text for type 1 and table C's text for type 7.
    switch (errorTableOfDeviceType(deviceTypeId)) {
    case TErrorTable::A:
        getTableAErrorText(code, text);
        break;
    case TErrorTable::B:
        getTableBErrorText(code, text);
        break;
    case TErrorTable::C:
        getTableCErrorText(code, text);
        break;
    case TErrorTable::D:
        getTableDErrorText(code, text);
        break;
    case TErrorTable::None:
        // Differs from the undefined-code text, so a missing table can be told apart from a
        // missing code.
        text = QStringLiteral("Fehlertext konnte nicht ermittelt werden!");
        break;
    }
}

void TDeviceErrorMessageHandler::getErrorMessage(std::int32_t code, QString& text,
                                                 std::int64_t instrumentId) const
{
    // The lookup is keyed by ID alone; the other fields are read only when the lookup succeeds.
    TInstrumentInformation instrument;
    instrument.ID = instrumentId;
    // Without an InstrumentManager, or when the instrument is not found, type 0 is used; it
    // selects no table and gives the could-not-be-determined text.
    const bool found = InstrumentManager && InstrumentManager->getInstrument(instrument);
    getErrorMessageForDeviceType(code, text, found ? instrument.DEVICETYPE_ID : 0);
}

void TDeviceErrorMessageHandler::getTableAErrorText(std::int32_t code, QString& text) const
{
    setText(findText(tableA, code), text);
}

void TDeviceErrorMessageHandler::getTableBErrorText(std::int32_t code, QString& text) const
{
    // Code 27 is excluded before the lookup, so types 5 and 6 get the undefined-code text for it,
    // while table A types get table A's text.
    setText(code == codeMissingFromTableB ? nullptr : findText(tableA, code), text);
}

void TDeviceErrorMessageHandler::getTableCErrorText(std::int32_t code, QString& text) const
{
    setText(findText(tableC, code), text);
}

void TDeviceErrorMessageHandler::getTableDErrorText(std::int32_t code, QString& text) const
{
    setText(findTableDText(code), text);
}
