#pragma once

#include "data/DeviceConfigInformationClass.h"
#include "data/LimitsInformationClass.h"
#include "data/SettingsLimitsInformationClass.h"
#include "data/SetupInformationClass.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>
#include <optional>

class TProductInformation;
class TSettingsInformation;
class TSetupManager;

// The codes of wrong set values; each names the input that shows the fault.  Over- and
// under-temperature have no input.
enum TSetValueCode : int
{
    svcNone = 0,
    svcAcceleration = 1,
    svcDeceleration = 2,
    svcSpeedRpm = 3,
    svcSpeedRcf = 4,
    svcRunTime = 5,
    svcAceValue = 6,
    svcTemperature = 7,
    svcDelay = 8,
    svcDeltaTemp = 9,
    svcOverTemp = 10,
    svcUnderTemp = 11,
    svcBrakeOff = 12,
};

// What the set-value panel shows for one step, and what it holds when it is read back.
struct TSetValueInputs
{
    bool slowStart = false;
    QString acceleration;
    bool slowStop = false;
    QString deceleration;
    // "RZB-Wert" chosen instead of "Drehzahl".
    bool rcfChosen = false;
    QString speedRpm;
    QString speedRcf;
    // "ACE-Wert" chosen instead of "Laufzeit".
    bool aceChosen = false;
    QString runTime;
    QString aceValue;
    // "at speed" chosen instead of "at start".
    bool atSpeed = false;
    QString delay;
    QString temperature;
    QString deltaTemp;
    bool brakeOff = false;
    QString brakeOffSpeed;
};

// Which rows the panel has for a set-up, and where they stand.
struct TSetValueRows
{
    static constexpr int firstTop = 35;
    static constexpr int rowDistance = 30;

    // A check box instead of the plain label.
    bool slowStartBox = false;
    bool slowStopBox = false;
    bool timeListEnabled = false;
    bool aceEditVisible = false;
    bool timerOptionVisible = false;
    bool delayVisible = false;
    bool deltaVisible = false;
    bool brakeOffVisible = false;
    int timerOptionTop = 0;
    int delayTop = 0;
    int temperatureTop = 0;
    int deltaTop = 0;
    int brakeOffTop = 0;
    bool singleRunPanel = false;
    bool stepRunPanel = false;
};

// How the inputs stand for the shown step of a product.
struct TStepPanelState
{
    struct TInput
    {
        bool enabled = true;
        // Emptied (an edit) or unchecked (a box) while shown.
        bool cleared = false;
    };
    TInput slowStart;
    TInput acceleration;
    TInput slowStop;
    TInput deceleration;
    TInput speedList;
    TInput speedEdits;
    TInput timeList;
    TInput timeEdits;
    TInput timerOption;
    TInput temperature;
    bool brakeOffVisible = false;
    bool add = false;
    bool remove = false;
    bool next = false;
    bool previous = false;
};

// A failed test of the steps: its code and the step that holds the wrong value.
struct TSetValueFault
{
    int code = svcNone;
    int step = 0;
};

// The rules of a product's set values, step runs and tolerance limits, apart from the
// widgets that show them: which inputs a set-up offers, how a shown step is read back by
// device type, the catalogue's limits of each value, and how the 24 tolerance limits are
// entered.
//
// The rules by device type lean on the ids of the installation's catalogue: 1 and 2 are
// single-step models with slow start and stop always on, 3, 4, 13 and 14 add a start delay
// and a temperature delta, 5 and 6 switch slow start and stop and know ACE timing and
// brake-off, 7 and 8 run step runs with slow start and stop always on, and 9 to 12, 15 and
// 16 run step runs whose slow start and stop follow the emulated profile set.
class TProductSetValues
{
public:
    static constexpr int maximumSteps = 30;

    explicit TProductSetValues(const TSetupManager& setups) : setups(setups) {}

