#include "comm/DeviceErrorMessageHandlerClass.h"

#include "tests/comm/texts/ProbeCodes.h"

#include <gtest/gtest.h>

#include <QString>
#include <cstdint>
#include <limits>
#include <map>

namespace {

using TextTable = std::map<std::int32_t, QString>;

const char* const undefinedCode = "Fehlernummer für Gerät nicht definiert!";
const char* const noTable = "Fehlertext konnte nicht ermittelt werden!";

TextTable textTable(std::initializer_list<std::pair<std::int32_t, const char*>> entries)
{
    TextTable table;
    for (const auto& [code, text] : entries)
        table.emplace(code, QString::fromUtf8(text));
    return table;
}

const TextTable& tableA()
{
    static const TextTable table = textTable({
        {0, "Motor läuft nicht an"},
        {1, "Antriebsmotor läuft mit falscher Drehrichtung"},
        {2, "Ungültiger Zustand in der Zentrifugensteuerung"},
        {3, "Drehzahlmessung des Antriebsmotors gestört"},
        {4, "Temperaturmessung der Zentrifuge gestört"},
        {5, "Unzulässige Rotordrehzahl festgestellt"},
        {6, "Datenverbindung Tastenfeld gestört"},
        {7, "Überschreitung der maximalen Kesseltemperatur"},
        {8, "Überspannung im Frequenzumrichter aufgetreten"},
        {9, "Überdruck im Kühlkreislauf der Kälteanlage"},
        {10, "Datenspeicher für Geräteparameter nicht initialisiert"},
        {11, "Datenspeicher für Geräteparameter nicht vorhanden oder defekt"},
        {12, "Temperaturmessung der Zentrifuge gestört"},
        {14, "Betrieb mit eingesetzten Rotor nicht möglich"},
        {15, "Datenspeicher für Rotordaten enthält ungültige Daten"},
        {16, "Interner Softwarefehler bei Speicherzuweisung"},
        {17, "Fehler bei Deckelschloss Ver- oder Entriegelung"},
        {18, "Fehler innerhalb der automatischen Rotorerkennung"},
        {19, "Falsche Kennung für gekühlte/ungekühlte Zentrifuge"},
        {20, "Daten innerhalb des Parameterspeichers veraltet"},
        {21, "Zentrifuge weist zu geringe Beschleunigung auf"},
        {22, "Parameterspeicher und Prozessor passen nicht zusammen"},
        {23, "Hauptschütz nach Hardwarefehler abgefallen"},
        {24, "Datenspeicher mit Profildaten ist nicht ansprechbar"},
        {25, "Drehzahlabweichung bei zweiter Drehzahlmessung"},
        {26, "Fehlermeldung durch den Unwuchtprozessor"},
        {27, "Fehler innerhalb der Auswertung der Rotortabelle"},
    });
    return table;
}

const TextTable& tableB()
{
    static const TextTable table = [] {
        TextTable b = tableA();
        b.erase(27);
        return b;
    }();
    return table;
}

const TextTable& tableC()
{
    static const TextTable table = textTable({
        {1, "Systemtakt instabil (PLL Unlock)"},
        {2, "Software in ungültigem Zustand"},
        {3, "Überlauf Stack"},
        {4, "Unterlauf Stack"},
        {5, "Hardware Reset durch Watchdog Timer"},
        {6, "Kommunikationsfehler mit Tastenfeld"},
        {7, "Fehlerhafte Kennung gekühlt/ungekühlt"},
        {8, "Prüfsumme Programmcode fehlerhaft"},
        {9, "Prüfsummenfehler beim Laden von Rotordaten"},
        {10, "Kommunikationsfehler NVRAM"},
        {11, "NVRAM und Prozessor passen nicht zusammen"},
        {12, "Prüfsumme Konstanten im NVRAM fehlerhaft"},
        {13, "Prüfsumme Variablenteil im NVRAM fehlerhaft"},
        {14, "Übertemperatur im Kessel (> 50°C)"},
        {15, "Fühlerbruch Temperaturmessung"},
        {16, "Kurzschluss Temperaturfühler"},
        {17, "Drehzahl oberhalb Grenze für Rotorerkennung"},
        {18, "Bechersollwert für Rotor nicht definiert"},
        {19, "Rotorcode nicht in der Tabelle"},
        {20, "Kein gültiger Rotorcode eingelesen"},
        {21, "Rotorerkennung gestört"},
        {22, "Drehzahlmessung gestört"},
        {23, "Kontrollmessung Drehzahl meldet Fehler"},
        {24, "Deckelschloss erreicht nicht Endposition"},
        {25, "Schlossantrieb erreicht nicht Position Offen"},
        {26, "Schlossantrieb erreicht nicht Position Geschlossen"},
        {27, "Status Deckelschlossantrieb nicht eindeutig"},
        {28, "Drehrichtung des Motors stimmt nicht"},
        {29, "Motor läuft nicht an"},
        {30, "Spannungszusammenbruch 24V Versorgung"},
        {31, "Motor Übertemperatur"},
        {32, "Elektronik Übertemperatur"},
        {33, "Überdruck in der Kälteanlage"},
        {34, "Überspannung im Zwischenkreis (NMI)"},
        {35, "Kurzschluss Umrichter (NMI)"},
        {36, "NMI durch Schutzschaltung ausgelöst"},
        {38, "Strommessung gestört"},
        {40, "Beschleunigung des Gerätes ist zu gering"},
        {41, "Offsetspannung Unwuchtsensor unzulässig"},
        {44, "Netzeingangsspannung ist unzulässig"},
        {45, "Sicherheitstest Systemstart fehlgeschlagen"},
        {46, "Unterste Grenze fuer Vakuumlevel erreicht"},
        {58, "Grobunwucht über Distanzsensor erkannt"},
        {59, "Der A/D-Wandler ist am Anschlag"},
        {61, "Trennung Deckelmotor nicht aufgehoben"},
        {62, "Selbsttest der Dravix fehlerhaft"},
        {63, "Fehler Temperaturmessung Dravix"},
        {64, "Temperaturgrenze Dravix"},
        {65, "Fehler Grobunwuchterkennung Dravix"},
        {66, "Dravix meldet Grobunwucht"},
        {70, "CLASS A Trap Softwarebreak aufgetreten"},
        {71, "Software hat einen Reset ausgelöst"},
        {72, "Ungültiger Ablauf innerhalb Rotorerkennung"},
        {73, "Einschalten Zwischenkreis nicht erfolgt"},
        {74, "Fehler Motorbaustein Deckelschloss"},
        {75, "Fehler bei der Überpruefung des RAM"},
        {76, "Trennung Zwischenkreis nicht aufgehoben"},
        {77, "Fehler bei der Konfigurationsüberwachung"},
        {78, "Solldrehzahl über maximaler Rotordrehzahl"},
        {79, "Drehzahl über maximaler Rotordrehzahl"},
        {80, "Abweichung bei Vergleich des Rotorindex"},
        {81, "Redundante Maximaldrehzahl fehlerhaft"},
        {82, "PFC Temperatur oberhalb Grenzwert"},
        {83, "Temperatur Bremswiderstand zu hoch"},
        {84, "Überwachung Deckeloptokoppler meldet Fehler"},
        {85, "Messung des Vakuums war fehlerhaft"},
        {86, "Benötigtes Vakuumlevel nicht erreicht"},
        {87, "Kommunikationsfehler Dravix"},
        {97, "Deckel während des Laufes offen"},
        {98, "Unwucht festgestellt"},
        {99, "Solldrehzahl über maximaler Rotordrehzahl"},
    });
    return table;
}

// Written out in full rather than derived from table C, so that the derivation in the
// handler is checked against the whole table.
const TextTable& tableD()
{
    static const TextTable table = textTable({
        {1, "Systemtakt instabil (PLL Unlock)"},
        {2, "Software in ungültigem Zustand"},
        {3, "Überlauf Stack"},
        {4, "Unterlauf Stack"},
        {5, "Hardware Reset durch Watchdog Timer"},
        {6, "Kommunikationsfehler mit Tastenfeld"},
        {7, "Fehlerhafte Kennung gekühlt/ungekühlt"},
        {8, "Prüfsumme Programmcode fehlerhaft"},
        {11, "NVRAM und Prozessor passen nicht zusammen"},
        {12, "Prüfsumme Konstanten im NVRAM fehlerhaft"},
        {14, "Übertemperatur im Kessel (> 50°C)"},
        {15, "Fühlerbruch Temperaturmessung"},
        {16, "Kurzschluss Temperaturfühler"},
        {17, "Drehzahl oberhalb Grenze für Rotorerkennung"},
        {18, "Bechersollwert für Rotor nicht definiert"},
        {19, "Rotorcode nicht in der Tabelle"},
        {20, "Kein gültiger Rotorcode eingelesen"},
        {21, "Rotorerkennung gestört"},
        {22, "Drehzahlmessung gestört"},
        {23, "Kontrollmessung Drehzahl meldet Fehler"},
        {24, "Deckelschloss erreicht nicht Endposition"},
        {25, "Schlossantrieb erreicht nicht Position Offen"},
        {26, "Schlossantrieb erreicht nicht Position Geschlossen"},
        {27, "Status Deckelschlossantrieb nicht eindeutig"},
        {28, "Drehrichtung des Motors stimmt nicht"},
        {29, "Motor läuft nicht an"},
        {31, "Motor Übertemperatur"},
        {32, "Elektronik Übertemperatur"},
        {33, "Überdruck in der Kälteanlage"},
        {34, "Überspannung im Zwischenkreis (NMI)"},
        {35, "Kurzschluss Umrichter (NMI)"},
        {36, "NMI durch Schutzschaltung ausgelöst"},
        {40, "Beschleunigung des Gerätes ist zu gering"},
        {41, "Offsetspannung Unwuchtsensor unzulässig"},
        {42, "Wasserdruck unterhalb der Alarmschwelle"},
        {43, "Berechnete PWM Ausgabe für Stromregler ungültig"},
        {44, "Netzeingangsspannung ist unzulässig"},
        {45, "Sicherheitstest Systemstart fehlgeschlagen"},
        {46, "Unterste Grenze fuer Vakuumlevel erreicht"},
        {47, "Ungültige Prüfsumme für Sollwerte gefunden"},
        {48, "Ungültige Daten im RAM des Controllers erntdeckt"},
        {49, "Hardwaretest nach Initialisierung fehlgeschlagen"},
        {50, "Timeout bei der Kommunikation auf dem IIC Bus"},
        {51, "Fehler bei der Kommunikation mit dem NVRAM"},
        {52, "Timeout bei der Bearbeitung der NVRAM Aufgaben"},
        {53, "Inkompatible Datenkennung im NVRAM gefunden"},
        {54, "Interne Zeitinformation fehlerhaft"},
        {55, "Abweichung bei der Zeitüberwachung des Systemtimers"},
        {56, "Abweichung zwischen Temperatursensordaten festgestellt"},
        {57, "Referenzmessung der Temperatursensoren gestört"},
        {58, "Grobunwucht über Distanzsensor erkannt"},
        {60, "Spannungsversorgung Deckelantrieb nicht abgeschaltet"},
        {61, "Trennung Deckelmotor nicht aufgehoben"},
        {62, "Selbsttest der Dravix fehlerhaft"},
        {63, "Fehler Temperaturmessung Dravix"},
        {64, "Temperaturgrenze Dravix"},
        {65, "Fehler Grobunwuchterkennung Dravix"},
        {66, "Dravix meldet Grobunwucht"},
        {67, "Allgemeiner Fehler Deckelantrieb"},
        {68, "Timeout der Deckelbewegung aufgetreten"},
        {69, "Fehlersignal des Motortreibers für Deckelantrieb aktiv"},
        {70, "Fehler in der Ansteuerelektronik des Deckelmotors"},
        {71, "Falsche Drehrichtung Antriebsmotor Deckel"},
        {72, "Ungültiger Ablauf innerhalb Rotorerkennung"},
        {73, "Einschalten Zwischenkreis nicht erfolgt"},
        {74, "Fehler Motorbaustein Deckelschloss"},
        {75, "Fehler bei der Überpruefung des RAM"},
        {76, "Trennung Zwischenkreis nicht aufgehoben"},
        {77, "Fehler bei der Konfigurationsüberwachung"},
        {78, "Solldrehzahl über maximaler Rotordrehzahl"},
        {79, "Drehzahl über maximaler Rotordrehzahl"},
        {80, "Ein erwarteter Zustandsübergang ist augeblieben"},
        {81, "Redundante Maximaldrehzahl fehlerhaft"},
        {82, "PFC Temperatur oberhalb Grenzwert"},
        {83, "Temperatur Bremswiderstand zu hoch"},
        {84, "Überwachung Deckeloptokoppler meldet Fehler"},
        {85, "Messung des Vakuums war fehlerhaft"},
        {86, "Benötigtes Vakuumlevel nicht erreicht"},
        {87, "Kommunikationsfehler Dravix"},
        {88, "Ungültige Rotordaten durch Dravix geladen"},
        {89, "Ungültiger Ablauf innerhalb der Dravix"},
        {90, "Interner Verarbeitungsfehler innerhalb der Dravix"},
        {91, "Timeout der Dravix bei Datenabfrage aus NVRAM"},
        {94, "CLASS A Trap Softwarebreak aufgetreten"},
        {95, "Software hat einen Reset ausgelöst"},
        {97, "Deckel während des Laufes offen"},
        {98, "Unwucht festgestellt"},
        {99, "Solldrehzahl über maximaler Rotordrehzahl"},
    });
    return table;
}

using TableLookup = void (TDeviceErrorMessageHandler::*)(std::int32_t, QString&) const;

QString expectedText(const TextTable& table, std::int32_t code)
{
    const auto found = table.find(code);
    return found == table.end() ? QString::fromUtf8(undefinedCode) : found->second;
}

} // namespace

