/*
 * Releases a locked centrifuge at once if the logged-on user holds the release right; otherwise it
 * passes this file's right, access event and refusal text to askUserRelease's password prompt.
 */
#include "ui/main/CentrifugeRelease.h"

#include "data/UserManagerClass.h"
#include "ui/main/UserRelease.h"

bool mayReleaseCentrifuge(TUserManager& users, TWndPassword& dialog,
                          const std::function<void(qint32 event)>& reportUserAccessError)
{
    if (users.hasRight(centrifugeReleaseRight))
        return true;
    return askUserRelease(users, dialog,
                          {PasswordDialogMode::centrifugeRelease, centrifugeReleaseRight, centrifugeReleaseAccessEvent,
                           {QStringLiteral("Sie verfügen nicht über die notwendigen Rechte, um die"),
                            QStringLiteral("Sperre der Zentrifuge aufzuheben!")}},
                          reportUserAccessError);
}
