/*
 * Picks the label stride: spacing 20, widest 35, gap 10 gives ceil(45/20) = 3.
 */
#include "ui/evaluation/AxisLabelSpacing.h"

#include <algorithm>
#include <cmath>

int axisLabelStride(double tickSpacing, double widestLabel, double gap)
{
    if (tickSpacing <= 0)
        return 1;
    return std::max(1, int(std::ceil((widestLabel + gap) / tickSpacing)));
}
