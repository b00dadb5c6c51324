#include "data/RecordTablesProducts.h"

#include <array>
#include <variant>

namespace {

// A 32-bit number column of a record; the ACE columns are unsigned, the rest signed.
template <class TRecord>
struct NumberColumn
{
    const char* name;
    std::variant<qint32 TRecord::*, quint32 TRecord::*> field;
};

template <class TRecord, std::size_t N>
void readNumbers(TResultTable& row, TRecord& record, const std::array<NumberColumn<TRecord>, N>& columns)
{
    for (const NumberColumn<TRecord>& column : columns) {
        std::visit(
            [&](auto member) {
                using Number = std::remove_reference_t<decltype(record.*member)>;
                record.*member = Number(integerField(row, column.name));
            },
            column.field);
    }
}

template <class TRecord, std::size_t N>
void writeNumbers(const TRecord& record, TSqlColumns& out,
                  const std::array<NumberColumn<TRecord>, N>& columns)
{
    for (const NumberColumn<TRecord>& column : columns)
        std::visit([&](auto member) { out.push_back({column.name, record.*member}); }, column.field);
}

using Step = TSettingsInformation;

constexpr std::array<NumberColumn<Step>, 12> stepValues{{
    {"ACCELERATION", &Step::ACCELERATION},
    {"DECELERATION", &Step::DECELERATION},
    {"SPEED_RPM", &Step::SPEED_RPM},
    {"SPEED_RCF", &Step::SPEED_RCF},
    {"RUNTIME", &Step::RUNTIME},
    {"ACE_VALUE", &Step::ACE_VALUE},
    {"DELAY", &Step::DELAY},
    {"TEMPERATURE", &Step::TEMPERATURE},
    {"DELTA_TEMP", &Step::DELTA_TEMP},
    {"UNDER_TEMP", &Step::UNDER_TEMP},
    {"OVER_TEMP", &Step::OVER_TEMP},
    {"BRAKE_OFF", &Step::BRAKE_OFF},
}};

struct StepFlag
{
    const char* name;
    bool (Step::*get)() const;
    void (Step::*set)(bool);
};

constexpr std::array<StepFlag, 11> stepFlags{{
    {"SLOW_START_ACTIVE", &Step::isSlowStartActive, &Step::setSlowStartActive},
    {"SLOW_STOP_ACTIVE", &Step::isSlowStopActive, &Step::setSlowStopActive},
    {"RCF_VALUE_ACTIVE", &Step::isRcfValueActive, &Step::setRcfValueActive},
    {"ACE_VALUE_ACTIVE", &Step::isAceValueActive, &Step::setAceValueActive},
    {"HOLD_MODE_ACTIVE", &Step::isHoldModeActive, &Step::setHoldModeActive},
    {"AT_SPEED_TIMER_ACTIVE", &Step::isAtSpeedTimerActive, &Step::setAtSpeedTimerActive},
    {"DELAY_ACTIVE", &Step::isDelayActive, &Step::setDelayActive},
    {"DELTA_TEMP_ACTIVE", &Step::isDeltaTempActive, &Step::setDeltaTempActive},
    {"UNDER_TEMP_ACTIVE", &Step::isUnderTempActive, &Step::setUnderTempActive},
    {"OVER_TEMP_ACTIVE", &Step::isOverTempActive, &Step::setOverTempActive},
    {"BRAKE_OFF_ACTIVE", &Step::isBrakeOffActive, &Step::setBrakeOffActive},
}};

using Limits = TLimitsInformation;

constexpr std::array<NumberColumn<Limits>, 24> limitColumns{{
    {"P1_TIME", &Limits::P1_TIME},
    {"P1_TEMP_HI", &Limits::P1_TEMP_HI},
    {"P1_TEMP_LO", &Limits::P1_TEMP_LO},
    {"P2_ACC_SPEED_HI_ABS", &Limits::P2_ACC_SPEED_HI_ABS},
    {"P2_ACC_SPEED_HI_REL", &Limits::P2_ACC_SPEED_HI_REL},
    {"P2_ACC_SPEED_LO_ABS", &Limits::P2_ACC_SPEED_LO_ABS},
    {"P2_ACC_SPEED_LO_REL", &Limits::P2_ACC_SPEED_LO_REL},
    {"P2_HLD_SPEED_HI_ABS", &Limits::P2_HLD_SPEED_HI_ABS},
    {"P2_HLD_SPEED_HI_REL", &Limits::P2_HLD_SPEED_HI_REL},
    {"P2_HLD_SPEED_LO_ABS", &Limits::P2_HLD_SPEED_LO_ABS},
    {"P2_HLD_SPEED_LO_REL", &Limits::P2_HLD_SPEED_LO_REL},
    {"P2_DEC_SPEED_HI_ABS", &Limits::P2_DEC_SPEED_HI_ABS},
    {"P2_DEC_SPEED_HI_REL", &Limits::P2_DEC_SPEED_HI_REL},
    {"P2_DEC_SPEED_LO_ABS", &Limits::P2_DEC_SPEED_LO_ABS},
    {"P2_DEC_SPEED_LO_REL", &Limits::P2_DEC_SPEED_LO_REL},
    {"P2_TIME_HI_ABS", &Limits::P2_TIME_HI_ABS},
    {"P2_TIME_LO_ABS", &Limits::P2_TIME_LO_ABS},
    {"P2_ACE_HI_ABS", &Limits::P2_ACE_HI_ABS},
    {"P2_ACE_LO_ABS", &Limits::P2_ACE_LO_ABS},
    {"P2_TEMP_HI", &Limits::P2_TEMP_HI},
    {"P2_TEMP_LO", &Limits::P2_TEMP_LO},
    {"P3_TIME", &Limits::P3_TIME},
    {"P3_TEMP_HI", &Limits::P3_TEMP_HI},
    {"P3_TEMP_LO", &Limits::P3_TEMP_LO},
}};

} // namespace

