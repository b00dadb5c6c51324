/*
 * Builds the German texts a window shows when the database refused it. byLock picks the cause:
 * another program holds the database, or the program could not read it. The two boxed texts join
 * their sentences through messageLines.
 */
#include "ui/main/DatabaseRefusalTexts.h"

#include "platform/MessageBoxes.h"

QString databaseRefusalText(bool byLock, const QStringList& consequence)
{
    const QString cause =
        byLock ? QStringLiteral("Die Datenbank wird zurzeit von einem anderen Programm benutzt.")
               : QStringLiteral("Die Software hat aktuell keinen Zugriff auf die Datenbank.");
    // The cause comes first, then the caller's consequence lines in their order; an empty
    // consequence leaves the cause on its own.
    return messageLines(QStringList{cause} + consequence);
}

QString databaseRefusalLine(bool byLock)
{
    // No closing full stop here, unlike the sentences of the two boxed texts, since the line
    // stands alone in a panel.
    return byLock ? QStringLiteral("Die Datenbank wird zurzeit von einem anderen Programm benutzt")
                  : QStringLiteral("Die Datenbank konnte nicht gelesen werden");
}

QString dataFolderNotReadText(bool byLock)
{
    const QString cause =
        byLock
            ? QStringLiteral("Die Datenbank des gewählten Datenverzeichnisses wird zurzeit von einem anderen "
                             "Programm benutzt.")
            : QStringLiteral(
                  "Die Datenbank des gewählten Datenverzeichnisses kann zurzeit nicht geöffnet oder "
                  "gelesen werden.");
    // One sentence a line: the box wraps a line where its width needs it.
    return messageLines(
        {cause, QStringLiteral("Die Software versucht es weiter."),
         QStringLiteral("Bis ihre Daten gelesen sind, sind keine Anmeldung, keine Verwaltung, keine "
                        "Auswertung, keine Konfiguration und kein Start der Kommunikation möglich; "
                        "bitte versuchen Sie es in Kürze erneut.")});
}
