#pragma once

// The instrument manager on a database made from the template with its instruments
// removed, and a network road that only records the request bits raised on it.
#include "data/InstrumentManagerClass.h"
#include "data/SetupManagerClass.h"
#include "tests/support/RecordingRequestTarget.h"
#include "tests/support/VersioningFixture.h"

#include <QStringList>
#include <vector>

inline TInstrumentInformation fieldbusInstrument(const QString& serialNumber, const QString& description,
                                                 qint32 address)
{
    TInstrumentInformation instrument;
    instrument.DEVICETYPE_ID = 3; // Velocor K4
    instrument.OPERATION_MODE = 1;
    instrument.SERIAL_NUMBER = serialNumber;
    instrument.DESCRIPTION = description;
    instrument.setUseFieldbus(true);
    instrument.FIELDBUS_ADDRESS = address;
    return instrument;
}

inline TInstrumentInformation networkInstrument(const QString& serialNumber, const QString& description,
                                                const QString& ipAddress)
{
    TInstrumentInformation instrument;
    instrument.DEVICETYPE_ID = 9; // Meridane 200
    instrument.EMULATIONTYPE_ID = 2;
    instrument.SERIAL_NUMBER = serialNumber;
    instrument.DESCRIPTION = description;
    instrument.IP_ADDRESS = ipAddress;
    return instrument;
}

class InstrumentTest : public VersioningTest
{
protected:
    void SetUp() override
    {
        VersioningTest::SetUp();
        manager.setDeviceRequestTarget(&devices);
    }

    // Written past the manager; the manager sees it at its next load.
    qint64 store(TInstrumentInformation instrument)
    {
        EXPECT_TRUE(handler.addInstrument(instrument));
        return instrument.ID;
    }

    void load() { ASSERT_TRUE(manager.loadInstruments()) << collectedErrorCodes().front(); }

    // The stored row as a fresh read sees it.
    TInstrumentInformation row(qint64 id)
    {
        TInstrumentInformation instrument;
        instrument.ID = id;
        EXPECT_TRUE(handler.getInstrument(instrument)) << id;
        return instrument;
    }

    // The working copy's active entries as the editor lists them, each split into its six
    // items and the mark.
    std::vector<QStringList> editLines()
    {
        QStringList lines;
        manager.getEditListLines(lines);
        std::vector<QStringList> split;
        for (const QString& line : lines) {
            QStringList items;
            for (const QString& item : line.chopped(1).split(u','))
                items << item.mid(1).chopped(item.isEmpty() ? 0 : 1);
            items.removeLast(); // the empty piece after the last comma
            items << line.right(1);
            split.push_back(items);
        }
        return split;
    }

    // The working entry with the ID.
    TInstrumentInformation editEntry(qint64 id)
    {
        TInstrumentInformation instrument;
        instrument.ID = id;
        EXPECT_TRUE(manager.readEditInstrument(instrument)) << id;
        return instrument;
    }

    TSetupManager setups{handler};
    TInstrumentManager manager{handler, setups};
    TRecordingRequestTarget devices;
};
