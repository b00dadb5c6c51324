/*
 * Builds the JSON text of a device's runs reply for tests: runsReply writes one object per
 * TDownloadedRun into an array, and each key appears only when its optional is set. A test changes
 * a reply by resetting a member to std::nullopt or by filling one. stoppedRun gives a complete
 * entry with fixed times, an error and samples, which a test can then alter before passing it to
 * runsReply.
 */
#pragma once

#include "comm/ActualValueFileClass.h"
#include "data/SimpleJsonClass.h"

#include <QByteArray>
#include <optional>
#include <utility>
#include <vector>

// One entry of a device's runs reply; a key that is not set is left out.
struct TDownloadedRun
{
    // Unlike the other members, these two start set to false, so every entry carries
    // "pretempering" and "qc" unless a test resets them.
    std::optional<bool> pretempering = false;
    std::optional<bool> qc = false;
    std::optional<qint32> id;
    std::optional<qint64> programId;
    // Barcode and result code id (0: none).
    std::optional<std::vector<std::pair<QByteArray, qint64>>> bags;
    std::optional<TDateTime> startTime;
    std::optional<TDateTime> endTime;
    std::optional<qint32> endState;
    std::optional<std::pair<qint32, TDateTime>> error;
    std::optional<TActualValueSamples> samples;
};

inline QByteArray runsReply(const std::vector<TDownloadedRun>& runs)
{
    TJSONBuilder json;
    json.beginArray();
    for (const TDownloadedRun& run : runs) {
        json.beginObject();
        if (run.pretempering)
            json.addBoolean("pretempering", *run.pretempering);
        if (run.qc)
            json.addBoolean("qc", *run.qc);
        if (run.id)
            json.addInteger("id", *run.id);
        if (run.programId)
            json.addInteger("programId", *run.programId);
        if (run.bags) {
            json.beginNamedArray("bloodBags");
            for (const auto& [barcode, result] : *run.bags) {
                json.beginObject();
                json.addString("id", barcode);
                // A result id of 0 leaves the key out of that bag's object, so the bag has no
                // result code in the reply.
                if (result != 0)
                    json.addInteger("bloodBagResultCodeId", result);
                json.endObject();
            }
            json.endArray();
        }
        if (run.startTime)
            json.addDateTime("startTime", 2, *run.startTime);
        if (run.endTime)
            json.addDateTime("endTime", 2, *run.endTime);
        if (run.endState)
            json.addInteger("endState", *run.endState);
        if (run.error) {
            json.beginNamedObject("error");
            json.addInteger("code", run.error->first);
            json.addDateTime("timestamp", 2, run.error->second);
            json.endObject();
        }
        if (run.samples) {
            json.beginNamedArray("actualValues");
            for (const TActualValueEntry& sample : *run.samples) {
                json.beginObject();
                json.addDateTime("timestamp", 2, sample.time);
                if (sample.rpm)
                    json.addInteger("rpm", *sample.rpm);
                if (sample.rcf)
                    json.addInteger("rcf", *sample.rcf);
                // Each sample must carry a temperature, because it is dereferenced without a
                // check, while rpm and rcf are optional.
                json.addInteger("temperature", *sample.temperature);
                json.endObject();
            }
            json.endArray();
        }
        json.endObject();
    }
    json.endArray();
    return json.getText();
}

// A run of the product that the operator stopped ten minutes after its start, with a device
// error after 200 s and 40 samples 15 s apart, turning at 3000 rpm from the third to the
// 38th and cooling down by a degree each.
inline TDownloadedRun stoppedRun(qint32 id, qint64 programId, std::vector<std::pair<QByteArray, qint64>> bags,
                                 TDateTime start)
{
    TDownloadedRun run;
    run.id = id;
    run.programId = programId;
    run.bags = std::move(bags);
    run.startTime = start;
    // TDateTime counts in days, so seconds are divided by 86400; 600 s puts the end ten minutes
    // after the start.
    run.endTime = start + 600 / 86400.0;
    run.endState = 3;
    run.error = {{26, start + 200 / 86400.0}};
    TActualValueSamples samples;
    for (int i = 0; i < 40; ++i)
        samples.push_back(
            {start + i * 15 / 86400.0, qint64(i < 2 || i > 37 ? 0 : 3000), std::nullopt, qint64(22 - i)});
    run.samples = samples;
    return run;
}
