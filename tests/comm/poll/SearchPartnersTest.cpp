/*
 * Checks that starting a partner search launches only what is not yet running: the interface
 * program and, when asked for, the centrifuge programs at the installation's instrument addresses.
 * Ending the search must end exactly what the start reported as started. Each case may first start
 * the interface and settle, clears the recorded history, and then compares the bus events at the
 * start and at the end of the search. A second test makes the launcher return 0, which counts as a
 * failed start; nothing is then recorded as started and nothing is sent.
 */
#include "tests/support/SimulatedFieldbus.h"

#include <gtest/gtest.h>

namespace {

// A search starts what does not run of the interface program and, when it asks for them,
// the installation's centrifuges, and ends just what it started.
TEST(FieldbusSearchPartners, AreStartedWhereTheyDoNotRunAndEndedAfterTheSearch)
{
    // Each case pairs a starting state with the exact bus messages expected when the search starts
    // and when it ends; an empty list means nothing is sent.
    struct Case
    {
        const char* name;
        bool interfaceRuns;
        bool centrifuges;
        std::vector<QString> atStart;
        std::vector<QString> atEnd;
    };
    const Case cases[] = {
        {"nothing runs", false, true, {"send 101", "send 110 3,12"}, {"send 130"}},
        {"the interface program runs", true, true, {"send 110 3,12"}, {"send 111 3,12"}},
        {"only the interface program is asked for", false, false, {"send 101"}, {"send 130"}},
        {"what is asked for runs", true, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSimulatedFieldbus f;
        f.instruments.add(3);
        f.instruments.add(12);
        if (c.interfaceRuns) {
            ASSERT_TRUE(f.comm.startInterfaceProgram());
            f.settle();
        }
        // Clearing here keeps the interface started above out of the expectations, so they cover
        // only the search's own messages.
        f.forgetHistory();

        const TSearchPartners started = f.comm.startSearchPartners(c.centrifuges);
        f.settle();
        EXPECT_EQ(f.launchedWith.size(), 1u);
        EXPECT_EQ(f.events, c.atStart);
        EXPECT_EQ(started.interfaceProgram, !c.interfaceRuns);
        // The started centrifuges are recorded as the comma-joined addresses, the same "3,12" text
        // as in the send event; the value is empty when they were not asked for.
        EXPECT_EQ(started.centrifuges, c.centrifuges ? QByteArray("3,12") : QByteArray());
        EXPECT_EQ(f.layer.interfaceHandle(), TSimulatedInterface::handle);

        f.forgetHistory();
        f.comm.endSearchPartners(started);
        EXPECT_EQ(f.events, c.atEnd);
        EXPECT_EQ(f.comm.isInterfaceStarted(), c.interfaceRuns) << "a program ended on purpose is forgotten";
    }
}

// An interface program that cannot be started leaves nothing to end.
TEST(FieldbusSearchPartners, AnInterfaceProgramThatCannotStartIsNotWaitedFor)
{
    TSimulatedFieldbus f;
    f.instruments.add(3);
    // A launcher that returns 0 is taken as a program that could not be started.
    f.launcher = [](MessageHandle, std::function<void()>) { return qint64(0); };
    const TSearchPartners started = f.comm.startSearchPartners(true);
    EXPECT_FALSE(started.interfaceProgram);
    EXPECT_TRUE(started.centrifuges.isEmpty());
    EXPECT_TRUE(f.bus.sent.empty());
}

} // namespace
