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

// Shows the window modally and returns its result.  A window shown again opens where it
// was when it last closed.
int showModal(QDialog& dialog);
// Runs the window's own modal loop (a message box's) among the windows shown modally, so
// that closing the window it was opened from closes it too.
int execAmongModalDialogs(QDialog& dialog);

// Rejects, innermost first, the windows that are shown modally from inside `window` (shown
// through showModal() or execAmongModalDialogs() after it and still open), so that closing
// it leaves none of them.
void closeModalDialogsOpenedIn(const QDialog& window);
// Rejects, innermost first, every message box still open that asks a question (offers more
// than one button): its asker takes that as the answer of a box closed without one.
void closeOpenQuestions();
