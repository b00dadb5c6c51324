/*
 * Converts millimetres to printer dots, rounded to the nearest dot at 25.4 mm per inch.
 */
#include "ui/main/Barcode2.h"

#include <cmath>

int millimetresToDots(int dotsPerInch, double millimetres)
{
    return int(std::nearbyint(dotsPerInch * millimetres / 25.4));
}
