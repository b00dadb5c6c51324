/*
 * Ends the program when asked by quitting the Qt application's event loop.
 */
#include "virtual/meridane/ProgramShell.h"

#include <QCoreApplication>

namespace Meridane {

void TQtProgramShell::endProgram()
{
    QCoreApplication::quit();
}

} // namespace Meridane
