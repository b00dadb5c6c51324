#include "virtual/bridgmar/ProgramShell.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace Bridgmar {

void TQtProgramShell::showError(const QString& text)
{
    // The texts break their lines with LF CR; a box wants plain line feeds.
    QString shown = text;
    shown.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    QMessageBox::critical(nullptr, QStringLiteral("Error"), shown);
}

void TQtProgramShell::endProgram()
{
    QCoreApplication::quit();
}

} // namespace Bridgmar
