#pragma once

#include "comm/FieldbusRunSteps.h"
#include "comm/Net_type.h"
#include "data/ProductManagerClass.h"
#include "platform/DayCountDateTime.h"

// What the run cycle of a Velocor leaves in its record during the hold of a run of PRG002
// with the one bag 41220001, begun at 07:50 on 5 March 2026, with that many actual values a
// second apart.  Needs the installed program objects.
inline void holdFieldbusRun(tZentrifugendaten& device, int samples = 0)
{
    tProzessdaten& run = device.prozessdaten;
    run.productId = ProductManager->getProductIdByBarcode(QStringLiteral("PRG002"));
    run.productKnown = true;
    run.bags[0] = "41220001";
    run.bagCount = 1;
    run.bagsComplete = true;
    device.processStart = device.runStart = encodeDateTime(2026, 3, 5, 7, 50, 0);
    device.samples.assign(std::size_t(samples), tActualValueSample());
    for (int i = 0; i < samples; ++i)
        device.samples[std::size_t(i)] = {device.processStart + i / 86400.0, quint16(i * 10), 20};
    device.lastSampleIndex = quint16(samples == 0 ? 0 : samples - 1);
    device.cycleStep = CycleStep::holding;
}
