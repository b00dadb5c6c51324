/*
 * Drives the barcode window and the information window inside the installed-program fixture, with
 * scripted file, print and modal dialogs and a PDF printer, so no dialog waits for a person. A
 * test opens the window through setCodes and show, clicks its controls, and reads the message
 * boxes, file requests and printed jobs that the scripts recorded. Printed jobs are checked
 * through their text lines and the word positions read from the PDF.
 */
#include "tests/support/InstalledProgramFixture.h"
#include "tests/support/PdfPrinter.h"
#include "tests/support/ScriptedFileDialogs.h"
#include "tests/support/ScriptedModalDialogs.h"
#include "tests/support/ScriptedPrintDialogs.h"
#include "ui/main/BarcodeCreatorWindow.h"
#include "ui/main/InformationWindow.h"

#include <QRegularExpression>
#include <map>
#include <memory>

namespace {

// %1 takes the code that could not be converted; the lines break with CR LF, as the window's
// message does.
const QString undrawable = QStringLiteral("Der aktuelle Dateninhalt %1 kann nicht in den\r\n"
                                          "gewünschten Barcode gewandelt werden. Bei einzelnen\r\n"
                                          "Codetypen kann es Einschränkungen im möglichen\r\n"
                                          "Zeichenvorrat geben.");

class BarcodeWindowTest : public TInstalledProgramFixture
{
protected:
    // The window is created after the fixture's own SetUp and destroyed before its TearDown, so it
    // exists only while the installed program's state does.
    void SetUp() override
    {
        TInstalledProgramFixture::SetUp();
        window = std::make_unique<TWndBarcode>();
    }

    void TearDown() override
    {
        window.reset();
        TInstalledProgramFixture::TearDown();
    }

    void open(const QStringList& codes, const QStringList& plainTexts)
    {
        window->setCodes(codes, plainTexts);
        window->show();
    }

    // The top of each word with the prefix in a printed job, in points from the page's top.
    static std::map<QString, double> wordTops(const QString& job, const QString& prefix)
    {
        // Captures each word's yMin and text; if the same text appears twice, the later top
        // overwrites the earlier one in the map.
        static const QRegularExpression word(QStringLiteral(
            "<word xMin=\"[\\d.]+\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"[\\d.]+\">([^<]*)</word>"));
        std::map<QString, double> tops;
        for (auto match = word.globalMatch(pdfWordBoxes(job)); match.hasNext();) {
            const QRegularExpressionMatch found = match.next();
            if (found.captured(2).startsWith(prefix))
                tops[found.captured(2)] = found.captured(1).toDouble();
        }
        return tops;
    }

    // 72 points per inch over 25.4 mm per inch, about 2.835 points per millimetre.
    static constexpr double pointsPerMm = 72 / 25.4;

    QTemporaryDir output;
    TScriptedFileDialogs files;
    TScriptedPrintDialogs printDialogs;
    std::unique_ptr<TWndBarcode> window;
};

} // namespace

TEST_F(BarcodeWindowTest, OneCodeShowsItsPreviewAndSeveralDoNot)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Barcodeerzeugung"));
    EXPECT_EQ(window->DdCodetyp->currentText(), QStringLiteral("Code 128B"));
    EXPECT_EQ(window->DdCodetyp->count(), 5);
    EXPECT_EQ(window->DdCodetyp->itemText(4), QStringLiteral("Code 39"));
    EXPECT_TRUE(window->CbAlternativText->isChecked());

    open({QStringLiteral("USR001")}, {QStringLiteral("Anna Berger")});
    // With one code the preview panel is shown, and the window is 101 pixels taller than the 365
    // by 122 of the several-code case below.
    EXPECT_EQ(window->size(), QSize(365, 223));
    EXPECT_TRUE(window->PanBarcode->isVisible());
    EXPECT_TRUE(window->EdAlternativText->isEnabled());
    EXPECT_EQ(window->EdAlternativText->text(), QStringLiteral("Anna Berger"));
    EXPECT_FALSE(window->picture().isNull());
    window->hide();

    open({QStringLiteral("USR001"), QStringLiteral("USR002"), QStringLiteral("USR003")}, {"A", "B", "C"});
    EXPECT_EQ(window->size(), QSize(365, 122));
    EXPECT_FALSE(window->PanBarcode->isVisible());
    EXPECT_FALSE(window->EdAlternativText->isEnabled());
    EXPECT_TRUE(window->EdAlternativText->text().isEmpty());
}

