#include "tests/support/PdfPrinter.h"
#include "tests/support/ScriptedFileDialogs.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/ScriptedModalDialogs.h"
#include "ui/main/FileDialogsClass.h"
#include "ui/main/ModalDialogsClass.h"
#include "ui/main/PrinterClass.h"

#include <QDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(FileDialogFilters, TheWindowsFormBecomesQtsNameFilters)
{
    struct TCase
    {
        const char* filter;
        QStringList expected;
    };
    const TCase cases[] = {
        {"Textdatei (*.txt)|*.txt|Alle Dateien (*.*)|*.*", {"Textdatei (*.txt)", "Alle Dateien (*.*)"}},
        {"Bilddatei (*.bmp)|*.bmp", {"Bilddatei (*.bmp)"}},
        {"Listen|*.csv;*.txt", {"Listen (*.csv *.txt)"}},
        {"", {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(nameFiltersOf(QString::fromUtf8(c.filter)), c.expected);
    }
    EXPECT_EQ(plainExtension(QStringLiteral("*.bmp")), QStringLiteral("bmp"));
    EXPECT_EQ(plainExtension(QStringLiteral(".csv")), QStringLiteral("csv"));
    EXPECT_EQ(plainExtension(QStringLiteral("TXT")), QStringLiteral("TXT"));
}

TEST(FileDialogs, TheDefaultExtensionGoesOnANameWithout)
{
    TScriptedFileDialogs dialogs;
    TSaveDialog save;
    save.request.defaultExt = QStringLiteral("TXT");
    save.request.filter = QStringLiteral("Textdatei (*.txt)|*.txt");
    dialogs.answer(QStringLiteral("/tmp/meldung"));
    dialogs.answer(QStringLiteral("/tmp/meldung.log"));
    dialogs.cancel();
    ASSERT_TRUE(save.execute(nullptr));
    EXPECT_EQ(save.fileName, QStringLiteral("/tmp/meldung.TXT"));
    ASSERT_TRUE(save.execute(nullptr));
    EXPECT_EQ(save.fileName, QStringLiteral("/tmp/meldung.log"));
    EXPECT_FALSE(save.execute(nullptr));
    ASSERT_EQ(dialogs.shown.size(), 3u);
    EXPECT_EQ(dialogs.shown[0].kind, TFileDialogKind::Save);
    EXPECT_EQ(dialogs.shown[0].request.filter, save.request.filter);

    TOpenDialog open;
    EXPECT_FALSE(open.execute(nullptr));
    EXPECT_EQ(dialogs.shown.back().kind, TFileDialogKind::Open);
}

TEST(ModalDialogs, AnAnswerActsOnTheShownWindowAndAnUnansweredOneIsCancelled)
{
    TScriptedModalDialogs dialogs;
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("WndTest"));
    auto* ok = new QPushButton(&dialog);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    bool wasVisible = false;
    dialogs.answer([&](QDialog& shown) {
        wasVisible = shown.isVisible();
        ok->click();
    });
    EXPECT_EQ(showModal(dialog), QDialog::Accepted);
    EXPECT_TRUE(wasVisible);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(showModal(dialog), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialogs.shown, QStringList({"WndTest", "WndTest"}));
}

TEST(Printing, TextLinesGoOneAPrintedLineOntoAsManyPagesAsTheyNeed)
{
    QTemporaryDir folder;
    TPdfPrinter pdf(folder.path());
    QStringList lines;
    for (int i = 1; i <= 150; ++i)
        lines << QStringLiteral("Zeile %1 mit Umlaut ä").arg(i, 3, 10, QChar(u'0'));
    ASSERT_TRUE(
        printTextLines(printer(), QStringLiteral("Test"), lines, QFont(QStringLiteral("Courier New"), 10)));
    ASSERT_EQ(pdf.jobs.size(), 1);
    EXPECT_GE(pdfPageCount(pdf.jobs[0]), 2);
    EXPECT_EQ(pdfLines(pdf.jobs[0]), lines);
}

TEST(Printing, APrinterThatCannotStartSaysSo)
{
    TScriptedMessageBoxes boxes;
    TPdfPrinter pdf(QStringLiteral("/nonexistent/quorlane"));
    EXPECT_FALSE(printTextLines(printer(), QStringLiteral("Test"), {QStringLiteral("x")}, QFont()));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, TMessageKind::Error);
    EXPECT_TRUE(
        boxes.shown[0].text.startsWith(QStringLiteral("Der Druckauftrag konnte nicht gestartet werden.")));
}
