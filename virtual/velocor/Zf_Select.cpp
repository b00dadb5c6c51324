/*
 * Creates the device-selection form as an empty widget that only sets its window title.
 */
#include "virtual/velocor/Zf_Select.h"

namespace Velocor {

TWndSelect::TWndSelect(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Select device"));
}

} // namespace Velocor
