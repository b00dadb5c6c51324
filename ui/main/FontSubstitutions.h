#pragma once

// The windows and reports name the fonts of the original platform; these stand in for
// them with metric-compatible or look-alike free fonts.
void installFontSubstitutions();
