/*
 * Tests the run error kinds. `recordRunErrorKind` keeps, for each kind, an active flag, its
 * largest deviation and that deviation's time, and rebuilds `record.messages` from the active
 * kinds, each as a "hh:mm:ss  label  text" line. `raiseSystemErrorKind` also sets one lock flag
 * per system kind. `isLockEventRaised` weighs the lock and limit flags against the flow-control
 * settings. `clearRunData` resets all of this and more for a new run.
 */
#include "tests/comm/centrifuge/CentrifugeFixture.h"

namespace {

// Uses the same day as the fake's cycle start, so the times differ only in the clock.
TDateTime at(int hour, int minute)
{
    return encodeDateTime(2024, 3, 5, hour, minute, 0);
}

} // namespace

TEST_F(CentrifugeTest, EveryKindHasItsLabelAndText)
{
    struct KindCase
    {
        int kind;
        const char* line;
    };
    // Kinds 0 to 14 are labelled F-10 to F-24, but 15 to 17 are F-01 to F-03 and 18 to 21 are F-50
    // to F-53. From 22 on the labels are E-00 onwards, until 50 jumps to E-51. Kinds without a
    // text of their own, such as 23 and 49, get the fallback text.
    const KindCase cases[] = {
        {0, "F-10  Zeitüberschreitung Phase 1"},
        {7, "F-17  Sollwerte ungültig"},
        {14, "F-24  Zentrifugenreset während Aufzeichnung"},
        {15, "F-01  Bedienereingriff <Stop>"},
        {16, "F-02  Bedienereingriff <Stop>"},
        {17, "F-03  Bedienereingriff <Lauf Neustart>"},
        {18, "F-50  Für das Beschleunigungsprofil sind keine Daten hinterlegt."},
        {21, "F-53  Abgebrochener Vorgang"},
        {22, "E-00  Motor läuft nicht an"},
        {23, "E-01  Fehlertext konnte nicht ermittelt werden!"},
        {46, "E-24  Datenspeicher mit Profildaten ist nicht ansprechbar"},
        {49, "E-27  Fehlertext konnte nicht ermittelt werden!"},
        {50, "E-51  Fehler Deckelverschluss"},
        {53, "E-54  Übertemperatur im Kessel festgestellt"},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.kind);
        clearRunData(record);
        recordRunErrorKind(context, record, c.kind, 1, true, at(9, 15));
        EXPECT_EQ(record.messages, QStringList(QStringLiteral("09:15:00  ") + QString::fromUtf8(c.line)));
    }
    // Kinds outside the list get the same fallback text.
    EXPECT_EQ(getRunErrorText(54), "Fehlertext konnte nicht ermittelt werden!");
    EXPECT_EQ(getRunErrorText(-1), "Fehlertext konnte nicht ermittelt werden!");
}

TEST_F(CentrifugeTest, TheLargestDeviationAndItsTimeAreKept)
{
    // Deviations are compared by size: -3 replaces 2, while the later 1 keeps -3 and its time of
    // 8:20.
    recordRunErrorKind(context, record, 3, 2, true, at(8, 10));
    recordRunErrorKind(context, record, 3, -3, true, at(8, 20));
    recordRunErrorKind(context, record, 3, 1, true, at(8, 30));
    const tRunErrorKind& entry = record.runErrorKinds[3];
    EXPECT_TRUE(entry.active);
    EXPECT_EQ(entry.value, -3);
    EXPECT_EQ(entry.time, at(8, 20));
    EXPECT_EQ(record.messages, QStringList("08:20:00  F-13  Temperaturfehler Phase 2"));

    // Going inactive with a smaller value keeps the deviation but drops the line.
    recordRunErrorKind(context, record, 3, 1, false, at(8, 40));
    EXPECT_FALSE(entry.active);
    EXPECT_EQ(entry.value, -3);
    EXPECT_TRUE(record.messages.isEmpty());

    // An equal deviation moves the time on.
    recordRunErrorKind(context, record, 3, 3, true, 0);
    EXPECT_EQ(entry.value, 3);
    EXPECT_EQ(entry.time, context.cycleStart);
    EXPECT_EQ(record.messages, QStringList("08:00:00  F-13  Temperaturfehler Phase 2"));
}

