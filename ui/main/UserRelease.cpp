/*
 * Loops over the password dialog. Each OK's entries are logged on first and only then checked for
 * the right; a user without the right sees the error box and is asked again.
 */
#include "ui/main/UserRelease.h"

#include "data/UserManagerClass.h"
#include "platform/MessageBoxes.h"

bool askUserRelease(TUserManager& users, TWndPassword& dialog, const TUserRelease& release,
                    const std::function<void(qint32 event)>& reportUserAccessError)
{
    while (dialog.ShowPasswordDialog(release.mode) == QDialog::Accepted) {
        if (!users.logOnUser(dialog.enteredUserName(), dialog.enteredPassword())) {
            if (reportUserAccessError)
                reportUserAccessError(release.accessEvent);
            // The report may have rejected the dialog. Its result then ends the asking rather than
            // reopening it.
            if (dialog.result() == QDialog::Rejected)
                return false;
            continue;
        }
        if (users.userHasRight(dialog.enteredUserName(), release.right))
            return true;
        showError(messageLines(release.missingRightText));
    }
    return false;
}
