/*
 * Draws codes as barcodes with the TAsBarcode member and lets the user save them as bitmaps or
 * print them as labels. setCodes must fill the code and plain-text lists before the window is
 * shown. showEvent then lays the window out either for one code, with a preview panel and editable
 * plain text, or for several, with the controls alone. Every draw goes through Code_erzeugen,
 * which renders the code at index current into the preview image. Saving and printing loop current
 * over all codes, redraw each one and set current back to 0, so with several codes the type and
 * check boxes take effect only then.
 */
#include "ui/main/BarcodeCreatorWindow.h"

#include "data/ConfigurationHandlerClass.h"
#include "data/UserManagerClass.h"
#include "platform/MessageBoxes.h"
#include "ui/main/Barcode2.h"
#include "ui/main/ModalDialogsClass.h"
#include "ui/main/PlacedControls.h"
#include "ui/main/PrintDialogClass.h"
#include "ui/main/PrinterClass.h"

#include <QDir>
#include <QFontMetrics>
#include <QPainter>
#include <QSignalBlocker>

namespace {

constexpr int clientWidth = 365;
constexpr int previewHeight = 101;
constexpr int elementsHeight = 122;
// Where the preview draws the bars, and the bars' height without the code's text.
constexpr int previewMargin = 10;
constexpr int previewBarHeight = 40;
// Labels: seven to a page, 35 mm apart, from 20 mm in and down; bars 10 mm high with
// modules of 0.35 mm, the plain text 2 mm below them.
constexpr int labelsPerPage = 7;
constexpr double labelLeftMm = 20;
constexpr double labelTopMm = 20;
constexpr double labelPitchMm = 35;
constexpr double labelBarHeightMm = 10;
constexpr double labelModuleMm = 0.35;
constexpr double plainTextGapMm = 2;

// Font of each printed label's code and plain text, built once on first use and shared by every
// label.
const QFont& labelFont()
{
    static const QFont font(QStringLiteral("Arial"), 11);
    return font;
}

} // namespace

// Stays above other windows; the height set here is replaced by FormShow each time the window is
// shown.
TWndBarcode::TWndBarcode(QWidget* parent) : QDialog(parent, borderWithoutIcons | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("WndBarcode"));
    setWindowTitle(QStringLiteral("Barcodeerzeugung"));
    setFont(formFont());
    setFixedSize(clientWidth, 231);
    PanBarcode = placed(new QWidget(this), "PanBarcode", {0, 0, clientWidth, previewHeight});
    ImgBarcode = placed(new QLabel(PanBarcode), "ImgBarcode", {});
    PanElemente = placed(new QWidget(this), "PanElemente", {0, previewHeight, clientWidth, elementsHeight});
    buildElements();
    // Single-code saves ask for a file name through this dialog, which offers bitmap files only.
    saveDialog.request.defaultExt = QStringLiteral("*.bmp");
    saveDialog.request.filter = QStringLiteral("Bilddatei (*.bmp)|*.bmp");
}

