#pragma once

#include <QWidget>

namespace Velocor {

// The "Select device" form: the program creates it with its main window and never shows it.
class TWndSelect : public QWidget
{
public:
    explicit TWndSelect(QWidget* parent = nullptr);
};

} // namespace Velocor
