#include "ui/main/DatabaseRefusalTexts.h"

#include "platform/MessageBoxes.h"

QString databaseRefusalText(bool byLock, const QStringList& consequence)
{
    const QString cause =
        byLock ? QStringLiteral("Die Datenbank wird zurzeit von einem anderen Programm benutzt.")
               : QStringLiteral("Die Software hat aktuell keinen Zugriff auf die Datenbank.");
    return messageLines(QStringList{cause} + consequence);
}

QString databaseRefusalLine(bool byLock)
{
    return byLock ? QStringLiteral("Die Datenbank wird zurzeit von einem anderen Programm benutzt")
                  : QStringLiteral("Die Datenbank konnte nicht gelesen werden");
}

QString dataFolderNotReadText(bool byLock)
{
    const QStringList cause =
        byLock ? QStringList{QStringLiteral("Die Datenbank des gewählten Datenverzeichnisses wird zurzeit von")}
                     << QStringLiteral("einem anderen Programm benutzt.")
               : QStringList{QStringLiteral("Die Datenbank des gewählten Datenverzeichnisses kann zurzeit nicht")}
                     << QStringLiteral("geöffnet oder gelesen werden.");
    return messageLines(cause + QStringList{
                                    QStringLiteral("Die Software versucht es weiter. Bis ihre Daten gelesen sind,"),
                                    QStringLiteral("sind keine Anmeldung, keine Verwaltung und kein Start der"),
                                    QStringLiteral("Kommunikation möglich; bitte versuchen Sie es in Kürze erneut.")});
}
