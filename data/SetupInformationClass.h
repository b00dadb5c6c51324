#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The setup of one product: the four catalogue types it runs with (0 for none).
class TSetupInformation
{
public:
    qint64 ID = 0;
    qint64 DEVICETYPE_ID = 0;
    qint64 ROTORTYPE_ID = 0;
    qint64 BUCKETTYPE_ID = 0;
    qint64 EMULATIONTYPE_ID = 0;
    QString FINGERPRINT;

    void clear() { *this = TSetupInformation(); }
    void assign(const TSetupInformation& other) { *this = other; }

    // Compares the four type references only.
    bool isEqual(const TSetupInformation& other) const;
    // Appends to the list; true when it added no line.
    bool getChanges(const TSetupInformation& other, QStringList& list) const;
    void writeFingerprintData(QByteArray& stream) const;
};
