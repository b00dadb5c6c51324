#pragma once

#include <QString>
#include <exception>

// Tells the user in an error box that `failedAction` ("Aktualisieren der Gerätefenster")
// could not be done, with the reason when one is known.
void reportHandlerFailure(const QString& failedAction, const QString& reason = {}) noexcept;

// The body of a slot, timer or event handler: whatever it throws ends here and is shown
// to the user, so that nothing escapes into the event loop.
template <typename Work>
void runGuarded(const QString& failedAction, Work&& work) noexcept
{
    try {
        work();
    } catch (const std::exception& error) {
        reportHandlerFailure(failedAction, QString::fromLocal8Bit(error.what()));
    } catch (...) {
        reportHandlerFailure(failedAction);
    }
}
