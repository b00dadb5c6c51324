#include "ui/main/CentrifugeRelease.h"

#include "data/UserManagerClass.h"
#include "platform/MessageBoxes.h"
#include "ui/main/UserPasswordWindow.h"

bool mayReleaseCentrifuge(TUserManager& users, TWndPassword& dialog,
                          const std::function<void(qint32 event)>& reportUserAccessError)
{
    if (users.hasRight(centrifugeReleaseRight))
        return true;
    while (dialog.ShowPasswordDialog(PasswordDialogMode::centrifugeRelease) == QDialog::Accepted) {
        if (!users.logOnUser(dialog.enteredUserName(), dialog.enteredPassword())) {
            if (reportUserAccessError)
                reportUserAccessError(centrifugeReleaseAccessEvent);
            if (dialog.result() == QDialog::Rejected)
                return false;
            continue;
        }
        if (users.userHasRight(dialog.enteredUserName(), centrifugeReleaseRight))
            return true;
        showError(messageLines({QStringLiteral("Sie verfügen nicht über die notwendigen Rechte, um die"),
                                QStringLiteral("Sperre der Zentrifuge aufzuheben!")}));
    }
    return false;
}
