#pragma once

#include "ui/main/FileDialogsClass.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>

// The read-only text viewer of device messages and record histories: callers put the
// lines in and show it modeless; the operator saves them to a text file, prints them or
// closes it.  Created once and reused.  It stays on top of the program's windows, takes
// clicks while the modal window it was shown over is open, and gives way to the dialogs and
// questions opened after it (`TOnTopStanding`).
class TWndTextMessage : public QDialog
{
    Q_OBJECT

public:
    explicit TWndTextMessage(QWidget* parent = nullptr);

    // The memo's lines; CR LF, LF or CR separate lines in `text`.
    void setText(const QString& text);
    QStringList lines() const;
    // Puts the text in and brings the window to the front, with the keyboard.
    void showText(const QString& text);
    // The same for a message that comes unasked (from the run cycle): in front, but without
    // the keyboard, and clear of the run-storage warning.
    void showUnasked(const QString& text);

    // The lines as the saved file holds them: Windows-1252, each line ended by CR LF.
    static QByteArray fileContent(const QStringList& lines);

    void BtnSaveClick();
    void BtnPrintClick();
    void BtnCloseClick();

    QPlainTextEdit* TextMessage;
    QPushButton* BtnSave;
    QPushButton* BtnPrint;
    QPushButton* BtnClose;

private:
    void widenToLongestLine();
    int frameWidthAround() const;

    TSaveDialog saveDialog;
};
