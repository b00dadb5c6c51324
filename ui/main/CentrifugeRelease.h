#pragma once

#include <QtGlobal>
#include <functional>

class TUserManager;
class TWndPassword;

// The right that releases a locked centrifuge.
inline constexpr quint32 centrifugeReleaseRight = 0x1000000;
// The access-history event of a failed credential check at the release.
inline constexpr qint32 centrifugeReleaseAccessEvent = 310;

// Whether a locked centrifuge may be released: the logged-on user holds the right, or
// another user who holds it gives name and password in the password dialog, asked again
// until then or Cancel.  A valid check makes that user the current one; a failed one is
// reported as the access-history event, and the report may end the asking by rejecting
// the dialog.
bool mayReleaseCentrifuge(TUserManager& users, TWndPassword& dialog,
                          const std::function<void(qint32 event)>& reportUserAccessError);
