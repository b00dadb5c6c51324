/*
 * Builds and shows the error box for a failed handler, and swallows anything that building or
 * showing it throws so that the noexcept promise holds.
 */
#include "ui/main/GuardedHandlers.h"

#include "platform/MessageBoxes.h"

#include <QStringList>

void reportHandlerFailure(const QString& failedAction, const QString& reason) noexcept
{
    try {
        QStringList lines{QStringLiteral("Beim %1 ist ein Fehler aufgetreten.").arg(failedAction)};
        if (!reason.isEmpty())
            lines << QStringLiteral("Ursache: %1").arg(reason);
        showError(messageLines(lines));
    } catch (...) {
        // Nothing is left to tell the user with.
    }
}
