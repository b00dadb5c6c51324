#include "platform/MessageBoxes.h"

#include <QTextStream>

namespace {

// A process without windows (a tool, a test that scripts no boxes) has nobody to ask:
// the text is kept on stderr and the box answered as closed, which changes nothing.
class TUnattendedMessageBoxes : public TMessageBoxes
{
public:
    TMessageAnswer show(TMessageKind kind, const QString& text, TMessageButtons buttons) override
    {
        QTextStream(stderr) << messageCaption(kind) << ": " << text << '\n';
        return closingAnswer(buttons);
    }
};

TUnattendedMessageBoxes unattendedBoxes;
TMessageBoxes* installed = nullptr;

} // namespace

TMessageBoxes& messageBoxes()
{
    return installed ? *installed : unattendedBoxes;
}

void installMessageBoxes(TMessageBoxes* boxes)
{
    installed = boxes;
}

QString messageCaption(TMessageKind kind)
{
    switch (kind) {
    case TMessageKind::Warning:
        return QStringLiteral("Warnung");
    case TMessageKind::Error:
        return QStringLiteral("Fehler");
    case TMessageKind::Information:
        return QStringLiteral("Information");
    case TMessageKind::Confirmation:
        break;
    }
    return QStringLiteral("Bestätigung");
}

TMessageAnswer closingAnswer(TMessageButtons buttons)
{
    switch (buttons) {
    case TMessageButtons::Ok:
        return TMessageAnswer::Ok;
    case TMessageButtons::YesNo:
        return TMessageAnswer::No;
    case TMessageButtons::OkCancel:
    case TMessageButtons::YesNoCancel:
        break;
    }
    return TMessageAnswer::Cancel;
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
