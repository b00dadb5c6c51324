#pragma once

#include "ui/main/ModalDialogsClass.h"

#include <QDialog>
#include <QStringList>
#include <deque>
#include <functional>

// Stands in for the modal loop of the program's windows while it lives.  A window shown
// modally is shown for real (so that its show handler runs), then the next scripted
// answer acts on it as a person would: fills in its fields, presses a button.  A window
// that the answer leaves open, or that has no answer, is closed as Escape would close it
// (Rejected).  The object name of every window shown is kept.
class TScriptedModalDialogs : public TModalDialogs
{
public:
    using TAnswer = std::function<void(QDialog&)>;

    TScriptedModalDialogs() { installModalDialogs(this); }
    ~TScriptedModalDialogs() override { installModalDialogs(nullptr); }
    TScriptedModalDialogs(const TScriptedModalDialogs&) = delete;
    TScriptedModalDialogs& operator=(const TScriptedModalDialogs&) = delete;

    void answer(TAnswer next) { script.push_back(std::move(next)); }

    int exec(QDialog& dialog) override
    {
        shown << dialog.objectName();
        dialog.setResult(QDialog::Rejected);
        const bool madeModal = modal && !dialog.isModal();
        if (madeModal)
            dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        if (!script.empty()) {
            const TAnswer next = script.front();
            script.pop_front();
            next(dialog);
        }
        if (dialog.isVisible())
            dialog.reject();
        if (madeModal)
            dialog.setWindowModality(Qt::NonModal);
        return dialog.result();
    }

    QStringList shown;
    // Windows are shown application-modal, as the modal loop shows them, so that input
    // from the window system to the other windows is held back.
    bool modal = false;

private:
    std::deque<TAnswer> script;
};
