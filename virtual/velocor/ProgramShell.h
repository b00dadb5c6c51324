#pragma once

#include <QString>
#include <optional>

namespace Velocor {

// What the window asks of the program around it: boxes to show or fill in and the end of
// the program. Tests put a script in its place, so nothing blocks on a box.
class TProgramShell
{
public:
    virtual ~TProgramShell() = default;
    virtual void showError(const QString& text) = 0;
    // True for Yes.
    virtual bool askYesNo(const QString& text) = 0;
    // The text entered, or nothing after Cancel; `maxLength` 0 leaves the length open.
    virtual std::optional<QString> inputText(const QString& caption, const QString& prompt,
                                             const QString& value, int maxLength) = 0;
    virtual void endProgram() = 0;
};

// Modal boxes with English buttons and the end of the application's event loop.
class TQtProgramShell final : public TProgramShell
{
public:
    void showError(const QString& text) override;
    bool askYesNo(const QString& text) override;
    std::optional<QString> inputText(const QString& caption, const QString& prompt, const QString& value,
                                     int maxLength) override;
    void endProgram() override;
};

} // namespace Velocor