TEST_F(CentrifugeTest, MessagesAreSortedByTimeThenLabel)
{
    // Kinds 15 and 16 are labelled F-01 and F-02 and kind 2 is F-12, so the three lines at 8:30
    // sort by label, ahead of the 9:00 line.
    recordRunErrorKind(context, record, 5, 4, true, at(9, 0));
    recordRunErrorKind(context, record, 2, 40, true, at(8, 30));
    recordRunErrorKind(context, record, 16, 0, true, at(8, 30));
    recordRunErrorKind(context, record, 15, 0, true, at(8, 30));
    EXPECT_EQ(
        record.messages,
        QStringList({"08:30:00  F-01  Bedienereingriff <Stop>", "08:30:00  F-02  Bedienereingriff <Stop>",
                     "08:30:00  F-12  Drehzahlfehler", "09:00:00  F-15  Temperaturfehler Phase 3"}));
    EXPECT_TRUE(anyRunErrorKindActive(record));
}

TEST_F(CentrifugeTest, KindsOutsideTheListAreIgnored)
{
    // Besides indices outside the list, kinds 0 and 21 raise no lock flag when passed as system
    // errors.
    for (const int kind : {-1, 54, 1000})
        recordRunErrorKind(context, record, kind, 5, true, 0);
    for (const int kind : {-1, 0, 21, 54, 1000})
        raiseSystemErrorKind(context, record, kind);
    EXPECT_FALSE(anyRunErrorKindActive(record));
    EXPECT_TRUE(record.messages.isEmpty());
    EXPECT_EQ(std::count(record.checks.lockFlags.begin(), record.checks.lockFlags.end(), true), 0);
}

TEST_F(CentrifugeTest, SystemErrorKindsLockAtTheirPositions)
{
    // The system check error number becomes the value of each raised kind.
    record.istwerte.systemCheckErrorNumber = 17;
    // Kinds 22 to 49 lock at position kind - 22. Kinds 50 and 51 lock at 29 and 28, swapped, and
    // 52 and 53 lock at 30 and 31.
    const std::pair<int, int> kindAndPosition[] = {{22, 0},  {39, 17}, {49, 27}, {50, 29},
                                                   {51, 28}, {52, 30}, {53, 31}};
    for (const auto& [kind, position] : kindAndPosition) {
        SCOPED_TRACE(kind);
        record.checks.lockFlags.fill(false);
        raiseSystemErrorKind(context, record, kind);
        EXPECT_TRUE(record.checks.lockFlags[std::size_t(position)]);
        EXPECT_EQ(std::count(record.checks.lockFlags.begin(), record.checks.lockFlags.end(), true), 1);
        EXPECT_EQ(record.runErrorKinds[std::size_t(kind)].value, 17);
    }
}

