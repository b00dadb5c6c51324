// This program compiles the date unit in behind this file (tests/CMakeLists.txt), so the
// values below are made before the date unit's own start-up has run, as they are in any
// program that links the unit from a static library after its own units.
#include "platform/DayCountDateTime.h"

#include <gtest/gtest.h>

namespace {

const TDateTime madeBeforeTheDateUnit = encodeDateTime(2000, 1, 1, 12, 0, 0);
const QString shownBeforeTheDateUnit = formatDateTime(u"dd.mm.yyyy hh:nn", madeBeforeTheDateUnit);

} // namespace

TEST(StartUpOrder, ValuesMadeBeforeTheDateUnitStartsCountFromItsEpoch)
{
    EXPECT_EQ(madeBeforeTheDateUnit, 36526.5);
    EXPECT_EQ(shownBeforeTheDateUnit, QStringLiteral("01.01.2000 12:00"));
}
