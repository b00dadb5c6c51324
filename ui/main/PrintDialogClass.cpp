#include "ui/main/PrintDialogClass.h"

#include "ui/main/InstalledSeam.h"
#include "ui/main/ModalDialogsClass.h"

#include <QPrintDialog>

namespace {

class TQtPrintDialogs : public TPrintDialogs
{
public:
    bool execute(TPrinter& target, QWidget* parent) override
    {
        QPrintDialog dialog(&target.settings(), parent);
        // Among the modal windows, so that a log-off that closes its window closes it too.
        return execAmongModalDialogs(dialog) == QDialog::Accepted;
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