TEST_F(CentrifugeTest, LockEventsOnlyInMonitoringModeAfterConfiguredErrors)
{
    // The legacy list names lock flag positions, and the review array names limit flags. A lock
    // event needs monitoring mode, lock-after-error, and one of these named flags raised.
    TFlowControlConfig flowControl;
    flowControl.lockAfterError = true;
    flowControl.lockEventsForLegacy = {12, 29};
    flowControl.lockEventsForReview[2] = true;

    struct LockCase
    {
        const char* name;
        OperationMode mode;
        bool lockAfterError;
        int lockFlag;
        int limitFlag;
        bool locked;
    };
    const LockCase cases[] = {
        {"configured device error", OperationMode::Monitoring, true, 12, -1, true},
        {"other device error", OperationMode::Monitoring, true, 13, -1, false},
        {"configured review", OperationMode::Monitoring, true, -1, 2, true},
        {"other review", OperationMode::Monitoring, true, -1, 3, false},
        {"nothing raised", OperationMode::Monitoring, true, -1, -1, false},
        {"logging mode", OperationMode::Logging, true, 12, 2, false},
        {"no lock after errors", OperationMode::Monitoring, false, 12, 2, false},
    };
    for (const LockCase& c : cases) {
        SCOPED_TRACE(c.name);
        clearRunData(record);
        record.operationMode = c.mode;
        flowControl.lockAfterError = c.lockAfterError;
        if (c.lockFlag >= 0)
            record.checks.lockFlags[std::size_t(c.lockFlag)] = true;
        if (c.limitFlag >= 0)
            record.checks.limitFlags[std::size_t(c.limitFlag)] = true;
        EXPECT_EQ(isLockEventRaised(record, flowControl), c.locked);
    }

    // A lid lock error (kind 50) locks at position 29.
    clearRunData(record);
    record.operationMode = OperationMode::Monitoring;
    flowControl.lockAfterError = true;
    answerStatus("0100", "0400");
    ASSERT_TRUE(decodeStatus());
    EXPECT_TRUE(isLockEventRaised(record, flowControl));
}

TEST_F(CentrifugeTest, ClearRunDataStartsANewRunAndKeepsTheRest)
{
    // Fills every part of the record that the clear is expected to reset, plus the repeat run and
    // set values that it must keep.
    tProzessdaten& run = record.prozessdaten;
    run.productKnown = true;
    run.productId = 4;
    run.bags[0] = "=A123";
    run.bagCount = 1;
    run.bagLimit = 3;
    run.bagResultIds[0] = 8;
    run.qcRun = true;
    record.product->ID = 4;
    record.processStart = record.runStart = record.runEnd = record.processEnd = at(8, 0);
    recordRunErrorKind(context, record, 2, 10, true, 0);
    record.checks.checkFlags[5] = true;
    record.checks.released = true;
    record.checks.lockFlags[31] = true;
    record.checks.limitFlags[6] = true;
    record.checks.speedSampleCount = 9;
    record.rotorChecked = true;
    record.wdhldaten.valid = true;
    record.wdhldaten.bags[0] = "=A123";
    record.sollwerte.speed = 3000;

    clearRunData(record);

    EXPECT_FALSE(run.productKnown);
    EXPECT_EQ(run.productId, 0);
    // Every slot becomes "-" again, and the bag limit returns to 16.
    EXPECT_EQ(run.bags, emptyBeutelfeld());
    EXPECT_EQ(run.bags[15], "-");
    EXPECT_EQ(run.bagCount, 0);
    EXPECT_EQ(run.bagLimit, 16);
    EXPECT_EQ(run.bagResultIds[0], 0);
    EXPECT_FALSE(run.qcRun);
    EXPECT_EQ(record.product->ID, 0);
    EXPECT_EQ(record.processStart + record.runStart + record.runEnd + record.processEnd, 0);
    EXPECT_FALSE(anyRunErrorKindActive(record));
    EXPECT_EQ(record.runErrorKinds[2].value, 0);
    EXPECT_TRUE(record.messages.isEmpty());
    EXPECT_FALSE(record.checks.checkFlags[5]);
    EXPECT_FALSE(record.checks.released);
    EXPECT_FALSE(record.checks.lockFlags[31]);
    EXPECT_FALSE(record.checks.limitFlags[6]);
    EXPECT_EQ(record.checks.speedSampleCount, 0);
    EXPECT_FALSE(record.rotorChecked);
    // The repeat run and the device's values outlive the run.
    EXPECT_TRUE(record.wdhldaten.valid);
    EXPECT_EQ(record.wdhldaten.bags[0], "=A123");
    EXPECT_EQ(record.sollwerte.speed, 3000);
}
