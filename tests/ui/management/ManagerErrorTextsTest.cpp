#include "data/BagScheduleManagerClass.h"
#include "data/UserManagerClass.h"
#include "ui/management/ManagerErrorTextsClass.h"

#include <gtest/gtest.h>

TEST(ManagerErrorTexts, FileCodesNameTheFileAndTheLineOrRecord)
{
    const QString file = QStringLiteral("/daten/import/UserImport.csv");
    struct Case
    {
        int code;
        const char* detail;
        QString text;
    };
    const Case cases[] = {
        {umeColumnMissing, "Barcode",
         "Die Anwenderdaten konnten nicht aus der gewählten Datei\r\nimportiert werden, da nicht alle "
         "notwendigen Datenspalten\r\nin der Datei enthalten sind."},
        {umeColumnMissing, "7",
         "Die Anwenderdaten konnten nicht aus der Datei\r\n/daten/import/UserImport.csv\r\n"
         "importiert werden, da die Zeile 7 nicht alle notwendigen\r\nDatenspalten enthält."},
        {umeBarcodeUsed, "4",
         "Die Anwenderdaten konnten nicht aus der Datei\r\n/daten/import/UserImport.csv\r\n"
         "importiert werden, da der Barcode in Zeile 4 bereits von\r\neinem anderen Anwender verwendet "
         "wird. Es wurden keine\r\nAnwenderdaten übernommen."},
        {umeBarcodeUsed, "",
         "Der Barcode des Anwenders in der Zentrifuge wird bereits\r\nverwendet. Dieser muss jedoch "
         "eindeutig sein!"},
        {umeFileUnreadable, "",
         "Die Datei\r\n/daten/import/UserImport.csv\r\nkonnte nicht gelesen werden. Es wurden keine "
         "Anwenderdaten\r\nimportiert."},
        {umeFileUnreadable, "3",
         "Der Datensatz 3 der Datei\r\n/daten/import/UserImport.csv\r\nist unvollständig oder enthält "
         "ungültige "
         "Werte. Die Anwender\r\nder Datensätze davor wurden übernommen, die übrigen nicht."},
        {umeFileUnreadable, "../UserImport.csv",
         "Der eingestellte Name der Importdatei für Anwenderdaten\r\n\"../UserImport.csv\"\r\nist kein "
         "einfacher "
         "Dateiname. Die Datei wurde nicht gelesen."},
        {umeNoSuchBarcode, "",
         "Bei der Bearbeitung der Anwenderdaten ist ein Fehler\r\naufgetreten! Der Fehlercode lautet: 40203"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.detail);
        EXPECT_EQ(userManagerErrorText(TProgramErrorObject({}, QString::fromUtf8(c.detail), c.code), file),
                  c.text);
    }
    EXPECT_EQ(
        userManagerErrorText(TProgramErrorObject({}, {}, umePasswordTooShort), {}, 10),
        "Das Kennwort muss mindestens aus 10 Zeichen bestehen.\r\nBitte wählen Sie ein anderes Kennwort.");
}

TEST(ManagerErrorTexts, BagScheduleFileCodesNameTheFile)
{
    EXPECT_EQ(
        bagScheduleErrorText(
            TProgramErrorObject({}, QStringLiteral("/in/Beutel liste.txt"), bsmFileUnreadable)),
        "Die Datei mit den Beutelfreigaben\r\n/in/Beutel liste.txt\r\nkonnte nicht gelesen werden, oder ihr "
        "eingestellter Name ist kein\r\neinfacher Dateiname. Die Beutelfreigaben wurden nicht geändert.");
    EXPECT_EQ(
        bagScheduleErrorText(
            TProgramErrorObject({}, QStringLiteral("/in/Beutel liste.txt 12302"), bsmFileRowNotStored)),
        "Ein Eintrag der Datei mit den Beutelfreigaben\r\n/in/Beutel liste.txt\r\nkonnte nicht in der "
        "Datenbank "
        "gespeichert werden (Fehlercode 12302).\r\nDie Einträge davor sind gespeichert. Die Datei wurde "
        "in\r\n\"Beutel liste.txt.fehler\" umbenannt.");
}
