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
