#pragma once

#include <QStringList>

class QWidget;

// Every text of `window` that its control cuts, one line each, naming the control, the text
// and the room it needs and has: labels, buttons, check boxes, group titles, tabs, column
// headers and grid cells (but in the columns a grid says are meant to cut), and controls
// that stick out of their parent or overlap another button.  Controls hidden in the
// window's present page or mode are left out.
QStringList textsThatDoNotFit(const QWidget& window);