void TWndBarcode::buildElements()
{
    CbAlternativText = placed(new QCheckBox(QStringLiteral("Alternativtext"), PanElemente),
                              "CbAlternativText", {16, 12, 100, 17});
    CbAlternativText->setChecked(true);
    EdAlternativText = placed(new QLineEdit(PanElemente), "EdAlternativText", {120, 10, 229, 21});
    placedLabel(PanElemente, "LabCodetyp", QStringLiteral("Codetyp"), {16, 44, 100, 17});
    DdCodetyp = placed(new QComboBox(PanElemente), "DdCodetyp", {120, 40, 121, 21});
    DdCodetyp->addItems({QStringLiteral("Code 128B"), QStringLiteral("2/5 interleaved"),
                         QStringLiteral("Codabar"), QStringLiteral("Code 93"), QStringLiteral("Code 39")});
    CbCodeDisplay = placed(new QCheckBox(QStringLiteral("Code anzeigen"), PanElemente), "CbCodeDisplay",
                           {256, 42, 100, 17});
    BtnSpeichern = placedButton(PanElemente, "BtnSpeichern", QStringLiteral("Speichern"), {16, 84, 75, 25});
    BtnDrucken = placedButton(PanElemente, "BtnDrucken", QStringLiteral("Drucken"), {100, 84, 75, 25});
    BtnSchliessen =
        placedButton(PanElemente, "BtnSchliessen", QStringLiteral("Schließen"), {274, 84, 75, 25});

    // Each control redraws through its handler; CodeUpdate blocks the type box's signals while it
    // resets the box, so a revert does not re-enter DdCodetypChange.
    connect(DdCodetyp, &QComboBox::currentIndexChanged, this, &TWndBarcode::DdCodetypChange);
    connect(CbAlternativText, &QCheckBox::clicked, this, &TWndBarcode::CbAlternativTextClick);
    connect(CbCodeDisplay, &QCheckBox::clicked, this, &TWndBarcode::CbCodeDisplayClick);
    connect(EdAlternativText, &QLineEdit::textChanged, this, &TWndBarcode::EdAlternativTextChange);
    connect(BtnSpeichern, &QPushButton::clicked, this, &TWndBarcode::BtnSpeichernClick);
    connect(BtnDrucken, &QPushButton::clicked, this, &TWndBarcode::BtnDruckenClick);
    connect(BtnSchliessen, &QPushButton::clicked, this, &TWndBarcode::BtnSchliessenClick);
}

void TWndBarcode::setCodes(const QStringList& newCodes, const QStringList& newPlainTexts)
{
    codes = newCodes;
    plainTexts = newPlainTexts;
}

int TWndBarcode::execute()
{
    return showModal(*this);
}

QString TWndBarcode::labelFileName(const QString& folder, const QString& code)
{
    // The extension is added before cleaning, so even a code made only of dots ends in ".bmp" and
    // cannot name a parent folder.
    QString name = code + QStringLiteral(".bmp");
    for (QChar& c : name) {
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            c = u'_';
    }
    // One pass of replace can leave a new pair, so it repeats: "a...b" becomes "a_..b" and then
    // "a__.b".
    while (name.contains(QStringLiteral("..")))
        name.replace(QStringLiteral(".."), QStringLiteral("_."));
    return QDir(folder).filePath(name);
}

void TWndBarcode::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TWndBarcode::FormShow()
{
    current = 0;
    // Zero codes also counts as single: the preview panel shows, the plain text stays empty and
    // the draw uses empty code text.
    const bool single = codes.size() < 2;
    PanBarcode->setVisible(single);
    PanElemente->move(0, single ? previewHeight : 0);
    // With several codes the window shrinks to the elements panel alone, 122 instead of 223 pixels
    // high.
    setFixedSize(clientWidth, (single ? previewHeight : 0) + elementsHeight);
    EdAlternativText->setEnabled(single);
    if (!single) {
        // Clearing can fire textChanged; EdAlternativTextChange ignores it unless there is exactly
        // one code, so plainTexts is kept.
        EdAlternativText->clear();
        return;
    }
    // When the text differs, setText fires EdAlternativTextChange, which with one code stores the
    // text and draws; CodeUpdate then draws again without reporting and records the shown type as
    // the last good one.
    EdAlternativText->setText(plainTexts.value(0));
    CodeUpdate(false, 0);
}

TBarcodeType TWndBarcode::selectedType() const
{
    return TBarcodeType(DdCodetyp->currentIndex());
}

