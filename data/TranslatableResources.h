#pragma once

#include <QStringList>

// German message texts that belong to a manager's code rather than to one window: each is
// given as the lines of its message box.

// The error box of a log-on refused because the user's stored row does not match its
// fingerprint (umeUserDataInvalid); the log-on dialog closes after it.
QStringList userDataInvalidMessage();
