/*
 * Builds the three lines of the error box for a log-on refused because the user's stored data is
 * invalid.
 */
#include "data/TranslatableResources.h"

QStringList userDataInvalidMessage()
{
    return {QStringLiteral("Die gespeicherten Daten dieses Anwenders sind nicht gültig."),
            QStringLiteral("Eine Anmeldung ist daher nicht möglich. Bitte wenden Sie sich"),
            QStringLiteral("an einen Administrator, um die Anwenderdaten prüfen zu lassen.")};
}