void TTableRow<TProductInformation>::readRecord(TResultTable& row, TProductInformation& record)
{
    record.ID = integerField(row, "ID");
    record.BARCODE = textField(row, "BARCODE");
    record.SCREEN_NAME = textField(row, "SCREEN_NAME");
    record.DESCRIPTION = textField(row, "DESCRIPTION");
    record.COLOR_CODE = integerField(row, "COLOR_CODE");
    record.SETUP_ID = integerField(row, "SETUP_ID");
    record.SETTINGS_ID = integerField(row, "SETTINGS_ID");
    record.LIMITS_ID = integerField(row, "LIMITS_ID");
}

void TTableRow<TProductInformation>::writeColumns(const TProductInformation& record, TSqlColumns& columns)
{
    columns.insert(columns.end(), {{"BARCODE", record.BARCODE},
                                   {"SCREEN_NAME", record.SCREEN_NAME},
                                   {"DESCRIPTION", record.DESCRIPTION},
                                   {"COLOR_CODE", record.COLOR_CODE},
                                   {"SETUP_ID", record.SETUP_ID},
                                   {"SETTINGS_ID", record.SETTINGS_ID},
                                   {"LIMITS_ID", record.LIMITS_ID}});
}

void TTableRow<TSetupInformation>::readRecord(TResultTable& row, TSetupInformation& record)
{
    record.ID = integerField(row, "ID");
    record.DEVICETYPE_ID = integerField(row, "DEVICETYPE_ID");
    record.ROTORTYPE_ID = integerField(row, "ROTORTYPE_ID");
    record.BUCKETTYPE_ID = integerField(row, "BUCKETTYPE_ID");
    record.EMULATIONTYPE_ID = integerField(row, "EMULATIONTYPE_ID");
}

void TTableRow<TSetupInformation>::writeColumns(const TSetupInformation& record, TSqlColumns& columns)
{
    columns.insert(columns.end(), {{"DEVICETYPE_ID", record.DEVICETYPE_ID},
                                   {"ROTORTYPE_ID", record.ROTORTYPE_ID},
                                   {"BUCKETTYPE_ID", record.BUCKETTYPE_ID},
                                   {"EMULATIONTYPE_ID", record.EMULATIONTYPE_ID}});
}

void TTableRow<TSettingsInformation>::readRecord(TResultTable& row, TSettingsInformation& record)
{
    record.ID = integerField(row, "ID");
    readNumbers(row, record, stepValues);
    for (const StepFlag& flag : stepFlags)
        (record.*flag.set)(flagField(row, flag.name));
    record.NEXT_STEP = integerField(row, "NEXT_STEP");
}

void TTableRow<TSettingsInformation>::writeColumns(const TSettingsInformation& record, TSqlColumns& columns)
{
    writeNumbers(record, columns, stepValues);
    for (const StepFlag& flag : stepFlags)
        columns.push_back({flag.name, (record.*flag.get)()});
    columns.push_back({"NEXT_STEP", record.NEXT_STEP});
}

void TTableRow<TLimitsInformation>::readRecord(TResultTable& row, TLimitsInformation& record)
{
    record.ID = integerField(row, "ID");
    readNumbers(row, record, limitColumns);
}

void TTableRow<TLimitsInformation>::writeColumns(const TLimitsInformation& record, TSqlColumns& columns)
{
    writeNumbers(record, columns, limitColumns);
}
