/*
 * Exercises the message viewer through its widgets: its fixed captions and size, how a text splits
 * into lines and is saved byte for byte or printed line by line, how run-cycle messages reach it
 * through the program's run windows, how it widens for long lines and keeps clear of the run
 * storage warning, and how its stay-on-top flag gives way to modal dialogs opened after it. The
 * fixture scripts the file, print and message dialogs, so each test queues its answers before the
 * click that opens one and afterwards reads what was shown.
 */
#include "ui/main/TextMessageWindow.h"
#include "tests/support/FileModes.h"
#include "tests/support/PdfPrinter.h"
#include "tests/support/ScriptedFileDialogs.h"
#include "tests/support/ScriptedMessageBoxes.h"
#include "tests/support/ScriptedPrintDialogs.h"
#include "ui/main/BagDataInputWindow.h"
#include "ui/main/FieldbusDeviceAccessClass.h"
#include "ui/main/ProgramRunWindowsClass.h"
#include "ui/main/RunProcessingWarningWindow.h"
#include "tests/support/WindowPictures.h"

#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

class TextMessageTest : public ::testing::Test
{
protected:
    // Gives an empty array when the file cannot be opened, so a file that was never written
    // compares as empty.
    QByteArray readFile(const QString& name) const
    {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir folder;
    TWndTextMessage window;
    // Each test queues answers on these before the click that opens a dialog, and their shown
    // lists record every dialog that came up.
    TScriptedFileDialogs files;
    TScriptedPrintDialogs printDialogs;
    TScriptedMessageBoxes boxes;
};

} // namespace

TEST_F(TextMessageTest, AReadOnlyViewerWithItsButtons)
{
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Systemmeldung"));
    EXPECT_EQ(window.size(), QSize(479, 329));
    EXPECT_EQ(window.minimumSize(), QSize(427, 276));
    // Stays above other windows but has no title-bar close button; BtnClose hides it, as the end
    // of this test checks.
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(window.TextMessage->isReadOnly());
    // No caret: the text can only be selected with the mouse.
    EXPECT_EQ(window.TextMessage->textInteractionFlags(), Qt::TextSelectableByMouse);
    EXPECT_EQ(window.BtnSave->text(), QStringLiteral("Speichern"));
    EXPECT_EQ(window.BtnPrint->text(), QStringLiteral("Drucken"));
    EXPECT_EQ(window.BtnClose->text(), QStringLiteral("Schließen"));

    // showText is expected to make the window visible, unlike setText in the later tests, which is
    // never checked for that.
    window.showText(QStringLiteral("eins\r\nzwei"));
    EXPECT_TRUE(window.isVisible());
    window.BtnClose->click();
    EXPECT_FALSE(window.isVisible());
}

// The saved text is the user's alone, however open the umask.
TEST_F(TextMessageTest, SavesTheLinesByteForByte)
{
    // Held for the whole test, so the file is created while it is in force.
    const TOpenUmask umask;
    window.setText(QStringLiteral("Zentrifuge 1: Unwucht\r\nDrehzahl 3000 U/min, Tür geöffnet\r\n\r\nEnde"));
    const QString name = folder.filePath(QStringLiteral("meldung"));
    // The scripted answer has no extension; the file is expected at that name plus .TXT, the
    // dialog's default extension checked below.
    files.answer(name);
    window.BtnSave->click();
    // Every line ends in CR LF, the last one included, although the text had none after it, and ü
    // and ö are one byte each, as in Latin-1.
    EXPECT_EQ(readFile(name + QStringLiteral(".TXT")),
              QByteArray("Zentrifuge 1: Unwucht\r\nDrehzahl 3000 U/min, T\xFCr ge\xF6"
                         "ffnet\r\n\r\nEnde\r\n"));
    // 0600 means read and write for the owner and nothing for group or others.
    EXPECT_EQ(permissionBits(name + QStringLiteral(".TXT")), 0600);
    ASSERT_EQ(files.shown.size(), 1u);
    EXPECT_EQ(files.shown[0].kind, TFileDialogKind::Save);
    EXPECT_EQ(files.shown[0].request.defaultExt, QStringLiteral("TXT"));
    // The filter is label and pattern pairs, all separated by bars.
    EXPECT_EQ(files.shown[0].request.filter,
              QStringLiteral("Textdatei (*.txt)|*.txt|Alle Dateien (*.*)|*.*"));
    // A successful save shows no message box.
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(TextMessageTest, ABreakAtTheEndClosesTheLastLine)
{
    // The raw text, and the lines the window is expected to split it into.
    struct TCase
    {
        const char* text;
        QStringList lines;
    };
    // A trailing break closes the last line instead of opening an empty one: "eins\r\nzwei\r\n"
    // gives two lines, "eins\n\n" gives eins and one empty line, and an empty text gives none; a
    // lone CR or LF breaks a line as CR LF does.
    const TCase cases[] = {
        {"", {}},
        {"eins", {"eins"}},
        {"eins\r\nzwei\r\n", {"eins", "zwei"}},
        {"eins\n\n", {"eins", ""}},
        {"eins\rzwei", {"eins", "zwei"}},
    };
    for (const TCase& c : cases) {
        // Names the failing text in the report.
        SCOPED_TRACE(c.text);
        window.setText(QString::fromLatin1(c.text));
        EXPECT_EQ(window.lines(), c.lines);
    }
    // With no lines the saved content is empty, not a lone line break.
    EXPECT_TRUE(TWndTextMessage::fileContent({}).isEmpty());
}

TEST_F(TextMessageTest, CancelSavesNothingAndAFileThatCannotBeWrittenIsReported)
{
    window.setText(QStringLiteral("x"));
    // Cancelling must leave the temporary folder empty and raise no message.
    files.cancel();
    window.BtnSave->click();
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
    EXPECT_TRUE(boxes.shown.empty());

    // The subfolder fehlt is never created, so this file cannot be opened for writing.
    const QString unwritable = folder.filePath(QStringLiteral("fehlt/meldung.txt"));
    files.answer(unwritable);
    window.BtnSave->click();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, TMessageKind::Error);
    // The error's text ends with the path that could not be written.
    EXPECT_TRUE(boxes.shown[0].text.endsWith(unwritable));
}

