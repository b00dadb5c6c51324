#pragma once

// The windows and reports ask for Tahoma, Arial, Courier New and MS Sans Serif, which a
// Linux desktop rarely has; these map them to metric-compatible or look-alike free fonts.
void installFontSubstitutions();
