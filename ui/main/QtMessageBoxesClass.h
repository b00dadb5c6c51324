#pragma once

#include "platform/MessageBoxes.h"

// The windows' message boxes: modal QMessageBoxes centred on the window they belong to,
// with German captions and buttons.  The program body installs them with
// installMessageBoxes.
class TQtMessageBoxes : public TMessageBoxes
{
public:
    TMessageAnswer show(TMessageKind kind, const QString& text, TMessageButtons buttons,
                        TMessageAnswer defaultAnswer) override;
};
