// Qt's own dialogs as the program shows them: in German, and file dialogs in a folder that
// means something to the user.
#include "tests/support/BootFixture.h"
#include "tests/support/ScriptedFileDialogs.h"
#include "tests/support/WindowPictures.h"

#include "ui/main/FileDialogModelClass.h"
#include "ui/main/FileDialogsClass.h"
#include "ui/main/PrintDialogClass.h"
#include "ui/main/PrinterClass.h"
#include "ui/main/QtTranslations.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QMimeType>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeView>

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

// The file list shows when each file was changed in German, with its month's German name,
// whatever the machine's locale, and at its first opening no column cuts what it shows:
// the folders' type "Verzeichnis" and the dates whole.
// Whatever the machine's locale, the file list says when a file was changed, how large it
// is and what kind of file it is in German.
TEST_F(StandardDialogs, TheFileListShowsGermanDatesSizesAndKindsInColumnsThatCutNothing)
{
    ASSERT_TRUE(installQtTranslations());
    const QString folder = dir.filePath(QStringLiteral("Listen"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Auswertungen des Quartals")));
    QFile list(folder + QStringLiteral("/Laufliste.csv"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    ASSERT_TRUE(
        list.setFileTime(QDateTime(QDate(2025, 12, 16), QTime(10, 0)), QFileDevice::FileModificationTime));
    list.close();
    TFileDialogRequest request;
    request.initialDir = folder;
    request.filter = QStringLiteral("Tabellendatei (*.csv)|*.csv");

    const std::unique_ptr<QFileDialog> dialog = createFileDialog(TFileDialogKind::Save, nullptr, request);
    QSignalSpy folderRead(dialog->findChild<QFileSystemModel*>(), &QFileSystemModel::directoryLoaded);
    dialog->show();
    auto* files = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(files, nullptr);
    const auto row = [&](const QString& name) {
        const QModelIndexList found = files->model()->match(files->model()->index(0, 0, files->rootIndex()),
                                                            Qt::DisplayRole, name, 1, Qt::MatchExactly);
        return found.isEmpty() ? -1 : found.front().row();
    };
    // The columns are widened once the folder is read.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !folderRead.isEmpty() && row(QStringLiteral("Laufliste.csv")) >= 0; }));
    const auto cell = [&](int column) {
        return files->model()->index(row(QStringLiteral("Laufliste.csv")), column, files->rootIndex());
    };
    EXPECT_EQ(cell(1).data().toString(), QStringLiteral("0 Bytes"));
    EXPECT_EQ(cell(2).data().toString(), QStringLiteral("CSV-Dokument"));
    EXPECT_EQ(cell(3).data().toString(), QStringLiteral("16. Dez 2025 10:00"));
    // A kind the system's type database does not name in German is named by its extension.
    EXPECT_EQ(TFileDialogModel::germanTypeText(QMimeType(), QStringLiteral("qxp")), QStringLiteral("QXP-Datei"));
    for (const QModelIndex& shown :
         {cell(0), cell(1), cell(2), cell(3),
          files->model()->index(row(QStringLiteral("Auswertungen des Quartals")), 2, files->rootIndex())}) {
        SCOPED_TRACE(shown.data().toString().toStdString());
        const QAbstractItemView& view = *files;
        EXPECT_GE(files->columnWidth(shown.column()), view.sizeHintForIndex(shown).width());
    }
    for (int column = 0; column < files->header()->count(); ++column)
        EXPECT_GE(files->columnWidth(column), files->header()->sectionSizeHint(column)) << column;
    // The dialog grows until the list shows every column.
    EXPECT_TRUE(QTest::qWaitFor([&] { return files->header()->length() <= files->viewport()->width(); }))
        << "a column lies out of sight: " << files->header()->length() << " px in "
        << files->viewport()->width();
    saveWindowPicture(*dialog);
}

} // namespace
