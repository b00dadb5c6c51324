#pragma once

#include "tests/support/InstalledProgramFixture.h"
#include "tests/ui/management/UserWindowFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <memory>

// A management window over a booted installation, with the administrator logged on, its
// dialogs and help answered by the test, and a picture of it saved at the test's end.
template <class TWindow>
class TManagementWindowFixture : public TInstalledProgramFixture
{
protected:
    void SetUp() override
    {
        TInstalledProgramFixture::SetUp();
        if (HasFatalFailure())
            return;
        TInstallationSettings settings;
        ASSERT_TRUE(settings.load(TInstallationSettings::fileName(TProgramFolder(programFolder()))));
        ASSERT_TRUE(
            UserManager->logOnUser(QStringLiteral("Administrator"), settings.initialAdministratorPassword()));
    }

    void TearDown() override
    {
        if (window) {
            saveWindowPicture(*window);
            window.reset();
        }
        TInstalledProgramFixture::TearDown();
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

    QStringList shownTexts() const { return textsOf(boxes); }

    QTemporaryDir files;
    TScriptedFileDialogs fileDialogs;
    TScriptedModalDialogs modalDialogs;
    TRecordingHelpViewer help;
    std::unique_ptr<TWindow> window;
};
