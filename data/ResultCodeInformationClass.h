#pragma once

#include "data/VersionedRecordClass.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// What the run and the bag result-code catalogues share: both hold a code and its
// description, versioned.  Only the two catalogue classes derive from it.
class TResultCodeInformation : public TVersionedRecord
{
public:
    qint64 ID = 0;
    // The code as scanned or typed.
    QString BARCODE;
    QString DESCRIPTION;
    QString FINGERPRINT;

    // BARCODE and DESCRIPTION only, whatever the audit blocks hold.
    bool isEqual(const TResultCodeInformation& other) const;
    // Clears the list first; true when it stays empty.
    bool getChanges(const TResultCodeInformation& other, QStringList& list) const;
    // Without the fields of the `absent` columns, as a file that lacked them was signed.
    void writeFingerprintData(QByteArray& stream, const TColumnNames& absent = {}) const;

protected:
    TResultCodeInformation() = default;
    TResultCodeInformation(const TResultCodeInformation&) = default;
    TResultCodeInformation& operator=(const TResultCodeInformation&) = default;
    ~TResultCodeInformation() = default;
};
