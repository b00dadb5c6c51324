#pragma once

#include "ui/main/PrinterClass.h"

class QWidget;

// The print dialog that a window shows before it prints: the user chooses the printer's
// settings and answers whether to print.
//
// It is a seam, so that tests answer it (print or not) without a dialog on the screen;
// every window asks through executePrintDialog().
class TPrintDialogs
{
public:
    virtual ~TPrintDialogs() = default;
    // True when the user chose to print; the settings then are the printer's.
    virtual bool execute(TPrinter& target, QWidget* parent) = 0;
};

// The dialogs in use: Qt's print dialog, unless others were installed (nullptr restores it).
TPrintDialogs& printDialogs();
void installPrintDialogs(TPrintDialogs* dialogs);

// The print dialog for the printer in use.
bool executePrintDialog(QWidget* parent);