TEST(DeviceErrorTexts, TablesHoldTheirNumberOfEntries)
{
    EXPECT_EQ(tableA().size(), 27u);
    EXPECT_EQ(tableB().size(), 26u);
    EXPECT_EQ(tableC().size(), 71u);
    EXPECT_EQ(tableD().size(), 88u);
}

TEST(DeviceErrorTexts, EveryCodeOfEveryTable)
{
    const struct
    {
        const char* name;
        TableLookup lookup;
        const TextTable& expected;
    } tables[] = {
        {"A", &TDeviceErrorMessageHandler::getTableAErrorText, tableA()},
        {"B", &TDeviceErrorMessageHandler::getTableBErrorText, tableB()},
        {"C", &TDeviceErrorMessageHandler::getTableCErrorText, tableC()},
        {"D", &TDeviceErrorMessageHandler::getTableDErrorText, tableD()},
    };
    for (const auto& table : tables) {
        for (const std::int32_t code : codesToProbe()) {
            SCOPED_TRACE(testing::Message() << "table " << table.name << ", code " << code);
            QString text = QStringLiteral("stale");
            (DeviceErrorMessageHandler->*table.lookup)(code, text);
            EXPECT_EQ(text, expectedText(table.expected, code));
        }
    }
}

TEST(DeviceErrorTexts, DeviceTypeChoosesTheTable)
{
    const TextTable* const none = nullptr;
    const struct
    {
        std::int64_t deviceTypeId;
        const TextTable* table;
    } cases[] = {
        {std::numeric_limits<std::int64_t>::min(), none},
        {-1, none},
        {0, none},
        {1, &tableA()},
        {2, &tableA()},
        {3, &tableA()},
        {4, &tableA()},
        {5, &tableB()},
        {6, &tableB()},
        {7, &tableC()},
        {8, &tableC()},
        {9, &tableD()},
        {10, &tableD()},
        {11, &tableD()},
        {12, &tableD()},
        {13, &tableA()},
        {14, &tableA()},
        {15, &tableD()},
        {16, &tableD()},
        {17, none},
        {std::int64_t(1) << 32 | 1, none},
        {std::numeric_limits<std::int64_t>::max(), none},
    };
    for (const auto& c : cases) {
        for (const std::int32_t code : codesToProbe()) {
            SCOPED_TRACE(testing::Message() << "device type " << c.deviceTypeId << ", code " << code);
            QString text;
            DeviceErrorMessageHandler->getErrorMessageForDeviceType(code, text, c.deviceTypeId);
            EXPECT_EQ(text, c.table ? expectedText(*c.table, code) : QString::fromUtf8(noTable));
        }
    }
}

TEST(DeviceErrorTexts, GapsAndSharedTexts)
{
    QString text;
    DeviceErrorMessageHandler->getTableAErrorText(13, text);
    EXPECT_EQ(text, QString::fromUtf8(undefinedCode));

    QString first;
    QString second;
    DeviceErrorMessageHandler->getTableAErrorText(4, first);
    DeviceErrorMessageHandler->getTableAErrorText(12, second);
    EXPECT_EQ(first, QString::fromUtf8("Temperaturmessung der Zentrifuge gestört"));
    EXPECT_EQ(second, first);

    DeviceErrorMessageHandler->getTableCErrorText(78, first);
    DeviceErrorMessageHandler->getTableCErrorText(99, second);
    EXPECT_EQ(first, QString::fromUtf8("Solldrehzahl über maximaler Rotordrehzahl"));
    EXPECT_EQ(second, first);

    DeviceErrorMessageHandler->getErrorMessageForDeviceType(1, text, 0);
    EXPECT_EQ(text, QString::fromUtf8(noTable));
}
