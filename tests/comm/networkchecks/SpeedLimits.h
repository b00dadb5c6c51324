#pragma once

#include "data/LimitsInformationClass.h"

// The same speed tolerance in every phase, above and below: absolute rpm and percent.
inline void setSpeedLimits(TLimitsInformation& limits, qint32 absolute, qint32 percent)
{
    for (qint32* rpm :
         {&limits.P2_ACC_SPEED_HI_ABS, &limits.P2_ACC_SPEED_LO_ABS, &limits.P2_HLD_SPEED_HI_ABS,
          &limits.P2_HLD_SPEED_LO_ABS, &limits.P2_DEC_SPEED_HI_ABS, &limits.P2_DEC_SPEED_LO_ABS})
        *rpm = absolute;
    for (qint32* share :
         {&limits.P2_ACC_SPEED_HI_REL, &limits.P2_ACC_SPEED_LO_REL, &limits.P2_HLD_SPEED_HI_REL,
          &limits.P2_HLD_SPEED_LO_REL, &limits.P2_DEC_SPEED_HI_REL, &limits.P2_DEC_SPEED_LO_REL})
        *share = percent;
}
