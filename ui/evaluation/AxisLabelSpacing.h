#pragma once

// Labels centred on an axis's ticks: every how many-th tick gets its label, so that
// neighbouring labels keep at least `gap` between them.  1 where every label fits; the
// ticks and grid lines stay as the axis has them.
int axisLabelStride(double tickSpacing, double widestLabel, double gap);
