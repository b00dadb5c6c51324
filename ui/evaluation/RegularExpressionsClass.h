#pragma once

#include "platform/RegExpr.h"

// The one compiled bag-barcode pattern that the live bag check, the start-up check and
// the configuration window share; it keeps the expression compiled last.
extern TRegExpr* const SharedRegExpr;

// True when the configured bag-barcode pattern compiled into SharedRegExpr.
extern bool regExPatternReady;
