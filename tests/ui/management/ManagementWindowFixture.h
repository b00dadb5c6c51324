#pragma once

#include "data/InstallationSettingsClass.h"
#include "data/UserManagerClass.h"
#include "tests/support/InstalledProgramFixture.h"
#include "tests/support/RecordingHelpViewer.h"
#include "tests/support/ScriptedFileDialogs.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/ScriptedModalDialogs.h"
#include "tests/support/WindowPictures.h"
#include "ui/main/TextMessageWindow.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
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
    ASSERT_TRUE(
        UserManager->logOnUser(QStringLiteral("Administrator"), settings.initialAdministratorPassword()));
}

// A management window over a booted installation (TBase), with the administrator logged on,
// its dialogs and help answered by the test, and a picture of it saved at the test's end.
template <class TWindow, class TBase = TInstalledProgramFixture>
class TManagementWindowFixture : public TBase
{
protected:
    void SetUp() override
    {
        TBase::SetUp();
        if (this->HasFatalFailure())
            return;
        logOnTemplateAdministrator(this->programFolder());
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

    // The grid row whose key (in `keys`, one a row) is `key`, chosen as a click would.
    static void selectRow(const QStringList& keys, const QString& key,
                          const std::function<bool(int row)>& select)
    {
        const int row = int(keys.indexOf(key));
        ASSERT_GE(row, 0) << key.toStdString();
        ASSERT_TRUE(select(row)) << key.toStdString();
    }

    // A file for the open dialog to choose.
    QString writeFile(const QString& name, const QByteArray& content)
    {
        const QString path = files.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        return path;
    }

    QStringList shownTexts() const { return textsOf(this->boxes); }

    QTemporaryDir files;
    TScriptedFileDialogs fileDialogs;
    TScriptedModalDialogs modalDialogs;
    TRecordingHelpViewer help;
    std::unique_ptr<TWindow> window;
};
