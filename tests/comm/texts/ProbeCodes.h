#pragma once

#include <cstdint>
#include <limits>
#include <vector>

// Every code the devices and run checks produce lies in 0..99; the range around it and the
// extremes check that nothing outside a table gets a text.
inline std::vector<std::int32_t> codesToProbe()
{
    std::vector<std::int32_t> codes{std::numeric_limits<std::int32_t>::min(),
                                    std::numeric_limits<std::int32_t>::max()};
    for (std::int32_t code = -2; code <= 130; ++code)
        codes.push_back(code);
    return codes;
}
