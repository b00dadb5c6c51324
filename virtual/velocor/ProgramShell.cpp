#include "virtual/velocor/ProgramShell.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace Velocor {

namespace {

// The texts break their lines with LF CR; a box wants plain line feeds.
QString boxText(const QString& text)
{
    return QString(text).replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
}

} // namespace

void TQtProgramShell::showError(const QString& text)
{
    QMessageBox::critical(nullptr, QStringLiteral("Error"), boxText(text));
}

bool TQtProgramShell::askYesNo(const QString& text)
{
    return QMessageBox::question(nullptr, QStringLiteral("Confirm"), boxText(text)) == QMessageBox::Yes;
}

std::optional<QString> TQtProgramShell::inputText(const QString& caption, const QString& prompt,
                                                  const QString& value, int maxLength)
{
    QInputDialog dialog;
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(value);
    // A line edit limited to 0 characters would take nothing at all.
    if (auto* edit = dialog.findChild<QLineEdit*>(); edit && maxLength > 0)
        edit->setMaxLength(maxLength);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

void TQtProgramShell::endProgram()
{
    QCoreApplication::quit();
}

} // namespace Velocor
