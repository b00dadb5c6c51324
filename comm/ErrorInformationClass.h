#pragma once

#include "platform/DayCountDateTime.h"

#include <QtGlobal>

// The active error of a network centrifuge.
class TErrorInformation
{
public:
    qint32 code = 0;        // 0: none
    TDateTime timestamp = 0; // 0: none

    void assign(const TErrorInformation& source) { *this = source; }
};
