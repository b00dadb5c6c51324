#pragma once

// Millimetres to printer dots, across with the printer's horizontal and down with its
// vertical dots per inch, so that labels keep their size on any printer.
int millimetresToDots(int dotsPerInch, double millimetres);
