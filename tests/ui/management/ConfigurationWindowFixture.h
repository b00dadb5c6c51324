#pragma once

#include "data/InstallationSettingsClass.h"
#include "data/UserManagerClass.h"
#include "tests/support/InstalledProgramFixture.h"
#include "tests/support/ScriptedFileDialogs.h"
#include "tests/support/ScriptedModalDialogs.h"
#include "tests/support/WindowPictures.h"
#include "ui/management/ConfigurationHandlerWindow.h"

#include <QDir>
#include <QTest>
#include <memory>

// The installed program with its administrator logged on and the configuration window over
// it; dialogs and the help viewer are the test's.  Pages are shown as a click in the tree
// shows them, so that what they hold is visible.
class TConfigurationWindowFixture : public TInstalledProgramFixture
{
protected:
    void SetUp() override
    {
        TInstalledProgramFixture::SetUp();
        window = std::make_unique<TWndConfigurationHandler>();
        window->openHelp = [this](const QUrl& page) { helpPages << page; };
    }

    // Also after a restart of the program objects.
    void programObjectsBooted() override
    {
        TInstallationSettings settings;
        ASSERT_TRUE(settings.load(TInstallationSettings::fileName(TProgramFolder(programFolder()))));
        ASSERT_TRUE(
            UserManager->logOnUser(QStringLiteral("Administrator"), settings.initialAdministratorPassword()));
    }

    void TearDown() override
    {
        window.reset();
        TInstalledProgramFixture::TearDown();
    }

    void open()
    {
        window->show();
        ASSERT_NE(window->workingCopy(), nullptr);
    }

    static void check(QAbstractButton* box, bool ticked)
    {
        if (box->isChecked() != ticked)
            box->click();
    }

    static void choose(QComboBox* box, int index)
    {
        box->setCurrentIndex(index);
        emit box->activated(index);
    }

    static void type(QLineEdit* edit, const QString& text)
    {
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    QStringList shownTexts() const
    {
        QStringList texts;
        for (const auto& shown : boxes.shown)
            texts << shown.text;
        return texts;
    }

    // The configuration as a file would hold it, for comparisons in memory.
    QByteArray bytesOf(const TProgramConfiguration& configuration) const
    {
        const QString file = dir.filePath(QStringLiteral("compare.config"));
        configuration.saveToFile(file);
        return readFile(file);
    }

    // A picture of the window for people to look at; nothing compares it.
    void savePicture(const QString& name) const { saveWindowPicture(*window, name); }

    TScriptedModalDialogs dialogs;
    TScriptedFileDialogs files;
    QList<QUrl> helpPages;
    std::unique_ptr<TWndConfigurationHandler> window;
};