    // Looks up the device configuration (by device and emulation type) and the limits of
    // the chosen set-up.
    void setSetup(const TSetupInformation& setup);
    // Whether the catalogue answered both lookups.  Without its answers nothing is adjusted,
    // and an entry is not checked but refused; the lock of another program may be why.
    bool isSetupRead() const { return setupRead; }
    bool isSetupRefusedByLock() const { return refusedByLock; }
    bool hasConfiguration() const { return configurationFound; }
    bool hasLimits() const { return limitsFound; }
    const TDeviceConfigInformation& configuration() const { return deviceConfiguration; }
    const TSettingsLimitsInformation& limits() const { return settingsLimits; }

    TSetValueRows configureSetValuePanel(int stepCount) const;
    TStepPanelState adjustSetValuePanel(const TProductInformation& product, int step) const;
    static TSetValueInputs showProductSettings(const TSettingsInformation& step);
    // Whether a step after the first rises at the typed speed; none for a text that is no
    // number.
    static std::optional<bool> isRisingStep(const TProductInformation& product, int step, const QString& speed);

    // Reads the inputs into the product's shown step (and the steps that take values from
    // the first); nothing changes unless every input converts.  The code of the last
    // failing input, or 0.
    int processEnteredProductSettings(TProductInformation& product, int step, const TSetValueInputs& inputs) const;
    // Every step against the set-up's limits; without limits nothing is tested.
    TSetValueFault productSettingsAreValid(const TProductInformation& product) const;
    // One step, or 3 to 30 steps: a step run ends with its own braking step.
    static bool productStepRunDataIsValid(const TProductInformation& product);
    // After a change of set-up: steps beyond what the device takes are cut, the flags the
    // device does not switch are set and every value is brought into its limits.  True
    // when steps were cut (the first step is then the one to show).
    bool adjustProductSetValues(TProductInformation& product) const;

    // The step-run commands; the shown step of the result is returned.
    static int createStepRun(TProductInformation& product);
    static int addStep(TProductInformation& product, int step);
    // The last step of a product is never deleted: none then.
    static std::optional<int> removeStep(TProductInformation& product, int step);

    // --- Tolerance limits ---
    static constexpr int limitCount = 24;
    // The texts of the 24 limit inputs in the order of their codes 1 to 24.
    static QStringList showProductLimits(const TLimitsInformation& limits);
    // Reads them back; nothing changes unless every text converts.  The code of the last
    // failing input, or 0.
    static int processEnteredProductLimits(const QStringList& texts, TLimitsInformation& limits);
    // The section (1 to 9) that holds the input of a limit code.
    static int limitsSectionOf(int code);

    // --- Texts of the values ---
    static bool aceValueIsBelowLimit(quint32 value, quint32 limit);
    static bool aceValueIsAboveLimit(quint32 value, quint32 limit);
    static QString buildStringFromAceValue(quint32 value);
    static std::optional<quint32> buildAceValueFromString(const QString& text);
    static QString buildStringFromTimeValue(qint32 seconds);
    static std::optional<qint32> buildTimeValueFromString(const QString& text);

private:
    class TInputReader;

    qint64 deviceTypeId() const { return setup.DEVICETYPE_ID; }
    qint64 emulationTypeId() const { return setup.EMULATIONTYPE_ID; }
    // Types whose slow start and stop are switched by the product.
    bool switchesSlowProfiles() const;
    void readSingleStep(TSettingsInformation& step, const TSetValueInputs& inputs, TInputReader& read) const;
    void readStepRunStep(TProductInformation& product, int step, const TSetValueInputs& inputs,
                         TInputReader& read) const;
    void readSpeedPair(TSettingsInformation& step, bool rcf, const TSetValueInputs& inputs, TInputReader& read) const;
    void readTime(TSettingsInformation& step, bool ace, const TSetValueInputs& inputs, TInputReader& read) const;
    void setUnusedValuesToMinimum(TSettingsInformation& step) const;
    int stepFault(const TSettingsInformation& step) const;

    const TSetupManager& setups;
    TSetupInformation setup;
    TDeviceConfigInformation deviceConfiguration;
    TSettingsLimitsInformation settingsLimits;
    bool configurationFound = false;
    bool limitsFound = false;
    bool setupRead = false;
    bool refusedByLock = false;
};
