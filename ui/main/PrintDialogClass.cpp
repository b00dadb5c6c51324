#include "ui/main/PrintDialogClass.h"

#include "ui/main/InstalledSeam.h"

#include <QPrintDialog>

namespace {

class TQtPrintDialogs : public TPrintDialogs
{
public:
    bool execute(TPrinter& target, QWidget* parent) override
    {
        QPrintDialog dialog(&target.settings(), parent);
        return dialog.exec() == QDialog::Accepted;
    }
};

TQtPrintDialogs qtDialogs;
TInstalledSeam<TPrintDialogs> seam(qtDialogs);

} // namespace

TPrintDialogs& printDialogs()
{
    return seam.get();
}

void installPrintDialogs(TPrintDialogs* dialogs)
{
    seam.install(dialogs);
}

bool executePrintDialog(QWidget* parent)
{
    return printDialogs().execute(printer(), parent);
}