TEST_F(TextMessageTest, PrintsOneLineForEachLineInOrder)
{
    // Each printed job is recorded in pdf.jobs and read back with pdfLines.
    TPdfPrinter pdf(folder.path());
    const QStringList lines{QStringLiteral("Zentrifuge 2"), QStringLiteral("Fehler 17: Deckel offen"),
                            QStringLiteral("Lauf abgebrochen")};
    window.setText(lines.join(QStringLiteral("\r\n")));
    // A declined print dialog must produce no job.
    printDialogs.answer(false);
    window.BtnPrint->click();
    EXPECT_TRUE(pdf.jobs.isEmpty());
    printDialogs.answer(true);
    window.BtnPrint->click();
    ASSERT_EQ(pdf.jobs.size(), 1);
    // Each line of the text becomes one printed line, in the same order.
    EXPECT_EQ(pdfLines(pdf.jobs[0]), lines);
    // The dialog came up for both clicks, the declined one included.
    EXPECT_EQ(printDialogs.shown, 2);
}

TEST_F(TextMessageTest, TheFieldbusRunUnitsMessagesAppearInTheViewer)
{
    // A device access with no devices is enough to build the bag input window that
    // TProgramRunWindows takes beside the viewer.
    TFieldbusDeviceAccess noDevices;
    TWndBeutelInput bagInput(noDevices);
    TProgramRunWindows runWindows(window, bagInput);
    // The calls go through the TFieldbusRunWindows reference, the interface the run unit sees.
    TFieldbusRunWindows& windows = runWindows;
    windows.showTextMessage(
        QStringLiteral("Interner Fehler:\r\nDas Programm konnte die benötigte Profildatei "
                       "<K4.prf> nicht finden."));
    EXPECT_TRUE(window.isVisible());
    // The CR LF splits the message into two lines, and the angle brackets survive as plain text.
    EXPECT_EQ(window.lines(),
              QStringList(
                  {QStringLiteral("Interner Fehler:"),
                   QStringLiteral("Das Programm konnte die benötigte Profildatei <K4.prf> nicht finden.")}));
}

namespace {

// The run cycle's message about unchecked curves, with its lines as the run cycle breaks them.
const QString uncheckedCurves = QStringLiteral(
    "Die Drehzahlkurven des Laufs an Busadresse 1 (Prozessstart 16.12.2026 10:00) wurden nicht\r\n"
    "geprüft: Die Datenbank war bis zum Laufende gesperrt, so dass die Profildatei\r\n"
    "nicht bestimmt werden konnte.");

// How many lines the viewer shows for each of its text's lines.
QList<int> shownLinesPerLine(const TWndTextMessage& window)
{
    QList<int> shown;
    // One entry per text block, holding the block's laid-out line count, or zero for a block with
    // no layout yet; a block wrapped at the window's edge counts more than one.
    for (QTextBlock block = window.TextMessage->document()->begin(); block.isValid(); block = block.next())
        shown << (block.layout() ? block.layout()->lineCount() : 0);
    return shown;
}

} // namespace

