#pragma once

#include "ui/main/AsBarcodeClass.h"
#include "ui/main/FileDialogsClass.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

// Turns one or more codes into barcode pictures, saves them as bitmaps and prints them as
// labels, seven to a page.  With one code the window shows its preview and lets the plain
// text under it be edited; with several it works on them all at once.
class TWndBarcode : public QDialog
{
    Q_OBJECT

public:
    explicit TWndBarcode(QWidget* parent = nullptr);

    // The codes and their plain texts, one each; at least one code.
    void setCodes(const QStringList& codes, const QStringList& plainTexts);
    // Shows the window modally; OK after "Schließen", Cancel after an automatic log-off.
    int execute();
    // The automatic log-off closes the window as "Schließen" does.
    void closeByAutoLogOff() { BtnSchliessenClick(); }

    // The bitmap file of a code in a folder: the code's characters that could leave the
    // folder or trouble a file name (path separators, "..", control characters) become '_'.
    static QString labelFileName(const QString& folder, const QString& code);

    void FormShow();
    bool Code_erzeugen();
    void Code_drucken(int x, int y, bool withPlainText, bool withCodeText, TBarcodeType codeType,
                      int barcodeHeight);
    void CodeUpdate(bool report, int previousType);
    void DdCodetypChange();
    void CbAlternativTextClick();
    void CbCodeDisplayClick();
    void EdAlternativTextChange();
    void BtnSpeichernClick();
    void BtnDruckenClick();
    void BtnSchliessenClick();

    // The preview picture of the last code drawn.
    const QImage& picture() const { return preview; }

    QWidget* PanBarcode;
    QLabel* ImgBarcode;
    QWidget* PanElemente;
    QCheckBox* CbAlternativText;
    QLineEdit* EdAlternativText;
    QComboBox* DdCodetyp;
    QCheckBox* CbCodeDisplay;
    QPushButton* BtnSpeichern;
    QPushButton* BtnDrucken;
    QPushButton* BtnSchliessen;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildElements();
    TBarcodeType selectedType() const;
    void redrawSingleCode();
    void reportUndrawable(const QString& code) const;
    bool saveCode(int index);
    void printLabels();

    QStringList codes;
    QStringList plainTexts;
    int current = 0;
    int lastGoodType = 0;
    TAsBarcode barcode;
    QImage preview;
    TSaveDialog saveDialog;
};
