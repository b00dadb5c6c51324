#pragma once

#include "data/RecordFields.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>

// The tolerance limits a finished run of a product is tested against, for the three
// phases of its run profile.
class TLimitsInformation
{
public:
    qint64 ID = 0;
    qint32 P1_TIME = 0;
    qint32 P1_TEMP_HI = 0;
    qint32 P1_TEMP_LO = 0;
    qint32 P2_ACC_SPEED_HI_ABS = 0;
    qint32 P2_ACC_SPEED_HI_REL = 0;
    qint32 P2_ACC_SPEED_LO_ABS = 0;
    qint32 P2_ACC_SPEED_LO_REL = 0;
    qint32 P2_HLD_SPEED_HI_ABS = 0;
    qint32 P2_HLD_SPEED_HI_REL = 0;
    qint32 P2_HLD_SPEED_LO_ABS = 0;
    qint32 P2_HLD_SPEED_LO_REL = 0;
    qint32 P2_DEC_SPEED_HI_ABS = 0;
    qint32 P2_DEC_SPEED_HI_REL = 0;
    qint32 P2_DEC_SPEED_LO_ABS = 0;
    qint32 P2_DEC_SPEED_LO_REL = 0;
    qint32 P2_TIME_HI_ABS = 0;
    qint32 P2_TIME_LO_ABS = 0;
    // ACE encoding, as in TSettingsInformation::ACE_VALUE.
    quint32 P2_ACE_HI_ABS = 0;
    quint32 P2_ACE_LO_ABS = 0;
    qint32 P2_TEMP_HI = 0;
    qint32 P2_TEMP_LO = 0;
    qint32 P3_TIME = 0;
    qint32 P3_TEMP_HI = 0;
    qint32 P3_TEMP_LO = 0;
    QString FINGERPRINT;

    void clear() { *this = TLimitsInformation(); }
    // The limits a new product starts with: five minutes of waiting before the start and
    // after the stop, two degrees, and narrow speed bands.
    void setProductDefaults();
    void assign(const TLimitsInformation& other) { *this = other; }

    // The 24 limits in field order, which is also the order of their columns.
    static const std::array<TNumberField<TLimitsInformation>, 24> limitFields;

    // Compares the 24 limits only.
    bool isEqual(const TLimitsInformation& other) const;
    // Appends to the list; true when it added no line.
    bool getChanges(const TLimitsInformation& other, QStringList& list) const;
    void writeFingerprintData(QByteArray& stream) const;

private:
    // Calls visit(key, mine, other) for each limit in field order.
    template <class TVisit>
    void forEachLimit(const TLimitsInformation& other, TVisit&& visit) const;
};
