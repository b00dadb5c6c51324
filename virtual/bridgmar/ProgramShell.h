#pragma once

#include <QString>

namespace Bridgmar {

// What the window asks of the program around it: error boxes and the end of the program.
// Tests put a recorder in its place, so nothing blocks on a box.
class TProgramShell
{
public:
    virtual ~TProgramShell() = default;
    virtual void showError(const QString& text) = 0;
    virtual void endProgram() = 0;
};

// Modal error boxes and the end of the application's event loop.
class TQtProgramShell final : public TProgramShell
{
public:
    void showError(const QString& text) override;
    void endProgram() override;
};

} // namespace Bridgmar
