// Qt's own dialogs as the program shows them: in German, and file dialogs in a folder that
// means something to the user.
#include "tests/support/BootFixture.h"
#include "tests/support/ScriptedFileDialogs.h"

#include "ui/main/FileDialogsClass.h"
#include "ui/main/PrintDialogClass.h"
#include "ui/main/PrinterClass.h"
#include "ui/main/QtTranslations.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

class StandardDialogs : public TBootFixture
{
protected:
    // The texts of the labels and buttons of the dialog that `open` shows, which is then
    // cancelled.
    static QStringList textsOfShownDialog(const std::function<void()>& open)
    {
        QStringList texts;
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog)
                return;
            texts << dialog->windowTitle();
            for (const QLabel* label : dialog->findChildren<QLabel*>())
                texts << label->text();
            for (const QPushButton* button : dialog->findChildren<QPushButton*>())
                texts << button->text();
            static_cast<QDialog*>(dialog)->reject();
        });
        open();
        return texts;
    }
};

TEST_F(StandardDialogs, FileAndPrintDialogsSpeakGerman)
{
    ASSERT_TRUE(installQtTranslations());
    TSaveDialog save;
    save.request.title = QStringLiteral("Speichern unter");
    save.request.filter = QStringLiteral("Textdatei (*.txt)|*.txt");
    const QStringList file = textsOfShownDialog([&] { EXPECT_FALSE(save.execute(nullptr)); });
    ASSERT_FALSE(file.isEmpty()) << "no file dialog showed";
    EXPECT_TRUE(file.contains(QStringLiteral("Datei&name:")) || file.contains(QStringLiteral("Dateiname:")))
        << file.join(u'|').toStdString();
    EXPECT_TRUE(file.contains(QStringLiteral("Abbrechen"))) << file.join(u'|').toStdString();
    EXPECT_FALSE(file.contains(QStringLiteral("File &name:")));

    const QStringList print = textsOfShownDialog([] { EXPECT_FALSE(executePrintDialog(nullptr)); });
    ASSERT_FALSE(print.isEmpty()) << "no print dialog showed";
    EXPECT_TRUE(print.contains(QStringLiteral("Drucken"))) << print.join(u'|').toStdString();
    EXPECT_FALSE(print.contains(QStringLiteral("Print")));
    EXPECT_FALSE(print.contains(QStringLiteral("&Options >>")));
}

TEST_F(StandardDialogs, FileDialogsStartInTheirFolderElseInTheDataFolder)
{
    installDataFolder();
    TScriptedFileDialogs dialogs;
    const QString own = dir.filePath(QStringLiteral("Importe"));
    ASSERT_TRUE(QDir().mkpath(own));
    const struct
    {
        const char* name;
        QString initialDir;
        QString shown;
    } cases[] = {
        {"none named", QString(), ConfigurationHandler->getDataDirectory()},
        {"its own", own, own},
        {"one that is gone", dir.filePath(QStringLiteral("weg")), ConfigurationHandler->getDataDirectory()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TOpenDialog open;
        open.request.initialDir = c.initialDir;
        open.execute(nullptr);
        ASSERT_FALSE(dialogs.shown.empty());
        EXPECT_EQ(dialogs.shown.back().request.initialDir, c.shown);
    }
}

} // namespace