TEST_F(BarcodeWindowTest, ATypeThatCannotHoldTheCodeIsReportedAndUndone)
{
    open({QStringLiteral("USR001")}, {QStringLiteral("Anna Berger")});
    // Index 3 (Code 93) takes USR001 without a message. Index 1 (interleaved 2/5) cannot hold it,
    // so one error box appears and the type returns to index 3.
    window->DdCodetyp->setCurrentIndex(3);
    ASSERT_TRUE(boxes.shown.empty());
    window->DdCodetyp->setCurrentIndex(1);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, TMessageKind::Error);
    EXPECT_EQ(boxes.shown[0].text, undrawable.arg(QStringLiteral("USR001")));
    EXPECT_EQ(window->DdCodetyp->currentIndex(), 3);
}

TEST_F(BarcodeWindowTest, APlainTextWiderThanTheBarsWidensThePicture)
{
    const QString wide = QStringLiteral("Ein sehr langer Alternativtext unter einem kurzen Code");
    open({QStringLiteral("1")}, {wide});
    const QFontMetrics metrics(QFont(QStringLiteral("Tahoma"), 8));
    const int bars = TAsBarcode{QStringLiteral("1")}.drawnSize().width();
    ASSERT_LT(bars, metrics.horizontalAdvance(wide));
    // When the plain text is wider than the bars, the picture's width follows the text plus 20
    // pixels. Its height is 40 for the bars, 20 more, and one line of 8-point Tahoma.
    EXPECT_EQ(window->picture().width(), metrics.horizontalAdvance(wide) + 20);
    EXPECT_EQ(window->picture().height(), 40 + 20 + metrics.height());

    // Turning the plain text off shrinks the picture to the bars plus 20 by 60. Turning on the
    // code display then adds one text line of height.
    window->CbAlternativText->click();
    EXPECT_EQ(window->picture().size(), QSize(bars + 20, 60));
    window->CbCodeDisplay->click();
    EXPECT_EQ(window->picture().size(), QSize(bars + 20, 60 + metrics.height()));
}

TEST_F(BarcodeWindowTest, SavingSeveralCodesWritesABitmapForEachIntoTheDataFolder)
{
    open({QStringLiteral("USR001"), QStringLiteral("USR002"), QStringLiteral("AB/12")}, {"A", "B", "C"});
    window->BtnSpeichern->click();
    // With several codes no file dialog is shown; each bitmap is named after its code in the data
    // directory.
    EXPECT_TRUE(files.shown.empty());
    const QDir data(ConfigurationHandler->getDataDirectory());
    // "AB/12" is saved as AB_12.bmp: the slash becomes an underscore, so the file stays in the
    // data folder.
    for (const char* name : {"USR001.bmp", "USR002.bmp", "AB_12.bmp"})
        EXPECT_FALSE(QImage(data.filePath(QLatin1String(name))).isNull()) << name;
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, TMessageKind::Information);
    EXPECT_EQ(
        boxes.shown[0].text,
        QStringLiteral("Die Grafikdateien für alle Barcodes sind im lokalen Datenverzeichnis angelegt."));
}