// A message with lines longer than the window's design: the window widens until each line
// shows as one, with no horizontal scroll bar; a line longer than the screen wraps at the
// window's edge.
TEST_F(TextMessageTest, EveryLineShowsWholeWithoutScrollingSideways)
{
    // Available width of the primary screen; the window's frame must fit within it.
    const int screenWidth = QGuiApplication::primaryScreen()->availableGeometry().width();
    // An empty shownLines marks the case whose single line has to wrap.
    const struct
    {
        const char* name;
        QString text;
        QList<int> shownLines;
    } cases[] = {
        {"the unchecked curves", uncheckedCurves, {1, 1, 1}},
        {"a line longer than the screen", QStringLiteral("Befund ").repeated(400), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A viewer of its own for each case, so the width one case grew to does not carry into the
        // next.
        TWndTextMessage viewer;
        viewer.showText(c.text);
        // Layout and geometry are only settled once the window is exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
        // Spaces in the case name become hyphens in the picture's name.
        saveWindowPicture(viewer, QString::fromLatin1(c.name).replace(u' ', u'-'));
        EXPECT_FALSE(viewer.TextMessage->horizontalScrollBar()->isVisible());
        EXPECT_LE(viewer.frameGeometry().width(), screenWidth);
        const QList<int> shown = shownLinesPerLine(viewer);
        // "Befund " repeated 400 times is one 2800-character line with no break, so one block that
        // wraps into several shown lines.
        if (c.shownLines.isEmpty()) {
            ASSERT_EQ(shown.size(), 1);
            EXPECT_GT(shown.front(), 1);
        } else {
            // Each of the three lines of uncheckedCurves fits on one shown line.
            EXPECT_EQ(shown, c.shownLines);
        }
    }
}

// The run cycle's message and the warning that its run could not be stored come at the same
// moment: whichever shows first, neither covers the other.
TEST_F(TextMessageTest, TheRunCyclesMessageAndTheRunStorageWarningStandApart)
{
    // Both orders are tried, each with fresh windows.
    for (const bool messageFirst : {true, false}) {
        SCOPED_TRACE(messageFirst ? "the message first" : "the warning first");
        TFieldbusDeviceAccess noDevices;
        TWndBeutelInput bagInput(noDevices);
        TWndTextMessage viewer;
        TWndRunProcessingWarning warning;
        // Unlike the earlier run windows, these are given the warning window, so
        // showRunStoreWarning has a window to show.
        TProgramRunWindows runWindows(viewer, bagInput, &warning);
        TFieldbusRunWindows& windows = runWindows;
        if (messageFirst)
            windows.showTextMessage(uncheckedCurves);
        windows.showRunStoreWarning(QStringLiteral("Fehler bei der Speicherung von Laufdaten!"));
        if (!messageFirst)
            windows.showTextMessage(uncheckedCurves);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&warning));
        // On failure, both windows' top-left corners are printed.
        EXPECT_FALSE(viewer.frameGeometry().intersects(warning.frameGeometry()))
            << viewer.frameGeometry().x() << "," << viewer.frameGeometry().y() << " and "
            << warning.frameGeometry().x() << "," << warning.frameGeometry().y();
        // The message still splits into its three lines.
        EXPECT_EQ(viewer.lines().size(), 3);
    }
}

// On top of the program's windows, but not of a dialog or question opened after it, whose
// buttons it would cover: those stand above it until the last of them is answered.  A dialog
// open before it, or opened over it, leaves it on top, and the one it was shown over lets its
// buttons work.
TEST_F(TextMessageTest, GivesWayToTheDialogsOpenedAfterItUntilTheyAreAnswered)
{
    // Reads the native window's flags rather than the widget's, so the check sees what the window
    // system was given.
    const auto onTop = [&] { return window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint); };
    QWidget main;
    main.show();
    // Modal and open before the viewer is shown, so it must not push the viewer down.
    QDialog openBefore(&main);
    openBefore.setModal(true);
    openBefore.show();
    window.showUnasked(uncheckedCurves);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(onTop());

    // A modal dialog opened after the viewer, as a save dialog would be, takes the top away.
    QDialog saveAs(&openBefore);
    saveAs.setModal(true);
    saveAs.show();
    EXPECT_FALSE(onTop());
    // The question's parent is saveAs, so it is one more dialog opened after the viewer.
    QMessageBox question(QMessageBox::Question, QStringLiteral("Bestätigung"), QStringLiteral("Ersetzen?"),
                         QMessageBox::Yes | QMessageBox::No, &saveAs);
    question.show();
    // Hiding saveAs alone is not enough while its question is still open.
    saveAs.hide();
    EXPECT_FALSE(onTop()) << "the question is still open";
    question.hide();
    EXPECT_TRUE(onTop());

    // A modal dialog whose parent is the viewer itself leaves the viewer on top.
    QDialog overIt(&window);
    overIt.setModal(true);
    overIt.show();
    EXPECT_TRUE(onTop());
    overIt.hide();
    // Closed and shown again while a dialog opened after it is still open.
    saveAs.show();
    // click() works without an input event, so it closes the viewer even though modal saveAs is
    // open.
    window.BtnClose->click();
    // Shown again after saveAs, so saveAs now counts as opened before it and the viewer stays on
    // top.
    window.showUnasked(uncheckedCurves);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(onTop());
    // A real mouse event, unlike click(), is subject to modal blocking, and the viewer must still
    // take it.
    QTest::mouseClick(window.BtnClose, Qt::LeftButton);
    EXPECT_FALSE(window.isVisible()) << "the dialog it was shown over blocks it";
}
