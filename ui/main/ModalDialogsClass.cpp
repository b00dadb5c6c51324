#include "ui/main/ModalDialogsClass.h"

#include "ui/main/InstalledSeam.h"

#include <QDialog>

namespace {

class TQtModalDialogs : public TModalDialogs
{
public:
    int exec(QDialog& dialog) override { return dialog.exec(); }
};

TQtModalDialogs qtDialogs;
TInstalledSeam<TModalDialogs> seam(qtDialogs);

} // namespace

TModalDialogs& modalDialogs()
{
    return seam.get();
}

void installModalDialogs(TModalDialogs* dialogs)
{
    seam.install(dialogs);
}

int showModal(QDialog& dialog)
{
    return modalDialogs().exec(dialog);
}
