#pragma once

namespace Meridane {

// What the window asks of the program around it: only its end, when the program that
// started it says so.  Tests put a recorder in its place.
class TProgramShell
{
public:
    virtual ~TProgramShell() = default;
    virtual void endProgram() = 0;
};

// Ends the application's event loop.
class TQtProgramShell final : public TProgramShell
{
public:
    void endProgram() override;
};

} // namespace Meridane
