/*
 * Defines the shared compiled pattern object and its ready flag, which starts false.
 */
#include "ui/evaluation/RegularExpressionsClass.h"

namespace {
TRegExpr sharedRegExpr;
}

TRegExpr* const SharedRegExpr = &sharedRegExpr;
bool regExPatternReady = false;
