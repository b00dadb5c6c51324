#include "ui/main/ModalDialogsClass.h"

#include "ui/main/InstalledSeam.h"

#include <QDialog>
#include <QPointer>
#include <algorithm>
#include <vector>

namespace {

class TQtModalDialogs : public TModalDialogs
{
public:
    int exec(QDialog& dialog) override { return dialog.exec(); }
};

TQtModalDialogs qtDialogs;
TInstalledSeam<TModalDialogs> seam(qtDialogs);

// The windows in their modal loop, the innermost last.
std::vector<QPointer<QDialog>> shownDialogs;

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
    shownDialogs.emplace_back(&dialog);
    struct TLoopEnd
    {
        const QDialog* dialog;
        ~TLoopEnd()
        {
            std::erase_if(shownDialogs, [this](const QPointer<QDialog>& shown) {
                return shown.isNull() || shown.data() == dialog;
            });
        }
    } loopEnd{&dialog};
    return modalDialogs().exec(dialog);
}

void closeModalDialogsOpenedIn(const QDialog& window)
{
    const auto found = std::find(shownDialogs.begin(), shownDialogs.end(), &window);
    if (found == shownDialogs.end())
        return;
    const std::vector<QPointer<QDialog>> inside(found + 1, shownDialogs.end());
    for (auto it = inside.rbegin(); it != inside.rend(); ++it) {
        if (*it && (*it)->isVisible())
            (*it)->reject();
    }
}
