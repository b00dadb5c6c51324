/*
 * Compares, lists the changes of and fingerprints a product setup by its four catalogue type ids
 * only, always in the order device, rotor, bucket, emulation.
 */
#include "data/SetupInformationClass.h"

#include "data/ChangeListWriterClass.h"
#include "data/FingerprintWriterClass.h"

bool TSetupInformation::isEqual(const TSetupInformation& other) const
{
    return DEVICETYPE_ID == other.DEVICETYPE_ID && ROTORTYPE_ID == other.ROTORTYPE_ID &&
           BUCKETTYPE_ID == other.BUCKETTYPE_ID && EMULATIONTYPE_ID == other.EMULATIONTYPE_ID;
}

bool TSetupInformation::getChanges(const TSetupInformation& other, QStringList& list) const
{
    TChangeListWriter writer(list);
    // Each change goes through one writer, which remembers whether any line was appended.
    writer.change("deviceTypeId", DEVICETYPE_ID, other.DEVICETYPE_ID)
        .change("rotorTypeId", ROTORTYPE_ID, other.ROTORTYPE_ID)
        .change("bucketTypeId", BUCKETTYPE_ID, other.BUCKETTYPE_ID)
        .change("emulationTypeId", EMULATIONTYPE_ID, other.EMULATIONTYPE_ID);
    return writer.addedNone();
}

void TSetupInformation::writeFingerprintData(QByteArray& stream) const
{
    // Changing this order changes the fingerprint data of every setup.
    TFingerprintWriter(stream)
        .write(DEVICETYPE_ID)
        .write(ROTORTYPE_ID)
        .write(BUCKETTYPE_ID)
        .write(EMULATIONTYPE_ID);
}
