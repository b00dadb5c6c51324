#include "platform/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

namespace {

struct TKindLook
{
    QMessageBox::Icon icon;
    const char* caption;
};

TKindLook lookOf(TMessageKind kind)
{
    switch (kind) {
    case TMessageKind::Warning:
        return {QMessageBox::Warning, "Warnung"};
    case TMessageKind::Error:
        return {QMessageBox::Critical, "Fehler"};
    case TMessageKind::Information:
        return {QMessageBox::Information, "Information"};
    case TMessageKind::Confirmation:
        break;
    }
    return {QMessageBox::Question, "Bestätigung"};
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

// The first button is the default; Escape and the close button answer Cancel where
// there is one, otherwise No (Qt's choice of escape button).
class TQtMessageBoxes : public TMessageBoxes
{
public:
    TMessageAnswer show(TMessageKind kind, const QString& text, TMessageButtons buttons) override
    {
        const TKindLook look = lookOf(kind);
        QString shown = text;
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QMessageBox box(look.icon, QString::fromUtf8(look.caption), shown, QMessageBox::NoButton,
                        QApplication::activeWindow());
        box.setTextFormat(Qt::PlainText);
        const std::vector<TButton> offered = buttonsOf(buttons);
        for (const TButton& button : offered)
            box.addButton(button.standard)->setText(QString::fromUtf8(button.text));
        box.setDefaultButton(offered.front().standard);
        const int clicked = box.exec();
        for (const TButton& button : offered) {
            if (clicked == button.standard)
                return button.answer;
        }
        return offered.back().answer;
    }
};

TQtMessageBoxes qtBoxes;
TMessageBoxes* installed = nullptr;

} // namespace

TMessageBoxes& messageBoxes()
{
    return installed ? *installed : qtBoxes;
}

void installMessageBoxes(TMessageBoxes* boxes)
{
    installed = boxes;
}

TMessageAnswer showWarning(const QString& text, TMessageButtons buttons)
{
    return messageBoxes().show(TMessageKind::Warning, text, buttons);
}

TMessageAnswer showError(const QString& text, TMessageButtons buttons)
{
    return messageBoxes().show(TMessageKind::Error, text, buttons);
}

TMessageAnswer showInformation(const QString& text, TMessageButtons buttons)
{
    return messageBoxes().show(TMessageKind::Information, text, buttons);
}

TMessageAnswer askConfirmation(const QString& text, TMessageButtons buttons)
{
    return messageBoxes().show(TMessageKind::Confirmation, text, buttons);
}

QString messageLines(const QStringList& lines)
{
    return lines.join(QStringLiteral("\r\n"));
}
