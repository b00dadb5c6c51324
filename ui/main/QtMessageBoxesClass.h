#pragma once

#include "platform/MessageBoxes.h"

// The windows' message boxes: modal QMessageBoxes over the active window, with German
// captions and buttons.  The program body installs them with installMessageBoxes.
class TQtMessageBoxes : public TMessageBoxes
{
public:
    TMessageAnswer show(TMessageKind kind, const QString& text, TMessageButtons buttons) override;
};