TEST_F(BarcodeWindowTest, SavingOneCodeAsksForTheFile)
{
    open({QStringLiteral("PRG001")}, {QStringLiteral("Plasma")});
    // The first click is cancelled and writes nothing. The second is given a name without a
    // suffix; the only file in the folder is etikett.bmp, at the picture's size.
    files.cancel();
    window->BtnSpeichern->click();
    files.answer(output.filePath(QStringLiteral("etikett")));
    window->BtnSpeichern->click();
    ASSERT_EQ(files.shown.size(), 2u);
    EXPECT_EQ(files.shown[1].request.filter, QStringLiteral("Bilddatei (*.bmp)|*.bmp"));
    EXPECT_EQ(QImage(output.filePath(QStringLiteral("etikett.bmp"))).size(), window->picture().size());
    EXPECT_EQ(QDir(output.path()).entryList(QDir::Files).size(), 1);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(BarcodeWindowTest, LabelFileNamesStayInTheFolder)
{
    struct TCase
    {
        const char* code;
        const char* name;
    };
    // Slashes, backslashes and tabs become underscores, as does a dot at the start or end of the
    // code, while an inner dot stays. For example, "../etc/passwd" becomes "_._etc_passwd".
    const TCase cases[] = {
        {"USR001", "USR001.bmp"}, {"../etc/passwd", "_._etc_passwd.bmp"}, {"a\\b", "a_b.bmp"},
        {"x.", "x_.bmp"},         {"tab\there", "tab_here.bmp"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(TWndBarcode::labelFileName(QStringLiteral("/daten/"), QString::fromLatin1(c.code)),
                  QStringLiteral("/daten/") + QLatin1String(c.name));
    }
}

TEST_F(BarcodeWindowTest, EachSymbologyPrintsItsCodeTextAndThePlainText)
{
    TPdfPrinter pdf(output.path());
    open({QStringLiteral("12345")}, {QStringLiteral("Probe")});
    // With the code display on, each job has two lines: the text under the bars, then the plain
    // text.
    window->CbCodeDisplay->click();
    // The expected texts follow the combo box's order: interleaved 2/5 pads 12345 with a leading
    // 0, Codabar adds A and B, and Code 39 adds asterisks.
    const char* texts[] = {"12345", "012345", "A12345B", "12345", "*12345*"};
    for (int type = 0; type < 5; ++type) {
        SCOPED_TRACE(type);
        window->DdCodetyp->setCurrentIndex(type);
        printDialogs.answer(true);
        window->BtnDrucken->click();
        ASSERT_EQ(pdf.jobs.size(), type + 1);
        EXPECT_EQ(pdfLines(pdf.jobs.back()),
                  QStringList({QLatin1String(texts[type]), QStringLiteral("Probe")}));
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(BarcodeWindowTest, NineLabelsMakeTwoJobsOfSevenAndTwo)
{
    TPdfPrinter pdf(output.path());
    QStringList codes;
    QStringList plainTexts;
    for (int i = 1; i <= 9; ++i) {
        codes << QStringLiteral("100000%1").arg(i);
        plainTexts << QStringLiteral("Etikett%1").arg(i);
    }
    open(codes, plainTexts);
    printDialogs.answer(true);
    window->BtnDrucken->click();
    // The nine labels come out as two jobs: Etikett1 to Etikett7 in the first, Etikett8 and
    // Etikett9 in the second.
    ASSERT_EQ(pdf.jobs.size(), 2);
    const std::map<QString, double> first = wordTops(pdf.jobs[0], QStringLiteral("Etikett"));
    const std::map<QString, double> second = wordTops(pdf.jobs[1], QStringLiteral("Etikett"));
    ASSERT_EQ(first.size(), 7u);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second.begin()->first, QStringLiteral("Etikett8"));
    // Labels at 20, 55, ..., 230 mm: the plain text 10 mm bars and 2 mm below each.
    const double pageTop = pdf.settings().pageLayout().paintRect(QPageLayout::Point).top();
    for (int i = 0; i < 7; ++i) {
        // Label i starts 20 + 35·i mm below the printable area's top, and its plain text a further
        // 12 mm down. For i = 2 that is 20 + 70 + 12 = 102 mm, about 289 points, within 2 points.
        const double expected = pageTop + (20 + 35 * i + 10 + 2) * pointsPerMm;
        EXPECT_NEAR(first.at(QStringLiteral("Etikett%1").arg(i + 1)), expected, 2.0) << i;
    }
    // The second job keeps the same 35 mm pitch between its two labels.
    EXPECT_NEAR(second.at(QStringLiteral("Etikett9")) - second.at(QStringLiteral("Etikett8")),
                35 * pointsPerMm, 0.5);
}

TEST_F(BarcodeWindowTest, ClosingAnswersOk)
{
    TScriptedModalDialogs dialogs;
    window->setCodes({QStringLiteral("USR001")}, {QStringLiteral("Anna")});
    // The first run closes through the window's own close button and the second through the
    // auto-log-off path; both must leave execute() with Accepted.
    dialogs.answer([](QDialog& shown) { static_cast<TWndBarcode&>(shown).BtnSchliessen->click(); });
    EXPECT_EQ(window->execute(), QDialog::Accepted);
    dialogs.answer([](QDialog& shown) { static_cast<TWndBarcode&>(shown).closeByAutoLogOff(); });
    EXPECT_EQ(window->execute(), QDialog::Accepted);
    // The scripted dialogs record the object name of each dialog they were given.
    EXPECT_EQ(dialogs.shown, QStringList({"WndBarcode", "WndBarcode"}));
}

TEST(InformationWindow, NamesTheProgramAndItsBuild)
{
    TScriptedModalDialogs dialogs;
    TWndInformation information;
    EXPECT_EQ(information.windowTitle(), QStringLiteral("Information"));
    EXPECT_EQ(information.size(), QSize(403, 190));
    bool shown = false;
    // The callback runs while the dialog is shown, so the labels are read in that state. It
    // accepts nothing, and execute() returns Rejected.
    dialogs.answer([&](QDialog&) {
        shown = true;
        EXPECT_EQ(information.LabProgramm->text(), QStringLiteral("Quorlane Plus V2.10.2"));
        EXPECT_EQ(information.LabBuild->text(), QStringLiteral("Build ID: 1346219"));
    });
    EXPECT_EQ(information.execute(), QDialog::Rejected);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(TWndInformation::BmpKestrovaLogo().isNull());
}
