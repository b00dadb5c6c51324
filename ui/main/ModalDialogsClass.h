#pragma once

class QDialog;

// Every modal window of the program is shown through this seam, so that tests answer a
// window as a person would (fill it in, press a button) and read its result, as they
// answer message boxes.  A window's result is QDialog's: Accepted for OK, Rejected for
// Cancel.
class TModalDialogs
{
public:
    virtual ~TModalDialogs() = default;
    virtual int exec(QDialog& dialog) = 0;
};

// The seam in use: the dialog's own modal loop, unless another was installed (nullptr
// restores it).
TModalDialogs& modalDialogs();
void installModalDialogs(TModalDialogs* dialogs);

// Shows the window modally and returns its result.
int showModal(QDialog& dialog);

// Rejects, innermost first, the windows that are shown modally from inside `window` (shown
// through showModal() after it and still open), so that closing it leaves none of them.
void closeModalDialogsOpenedIn(const QDialog& window);
