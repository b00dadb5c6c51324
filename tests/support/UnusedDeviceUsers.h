#pragma once

// Included by the benchmarks too, which do not see the tests' folder.
#include "tests/support/FakeClock.h"
#include "tests/support/ManualTimer.h"

#include "comm/RealtimeDataManagerClass.h"
#include "data/DatabaseHandlerClass.h"
#include "data/InstrumentManagerClass.h"
#include "data/SetupManagerClass.h"
#include "data/UserManagerClass.h"

#include <memory>

// A real-time data manager on a fake clock whose users and instruments stand on no
// database: for what never reaches them (status, lock state, replies, notices).
struct TUnusedDeviceUsers
{
    TFakeClock clock;
    TDatabaseHandler db;
    TSetupManager setups{db};
    TInstrumentManager instruments{db, setups};
    TUserManager users{db, clock, std::make_unique<TManualTimer>()};
    TRealtimeDataManager realtime{users, instruments, clock};
};
