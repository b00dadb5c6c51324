#pragma once

#include "data/InstrumentManagerClass.h"
#include "ui/boot/BootFixture.h"

#include <functional>

// The program's single objects booted on an installed template database (users USR000 to
// USR008, products PRG001 to PRG008 and "NONE", result codes RRC001 to RRC004 and BRC001 to
// BRC004, two Velocor K4 at bus addresses 1 and 2) with the speed-profile files of the
// build, all in temporary folders.
class TInstalledProgramFixture : public TBootFixture
{
protected:
    void SetUp() override
    {
        TBootFixture::SetUp();
        // The build's profile files, once the build has made them.
        copyFromBuild("Profiles");
        restartInstalled();
        bootInstalled();
    }

    // Changes the stored configuration and starts the program objects anew on it.
    void reconfigure(const std::function<void(TProgramConfiguration&)>& change)
    {
        TProgramConfiguration stored;
        stored.loadFromFile(configFile());
        change(stored);
        stored.saveToFile(configFile());
        programObjectsEnding();
        createObjects();
        bootInstalled();
    }

    // The template's one network centrifuge.
    static qint64 networkInstrumentId()
    {
        TInstrumentsDataArray network;
        InstrumentManager->getNetworkInstruments(network);
        EXPECT_EQ(network.size(), 1u);
        return network.empty() ? 0 : network.front()->ID;
    }

    // What refers to the program objects lets go of them before a restart, and takes the
    // new ones after each boot.
    virtual void programObjectsEnding() {}
    virtual void programObjectsBooted() {}

private:
    void bootInstalled()
    {
        BootManager->executeBootSequence();
        ASSERT_TRUE(ProgramErrorHandler->succeeded()) << collectedErrorCodes().front();
        programObjectsBooted();
    }
};