bool TWndBarcode::Code_erzeugen()
{
    const QString plainText = plainTexts.value(current);
    // The barcode member's font measures the plain text drawn under the bars.
    const QFontMetrics metrics(barcode.font);
    const int textWidth = metrics.horizontalAdvance(plainText);
    const int textHeight = metrics.height();
    const bool codeShown = CbCodeDisplay->isChecked();
    barcode.text = codes.value(current);
    barcode.left = previewMargin;
    barcode.top = previewMargin;
    // With the code text shown its height is added, so the bars themselves keep previewBarHeight
    // pixels.
    barcode.height = codeShown ? textHeight + previewBarHeight : previewBarHeight;
    barcode.showText = codeShown ? TBarcodeOption::bcoCode : TBarcodeOption::bcoNone;
    barcode.typ = selectedType();
    try {
        // drawnSize throws EBarcodeError when the code cannot be drawn as the chosen type; preview
        // and the label then keep their last picture and false is returned.
        const QSize drawn = barcode.drawnSize();
        int h = drawn.height() + 2 * previewMargin;
        int w = drawn.width() + 2 * previewMargin;
        const bool withPlainText = CbAlternativText->isChecked();
        // A plain text wider than the bars widens the picture: bars 150 wide and text 180 wide
        // give w = 200 instead of 170.
        if (withPlainText && drawn.width() < textWidth)
            w = textWidth + 2 * previewMargin;
        QImage image(w, withPlainText ? h + textHeight : h, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        barcode.drawBarcode(painter);
        if (withPlainText) {
            painter.setFont(barcode.font);
            painter.setPen(Qt::black);
            // The text is centred across the picture, its top 5 pixels above the end of the lower
            // margin, inside the textHeight rows added to the picture.
            painter.drawText((w - textWidth) / 2, h - 5 + metrics.ascent(), plainText);
            h += textHeight;
        }
        painter.end();
        preview = image;
    } catch (const EBarcodeError&) {
        return false;
    }
    ImgBarcode->setPixmap(QPixmap::fromImage(preview));
    // Centres the picture in the preview panel: a 220 x 76 picture sits at (72, 12); a picture
    // larger than the panel gets negative offsets.
    ImgBarcode->setGeometry((clientWidth - preview.width()) / 2, (previewHeight - preview.height()) / 2,
                            preview.width(), preview.height());
    return true;
}

void TWndBarcode::reportUndrawable(const QString& code) const
{
    showError(messageLines({QStringLiteral("Der aktuelle Dateninhalt %1 kann nicht in den").arg(code),
                            QStringLiteral("gewünschten Barcode gewandelt werden. Bei einzelnen"),
                            QStringLiteral("Codetypen kann es Einschränkungen im möglichen"),
                            QStringLiteral("Zeichenvorrat geben.")}));
}

void TWndBarcode::CodeUpdate(bool report, int previousType)
{
    // Only a failed draw with report set starts the revert; at show time, with report false, a
    // failure stays silent.
    if (!Code_erzeugen() && report) {
        reportUndrawable(codes.value(current));
        {
            // The blocker keeps the revert from firing DdCodetypChange, which would start
            // CodeUpdate again.
            const QSignalBlocker quiet(DdCodetyp);
            DdCodetyp->setCurrentIndex(previousType);
        }
        // The second attempt uses the restored type; if it fails too, both errors are shown and
        // the box keeps the restored type.
        if (!Code_erzeugen())
            showError(QStringLiteral("Keine Codeerzeugung für %1 möglich!").arg(codes.value(current)));
    }
    // Records whatever type the box now shows, which after a reverted change is the restored one.
    lastGoodType = DdCodetyp->currentIndex();
}

void TWndBarcode::redrawSingleCode()
{
    // With several codes no preview is shown, so the check boxes take effect at save or print
    // time.
    if (codes.size() == 1)
        Code_erzeugen();
}

void TWndBarcode::DdCodetypChange()
{
    UserManager->resetAutoLogOffDeadline();
    // Passes the previous good type so that a code the new type cannot hold sends the box back to
    // it.
    if (codes.size() == 1)
        CodeUpdate(true, lastGoodType);
}

void TWndBarcode::CbAlternativTextClick()
{
    UserManager->resetAutoLogOffDeadline();
    redrawSingleCode();
}

void TWndBarcode::CbCodeDisplayClick()
{
    UserManager->resetAutoLogOffDeadline();
    redrawSingleCode();
}

void TWndBarcode::EdAlternativTextChange()
{
    if (codes.size() != 1)
        return;
    // The edited text becomes the single code's plain text, used by the preview, the save and the
    // labels.
    plainTexts[0] = EdAlternativText->text();
    Code_erzeugen();
}

bool TWndBarcode::saveCode(int index)
{
    QString fileName;
    if (codes.size() == 1) {
        // A cancelled file dialog counts as success, so no error is shown.
        if (!saveDialog.execute(this))
            return true;
        fileName = saveDialog.fileName;
    } else {
        // Several codes go straight to the data directory, one bitmap per code named by
        // labelFileName, with no file dialog.
        fileName = labelFileName(ConfigurationHandler->getDataDirectory(), codes[index]);
    }
    if (preview.save(fileName, "BMP"))
        return true;
    showFileNotSaved(fileName);
    return false;
}

void TWndBarcode::BtnSpeichernClick()
{
    UserManager->resetAutoLogOffDeadline();
    bool saved = true;
    // Each pass draws code current into preview before saving it; a code that cannot be drawn is
    // reported and skipped without counting as a failed save.
    for (current = 0; current < codes.size(); ++current) {
        if (!Code_erzeugen())
            reportUndrawable(codes[current]);
        else
            saved = saveCode(current) && saved;
    }
    current = 0;
    // The summary appears only for several codes and only when every drawable code was saved.
    if (codes.size() > 1 && saved)
        showInformation(
            QStringLiteral("Die Grafikdateien für alle Barcodes sind im lokalen Datenverzeichnis angelegt."));
}

void TWndBarcode::Code_drucken(int x, int y, bool withPlainText, bool withCodeText, TBarcodeType codeType,
                               int barcodeHeight)
{
    TPrinter& target = printer();
    TAsBarcode label;
    label.text = codes.value(current);
    label.left = x;
    label.top = y;
    label.height = barcodeHeight;
    // Module width in horizontal dots: at 600 dpi, 0.35 mm gives 8.27, rounded to 8.
    label.modul = millimetresToDots(target.xDpi(), labelModuleMm);
    label.showText = withCodeText ? TBarcodeOption::bcoCode : TBarcodeOption::bcoNone;
    label.typ = codeType;
    label.font = labelFont();
    QPainter& canvas = target.canvas();
    label.drawBarcode(canvas);
    if (!withPlainText)
        return;
    canvas.setFont(labelFont());
    canvas.setPen(Qt::black);
    // The gap uses the vertical resolution: at 600 dpi, 2 mm puts the text 47 dots below the bars.
    const int textTop = y + barcodeHeight + millimetresToDots(target.yDpi(), plainTextGapMm);
    // Metrics taken on the printer's paint device give the ascent in printer dots, so the text's
    // top sits at textTop.
    canvas.drawText(x, textTop + QFontMetrics(labelFont(), canvas.device()).ascent(),
                    plainTexts.value(current));
}

void TWndBarcode::printLabels()
{
    TPrinter& target = printer();
    const bool codeShown = CbCodeDisplay->isChecked();
    // At 600 dpi, 10 mm of bars is 236 dots; with the code text shown, its printer font height is
    // added, as in the preview.
    int barcodeHeight = millimetresToDots(target.yDpi(), labelBarHeightMm);
    if (codeShown)
        barcodeHeight += QFontMetrics(labelFont(), &target.settings()).height();
    int label = 0;
    for (current = 0; current < codes.size(); ++current) {
        // Code_erzeugen tests that the code can be drawn as the chosen type and refreshes the
        // preview; an undrawable code is reported and leaves no gap on the sheet.
        if (!Code_erzeugen()) {
            reportUndrawable(codes[current]);
            continue;
        }
        // The document begins with the first drawable code, so none is begun when no code can be
        // drawn; printing stops if beginDoc fails.
        if (!target.isPrinting() && !target.beginDoc(windowTitle()))
            break;
        // Label n of a page lies 20 + 35 n mm from the top, so the seventh is at 230 mm.
        Code_drucken(millimetresToDots(target.xDpi(), labelLeftMm),
                     millimetresToDots(target.yDpi(), labelTopMm + labelPitchMm * label),
                     CbAlternativText->isChecked(), codeShown, selectedType(), barcodeHeight);
        // After seven labels the document ends, and the next drawable code begins a new one
        // through beginDoc.
        if (++label == labelsPerPage) {
            target.endDoc();
            label = 0;
        }
    }
    target.endDoc();
    current = 0;
}

void TWndBarcode::BtnDruckenClick()
{
    UserManager->resetAutoLogOffDeadline();
    // Prints only when the print dialog returns true.
    if (executePrintDialog(this))
        printLabels();
}

void TWndBarcode::BtnSchliessenClick()
{
    UserManager->resetAutoLogOffDeadline();
    accept();
}
