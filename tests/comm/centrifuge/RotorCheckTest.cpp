/*
 * Runs `checkRotorAndBucket` against a table of products and device identifications, using the
 * two-rotor catalogue of `FakeFieldbusContext`. Each case fixes the result, whether the rotor
 * counts as checked, and whether the catalogue is asked about the product's setup. A refusal must
 * raise run error kind 11 with the F-21 message. The second test makes the catalogue unreadable
 * and expects every case that asks to come back unknown and unchecked.
 */
#include "tests/comm/centrifuge/CentrifugeFixture.h"

namespace {

struct Product
{
    qint64 id;
    qint64 rotorTypeId;
    qint64 bucketTypeId;
};

const Product noProduct{0, 0, 0};
// Velocor K4: rotor "3149" with bucket "8205", reported as bucket 8205.
const Product k4Product{10, FakeFieldbusContext::rotor3149, FakeFieldbusContext::bucket8205};
// Velocor K2: rotor "3157" (code 4) without a bucket, and with bucket "8207" (2104).
const Product k2Bucketless{11, FakeFieldbusContext::rotor3157, 0};
const Product k2WithBucket{12, FakeFieldbusContext::rotor3157, FakeFieldbusContext::bucket8207};

struct RotorCase
{
    const char* name;
    bool autoRotorId;
    Product product;
    quint16 rotorIdentification;
    quint16 bucketIdentification;
    quint8 result;
    bool checked;
    // Whether the catalogue is asked about the product's setup.
    bool asks;
};

// With automatic rotor identification, the reported rotor must match the rotor's code (4 for
// "3157"), and the bucket must match identifier 2104 unless the product has no bucket. A rotor
// identification of 0 leaves the rotor unknown, yet a wrong bucket is still refused. By bucket,
// only the bucket identification is compared (8205 for the K4 product). With no product, the check
// always fits without asking, but it is marked checked only by bucket.
const RotorCase rotorCases[] = {
    {"identified: no product", true, noProduct, 4, 2104, rotorFits, false, false},
    {"identified: rotor and bucket fit", true, k2WithBucket, 4, 2104, rotorFits, true, true},
    {"identified: other bucket", true, k2WithBucket, 4, 2105, rotorDoesNotFit, true, true},
    {"identified: other rotor", true, k2WithBucket, 8, 2104, rotorDoesNotFit, true, true},
    {"identified: product without bucket", true, k2Bucketless, 4, 7, rotorFits, true, true},
    {"identified: product without bucket, other rotor", true, k2Bucketless, 5, 0, rotorDoesNotFit, true,
     true},
    {"unidentified: product without bucket", true, k2Bucketless, 0, 0, rotorUnknown, false, false},
    {"unidentified: bucket fits", true, k2WithBucket, 0, 2104, rotorUnknown, false, true},
    {"unidentified: other bucket", true, k2WithBucket, 0, 9999, rotorDoesNotFit, false, true},
    {"by bucket: fits", false, k4Product, 0, 8205, rotorFits, true, true},
    {"by bucket: other bucket", false, k4Product, 0, 8213, rotorDoesNotFit, true, true},
    {"by bucket: a rotor identification changes nothing", false, k4Product, 8, 8213, rotorDoesNotFit, true,
     true},
    {"by bucket: no product", false, noProduct, 0, 1234, rotorFits, true, false},
};

} // namespace

class RotorCheck : public CentrifugeTest
{
protected:
    // Clearing first drops the previous case's messages and error kind. The rotor identification
    // goes into the actual values and the bucket identification into the set values.
    void prepare(const RotorCase& c)
    {
        clearRunData(record);
        record.deviceConfig.setAutoRotorId(c.autoRotorId);
        record.product->ID = c.product.id;
        record.product->getSetup().ROTORTYPE_ID = c.product.rotorTypeId;
        record.product->getSetup().BUCKETTYPE_ID = c.product.bucketTypeId;
        record.istwerte.rotorIdentification = c.rotorIdentification;
        record.sollwerte.bucketIdentification = c.bucketIdentification;
    }
};

TEST_F(RotorCheck, RotorAndBucketAgainstTheProduct)
{
    for (const RotorCase& c : rotorCases) {
        SCOPED_TRACE(c.name);
        prepare(c);
        EXPECT_EQ(checkRotorAndBucket(context, record), c.result);
        EXPECT_EQ(record.rotorChecked, c.checked);
        // The F-21 line carries 08:00:00, the fake's cycle start, because the check passes no time
        // of its own.
        const bool refused = c.result == rotorDoesNotFit;
        EXPECT_EQ(record.runErrorKinds[11].active, refused);
        EXPECT_EQ(record.messages,
                  refused ? QStringList("08:00:00  F-21  Rotor/Becher für Produkt nicht zugelassen")
                          : QStringList());
    }
}

// While the database cannot say what the product's setup holds, the rotor is unknown and
// unchecked, and nothing is raised: a later pass checks it.
TEST_F(RotorCheck, WhatTheCatalogueCannotTellNowIsCheckedLater)
{
    // From here on, settings limits, rotor codes and rotor identifiers all come back empty.
    context.readable = false;
    for (const RotorCase& c : rotorCases) {
        SCOPED_TRACE(c.name);
        prepare(c);
        // Only cases that never ask the catalogue keep their result, checked state and error.
        EXPECT_EQ(checkRotorAndBucket(context, record), c.asks ? rotorUnknown : c.result);
        EXPECT_EQ(record.rotorChecked, !c.asks && c.checked);
        EXPECT_EQ(record.runErrorKinds[11].active, !c.asks && c.result == rotorDoesNotFit);
    }
}
