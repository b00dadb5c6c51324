#include "ui/main/QtMessageBoxesClass.h"

#include "ui/main/CentredMessageBoxClass.h"
#include "ui/main/ModalDialogsClass.h"
#include "ui/main/WindowsInFront.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <vector>

namespace {

QMessageBox::Icon iconOf(TMessageKind kind)
{
    switch (kind) {
    case TMessageKind::Warning:
        return QMessageBox::Warning;
    case TMessageKind::Error:
        return QMessageBox::Critical;
    case TMessageKind::Information:
        return QMessageBox::Information;
    case TMessageKind::Confirmation:
        break;
    }
    return QMessageBox::Question;
}

struct TButton
{
    QMessageBox::StandardButton standard;
    TMessageAnswer answer;
    const char* text;
};

const TButton okButton{QMessageBox::Ok, TMessageAnswer::Ok, "OK"};
const TButton cancelButton{QMessageBox::Cancel, TMessageAnswer::Cancel, "Abbrechen"};
const TButton yesButton{QMessageBox::Yes, TMessageAnswer::Yes, "&Ja"};
const TButton noButton{QMessageBox::No, TMessageAnswer::No, "&Nein"};

std::vector<TButton> buttonsOf(TMessageButtons buttons)
{
    switch (buttons) {
    case TMessageButtons::Ok:
        return {okButton};
    case TMessageButtons::OkCancel:
        return {okButton, cancelButton};
    case TMessageButtons::YesNo:
        return {yesButton, noButton};
    case TMessageButtons::YesNoCancel:
        break;
    }
    return {yesButton, noButton, cancelButton};
}

// The window the box belongs to: the active one or, while none is active (the window
// system has not handed the focus over yet, as right after a dialog closed), the modal
// window on top, else the program's main window.  The windows that stand in front (the
// log-off countdown, the run-storage warning) own no box: they belong to the window the
// user works in and come back in front of the box.
QWidget* ownerWindow()
{
    QWidget* active = QApplication::activeWindow();
    if (active && !standsInFront(*active))
        return active;
    return frontWindow();
}

} // namespace

// Escape and the close button give Qt's escape button, which is the closing answer; so
// does a box the program closes (a log-off).
TMessageAnswer TQtMessageBoxes::show(TMessageKind kind, const QString& text, TMessageButtons buttons,
                                     TMessageAnswer defaultAnswer)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    TCentredMessageBox box(iconOf(kind), messageCaption(kind), shown, QMessageBox::NoButton,
                           ownerWindow());
    box.setTextFormat(Qt::PlainText);
    const std::vector<TButton> offered = buttonsOf(buttons);
    for (const TButton& button : offered)
        box.addButton(button.standard)->setText(QString::fromUtf8(button.text));
    const auto byDefault = std::find_if(offered.begin(), offered.end(), [&](const TButton& button) {
        return button.answer == defaultAnswer;
    });
    box.setDefaultButton((byDefault != offered.end() ? *byDefault : offered.front()).standard);
    const int clicked = execAmongModalDialogs(box);
    for (const TButton& button : offered) {
        if (clicked == button.standard)
            return button.answer;
    }
    return closingAnswer(buttons);
}
