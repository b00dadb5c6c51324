/*
 * Tests of the program's seams to the desktop: the conversion of file-dialog filters, save and
 * open dialogs, showing modal dialogs and printing text lines. Each test puts scripted answers
 * (file dialogs, modal dialogs, message boxes) or a PDF printer in place of the user and the
 * device, then checks both what the code returned and what the scripted side recorded. Scripted
 * answers are consumed in the order they were queued, and a call with nothing queued behaves as
 * cancelled.
 */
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
#include <QTimer>
#include <gtest/gtest.h>
#include <vector>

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
    // plainExtension drops a leading "*." or "." and keeps the case as given, so "TXT" stays upper
    // case.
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
    // Three outcomes are queued and used in turn: a name without an extension, a name with its own
    // extension, then a cancel.
    dialogs.answer(QStringLiteral("/tmp/meldung"));
    dialogs.answer(QStringLiteral("/tmp/meldung.log"));
    dialogs.cancel();
    ASSERT_TRUE(save.execute(nullptr));
    // The default extension is appended as given, including its case: "/tmp/meldung" becomes
    // "/tmp/meldung.TXT". A name that already has ".log" is left alone.
    EXPECT_EQ(save.fileName, QStringLiteral("/tmp/meldung.TXT"));
    ASSERT_TRUE(save.execute(nullptr));
    EXPECT_EQ(save.fileName, QStringLiteral("/tmp/meldung.log"));
    EXPECT_FALSE(save.execute(nullptr));
    ASSERT_EQ(dialogs.shown.size(), 3u);
    EXPECT_EQ(dialogs.shown[0].kind, TFileDialogKind::Save);
    EXPECT_EQ(dialogs.shown[0].request.filter, save.request.filter);

    TOpenDialog open;
    // Nothing is left queued, so the open dialog counts as cancelled, yet it is still recorded as
    // shown.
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
    // The answer runs while the dialog is visible. Clicking the button that is connected to accept
    // ends the modal run with Accepted.
    dialogs.answer([&](QDialog& shown) {
        wasVisible = shown.isVisible();
        ok->click();
    });
    EXPECT_EQ(showModal(dialog), QDialog::Accepted);
    EXPECT_TRUE(wasVisible);
    EXPECT_FALSE(dialog.isVisible());
    // No answer is queued for the second showing, so it comes back Rejected. Both showings are
    // recorded by object name.
    EXPECT_EQ(showModal(dialog), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialogs.shown, QStringList({"WndTest", "WndTest"}));
}

// Shown again, a window opens where it was when it closed, the place a person dragged it to
// included, rather than centred anew over its parent.
TEST(ModalDialogs, AWindowShownAgainOpensWhereItWasLast)
{
    QWidget owner;
    owner.setGeometry(100, 80, 700, 500);
    owner.show();
    QDialog dialog(&owner);
    dialog.setFixedSize(300, 200);
    std::vector<QRect> opened;
    std::vector<QRect> closed;
    const auto openAndClose = [&](QPoint draggedTo) {
        // The single-shot timer fires once the modal loop is running. It records where the dialog
        // opened, optionally moves it as a drag would, records where it closed, and then rejects
        // it.
        QTimer::singleShot(0, &dialog, [&] {
            opened.push_back(dialog.geometry());
            if (!draggedTo.isNull())
                dialog.move(draggedTo);
            closed.push_back(dialog.geometry());
            dialog.reject();
        });
        showModal(dialog);
    };
    openAndClose({});
    openAndClose({});
    // Round three drags the dialog to (40,30), so its closing place differs from its opening
    // place. Round four must open at that closing place, while rounds one and two open at the same
    // spot.
    openAndClose({40, 30});
    openAndClose({});
    ASSERT_EQ(opened.size(), 4u);
    EXPECT_EQ(opened[1], opened[0]);
    EXPECT_NE(closed[2], opened[2]);
    EXPECT_EQ(opened[3], closed[2]);
}

TEST(Printing, TextLinesGoOneAPrintedLineOntoAsManyPagesAsTheyNeed)
{
    QTemporaryDir folder;
    TPdfPrinter pdf(folder.path());
    QStringList lines;
    // Gives 150 lines, zero-padded to three digits ("Zeile 001 …"), each carrying an umlaut so the
    // text read back also checks the encoding.
    for (int i = 1; i <= 150; ++i)
        lines << QStringLiteral("Zeile %1 mit Umlaut ä").arg(i, 3, 10, QChar(u'0'));
    ASSERT_TRUE(
        printTextLines(printer(), QStringLiteral("Test"), lines, QFont(QStringLiteral("Courier New"), 10)));
    ASSERT_EQ(pdf.jobs.size(), 1);
    EXPECT_GE(pdfPageCount(pdf.jobs[0]), 2);
    // The text read back from the PDF must equal the input line for line and in order, with at
    // least two pages used.
    EXPECT_EQ(pdfLines(pdf.jobs[0]), lines);
}

TEST(Printing, APrinterThatCannotStartSaysSo)
{
    TScriptedMessageBoxes boxes;
    // A folder that does not exist keeps the print job from starting.
    TPdfPrinter pdf(QStringLiteral("/nonexistent/quorlane"));
    EXPECT_FALSE(printTextLines(printer(), QStringLiteral("Test"), {QStringLiteral("x")}, QFont()));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, TMessageKind::Error);
    // The failure returns false and shows exactly one error box, whose text begins with the given
    // sentence.
    EXPECT_TRUE(
        boxes.shown[0].text.startsWith(QStringLiteral("Der Druckauftrag konnte nicht gestartet werden.")));
}
