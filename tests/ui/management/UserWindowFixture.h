#pragma once

#include "data/InstallationSettingsClass.h"
#include "data/ProgramErrorHandlerClass.h"
#include "data/UserManagerClass.h"
#include "tests/support/FakeClock.h"
#include "tests/support/RecordingHelpViewer.h"
#include "tests/support/ScriptedFileDialogs.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/ScriptedModalDialogs.h"
#include "tests/support/WindowPictures.h"
#include "ui/main/TextMessageWindow.h"
#include "ui/management/UserManagementWindow.h"

#include <QDir>
#include <memory>

// The texts of the message boxes shown, in order.
inline QStringList textsOf(const TScriptedMessageBoxes& boxes)
{
    QStringList texts;
    for (const auto& shown : boxes.shown)
        texts << shown.text;
    return texts;
}

// The template's administrator, who opens the editor windows, logged on.
inline void logOnTemplateAdministrator(const QString& programFolder)
{
    TInstallationSettings settings;
    ASSERT_TRUE(settings.load(TInstallationSettings::fileName(TProgramFolder(programFolder))));
    ASSERT_TRUE(UserManager->logOnUser(QStringLiteral("Administrator"), settings.initialAdministratorPassword()));
}

// What an administrator types for a new user, both tabs.
struct TTypedUser
{
    QString lastName = QStringLiteral("Neumann");
    QString firstName = QStringLiteral("Nina");
    bool centrifuge = true;
    QString userName = QStringLiteral("NinaN");
    // Empty: the PIN edit is left as it is.
    QString pin;
    QString barcode = QStringLiteral("USR100");
    int levelIndex = 1;
    bool computer = true;
    QString logOnName = QStringLiteral("nneumann");
    QString password = QStringLiteral("Start#2026pass");
    // Items of the rights list to tick.
    QList<int> privileges{0, 1};
};

// The user window over a booted installation, driven as an administrator would, who is
// logged on; the window is shown once the test opens it.
template <class TBase>
class TUserWindowFixture : public TBase
{
protected:
    void SetUp() override
    {
        TBase::SetUp();
        if (this->HasFatalFailure())
            return;
        logOnTemplateAdministrator(this->programFolder());
        window = std::make_unique<TWndUserManagement>(nullptr, clock);
    }

    void TearDown() override
    {
        if (window) {
            saveWindowPicture(*window);
            window.reset();
        }
        TBase::TearDown();
    }

    void open() { window->show(); }

    int rowOf(const QString& lastName) const
    {
        const QStringList& lines = window->listLines();
        for (int row = 0; row < lines.size(); ++row) {
            if (TUserEditor::parseEditListLine(lines[row]).lastName == lastName)
                return row;
        }
        return -1;
    }

    void select(const QString& lastName)
    {
        const int row = rowOf(lastName);
        ASSERT_GE(row, 0) << lastName.toStdString();
        ASSERT_TRUE(window->HGUserListSelectCell(row)) << lastName.toStdString();
    }

    void type(const TTypedUser& user)
    {
        TWndUserManagement& w = *window;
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
            w.EdFirstPasswordEnter();
            w.EdFirstPassword->setText(user.password);
            w.EdSecondPassword->setText(user.password);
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

    QStringList shownTexts() const { return textsOf(this->boxes); }

    TFakeClock clock{encodeDateTime(2024, 3, 5, 8, 0, 0)};
    TScriptedFileDialogs fileDialogs;
    TScriptedModalDialogs modalDialogs;
    TRecordingHelpViewer help;
    std::unique_ptr<TWndUserManagement> window;
};
