#include "ui/main/ModalDialogsClass.h"

#include "ui/main/InstalledSeam.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QVariant>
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

namespace {

template <typename Exec>
int execShown(QDialog& dialog, Exec exec)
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
    return exec();
}

// Rejected innermost first: an outer loop ends only after the inner ones.  A copy, as a
// rejected window leaves the list when its loop ends.
void rejectShown(std::vector<QPointer<QDialog>> dialogs, bool (*concerned)(const QDialog&))
{
    for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it) {
        if (*it && (*it)->isVisible() && concerned(**it))
            (*it)->reject();
    }
}

constexpr char lastPlaceProperty[] = "quorlaneLastPlace";

// Where a window was when it closed, given back to it as its client area at the next
// showing.  Left to Qt, a window shown again is centred anew from the frame it now knows,
// and a window manager that places it by its frame opens it lower by its title bar.
void rememberPlace(QDialog& dialog)
{
    if (dialog.testAttribute(Qt::WA_WState_ExplicitShowHide))
        dialog.setProperty(lastPlaceProperty, dialog.geometry());
}

void restoreLastPlace(QDialog& dialog)
{
    const QVariant place = dialog.property(lastPlaceProperty);
    if (place.isValid())
        dialog.setGeometry(place.toRect());
}

bool asksAQuestion(const QDialog& dialog)
{
    const auto* box = qobject_cast<const QMessageBox*>(&dialog);
    return box && box->buttons().size() > 1;
}

} // namespace

// A window shown again opens where it was last.
int showModal(QDialog& dialog)
{
    restoreLastPlace(dialog);
    const int result = execShown(dialog, [&] { return modalDialogs().exec(dialog); });
    rememberPlace(dialog);
    return result;
}

int execAmongModalDialogs(QDialog& dialog)
{
    return execShown(dialog, [&] { return dialog.exec(); });
}

void closeModalDialogsOpenedIn(const QDialog& window)
{
    const auto found = std::find(shownDialogs.begin(), shownDialogs.end(), &window);
    if (found == shownDialogs.end())
        return;
    rejectShown({found + 1, shownDialogs.end()}, [](const QDialog&) { return true; });
}

void closeOpenQuestions()
{
    rejectShown(shownDialogs, asksAQuestion);
}
