/*
 * Sends every box to the installed TMessageBoxes or, when none is installed, to a fallback that
 * writes the caption and text to stderr and returns the closing answer. The four show and ask
 * functions differ only in the kind they pass. Each of them fills a missing default answer with
 * the first button offered. The caption, closing answer and first answer are plain mappings from
 * the enums.
 */
#include "platform/MessageBoxes.h"

#include <QTextStream>

namespace {

// A process without windows (a tool, a test that scripts no boxes) has nobody to ask:
// the text is kept on stderr and the box answered as closed, which changes nothing.
class TUnattendedMessageBoxes : public TMessageBoxes
{
public:
    TMessageAnswer show(TMessageKind kind, const QString& text, TMessageButtons buttons,
                        TMessageAnswer) override
    {
        // The default answer is ignored here: with nobody to press Enter, the box is treated as
        // closed.
        QTextStream(stderr) << messageCaption(kind) << ": " << text << '\n';
        return closingAnswer(buttons);
    }
};

// A static fallback, so messageBoxes() always has an object to return. The installed pointer is
// only stored and never deleted here, so the installer keeps ownership.
TUnattendedMessageBoxes unattendedBoxes;
TMessageBoxes* installed = nullptr;

TMessageAnswer showBox(TMessageKind kind, const QString& text, TMessageButtons buttons,
                       std::optional<TMessageAnswer> defaultAnswer)
{
    // For example, showWarning(text, YesNo) with no default passes Yes as the answer Enter
    // presses.
    return messageBoxes().show(kind, text, buttons, defaultAnswer.value_or(firstAnswer(buttons)));
}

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
        // Confirmation breaks out of the switch, so the final return covers it as well as any
        // value outside the enum.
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
    // Cancel is reached for OkCancel and YesNoCancel, the two sets that offer a Cancel button.
    return TMessageAnswer::Cancel;
}

TMessageAnswer firstAnswer(TMessageButtons buttons)
{
    // YesNo and YesNoCancel start with Yes; Ok and OkCancel start with OK.
    return buttons == TMessageButtons::Ok || buttons == TMessageButtons::OkCancel ? TMessageAnswer::Ok
                                                                                  : TMessageAnswer::Yes;
}

TMessageAnswer showWarning(const QString& text, TMessageButtons buttons,
                           std::optional<TMessageAnswer> defaultAnswer)
{
    return showBox(TMessageKind::Warning, text, buttons, defaultAnswer);
}

TMessageAnswer showError(const QString& text, TMessageButtons buttons,
                         std::optional<TMessageAnswer> defaultAnswer)
{
    return showBox(TMessageKind::Error, text, buttons, defaultAnswer);
}

TMessageAnswer showInformation(const QString& text, TMessageButtons buttons,
                               std::optional<TMessageAnswer> defaultAnswer)
{
    return showBox(TMessageKind::Information, text, buttons, defaultAnswer);
}

TMessageAnswer askConfirmation(const QString& text, TMessageButtons buttons,
                               std::optional<TMessageAnswer> defaultAnswer)
{
    return showBox(TMessageKind::Confirmation, text, buttons, defaultAnswer);
}

QString messageLines(const QStringList& lines)
{
    return lines.join(QStringLiteral("\r\n"));
}
