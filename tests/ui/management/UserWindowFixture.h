#pragma once

#include "data/ProgramErrorHandlerClass.h"
#include "data/UserManagerClass.h"
#include "tests/support/FakeClock.h"
#include "tests/ui/management/ManagementWindowFixture.h"
#include "ui/management/UserManagementWindow.h"

#include <QDir>
#include <memory>

// What an administrator types for a new user, both tabs.
struct TTypedUser
{
    QString lastName = QStringLiteral("Neumann");
    QString firstName = QStringLiteral("Nina");
    bool centrifuge = true;
    QString userName = QStringLiteral("NinaN");
    // Empty: the PIN edit is left as it is.
    QString pin = {};
    QString barcode = QStringLiteral("USR100");
    int levelIndex = 1;
    bool computer = true;
    QString logOnName = QStringLiteral("nneumann");
    // Empty: the password edits are left as they are.
    QString password = QStringLiteral("Start#2026pass");
    // Items of the rights list to tick.
    QList<int> privileges{0, 1};
};

// The user window over a booted installation, driven as an administrator would, who is
// logged on; the window is shown once the test opens it.
template <class TBase>
class TUserWindowFixture : public TManagementWindowFixture<TWndUserManagement, TBase>
{
protected:
    void SetUp() override
    {
        TManagementWindowFixture<TWndUserManagement, TBase>::SetUp();
        if (this->HasFatalFailure())
            return;
        this->window = std::make_unique<TWndUserManagement>(nullptr, clock);
    }

    void select(const QString& lastName)
    {
        QStringList lastNames;
        for (const QString& line : this->window->listLines())
            lastNames << TUserEditor::parseEditListLine(line).lastName;
        this->selectRow(lastNames, lastName,
                        [this](int row) { return this->window->HGUserListSelectCell(row); });
    }

    void type(const TTypedUser& user)
    {
        TWndUserManagement& w = *this->window;
        w.EdCentrifugeLastName->setText(user.lastName);
        w.EdUserNameExit(w.EdCentrifugeLastName);
        w.EdCentrifugeFirstName->setText(user.firstName);
        w.EdUserNameExit(w.EdCentrifugeFirstName);
        if (w.CbCentrifugeUser->isChecked() != user.centrifuge)
            w.CbCentrifugeUser->click();
        if (user.centrifuge) {
            w.EdDeviceUserName->setText(user.userName);
            if (!user.pin.isEmpty()) {
                w.EdCentrifugePINEnter();
                w.EdCentrifugePIN->setText(user.pin);
                w.EdCentrifugePINExit();
            }
            w.EdUserBarcode->setText(user.barcode);
            w.CbAccessLevel->setCurrentIndex(user.levelIndex);
        }
        if (w.CbPcUser->isChecked() != user.computer)
            w.CbPcUser->click();
        if (user.computer) {
            w.EdLogOnName->setText(user.logOnName);
            if (!user.password.isEmpty()) {
                w.EdFirstPasswordEnter();
                w.EdFirstPassword->setText(user.password);
                w.EdSecondPassword->setText(user.password);
            }
            for (int item : user.privileges)
                w.LbPrivileges->item(item)->setCheckState(Qt::Checked);
        }
    }

    // The stored user (after a commit) with that barcode or log-on name.
    static TUserInformation storedUserByBarcode(const QString& barcode)
    {
        TUserInformation user;
        user.ID = UserManager->getUserIdByBarcode(barcode);
        if (user.ID == 0 || !UserManager->getUser(user))
            user.clear();
        return user;
    }

    static int versionCount(const TUserInformation& user)
    {
        TUsersDataArray versions;
        EXPECT_TRUE(UserManager->getUserHistory(user, versions));
        return int(versions.size());
    }

    TFakeClock clock{encodeDateTime(2024, 3, 5, 8, 0, 0)};
};
