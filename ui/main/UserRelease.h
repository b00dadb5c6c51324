#pragma once

#include "ui/main/UserPasswordWindow.h"

#include <QStringList>
#include <QtGlobal>
#include <functional>

class TUserManager;

// A release that a user who holds a right gives with name and password.
struct TUserRelease
{
    PasswordDialogMode mode;
    quint32 right;
    // The access-history event of a failed credential check.
    qint32 accessEvent;
    // The error box for valid credentials without the right.
    QStringList missingRightText;
};

// Asks in the password dialog until valid credentials of a user with the right are given
// (true) or the dialog is cancelled (false).  A valid check makes that user the current
// one; a failed one is reported as the access-history event, and the report may end the
// asking by rejecting the dialog.
bool askUserRelease(TUserManager& users, TWndPassword& dialog, const TUserRelease& release,
                    const std::function<void(qint32 event)>& reportUserAccessError);
