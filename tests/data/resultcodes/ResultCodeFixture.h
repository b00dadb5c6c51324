#pragma once

// The result-code manager on a database made from the template with empty catalogues, and
// an instrument manager whose request bits land in a list instead of on a network road.
#include "data/ResultCodeManagerClass.h"
#include "tests/support/InstrumentFixture.h"
#include "tests/support/RecordingRequestTarget.h"
#include "tests/support/TablesFixture.h"

#include <vector>

template <class TCode>
TCode resultCode(const QString& barcode, const QString& description = QString())
{
    TCode code;
    code.BARCODE = barcode;
    code.DESCRIPTION = description;
    return code;
}

inline TBagResultInformation bagCode(const QString& barcode, const QString& description = QString())
{
    return resultCode<TBagResultInformation>(barcode, description);
}

inline TRunResultInformation runCode(const QString& barcode, const QString& description = QString())
{
    return resultCode<TRunResultInformation>(barcode, description);
}

class ResultCodeTest : public TablesTest
{
protected:
    void SetUp() override
    {
        TablesTest::SetUp();
        instruments.setDeviceRequestTarget(&requests);
        manager.setInstrumentManager(&instruments);
    }

    // Rows written behind the manager's back; it sees them at its next load.
    TBagResultInformation storeBag(const QString& barcode, const QString& description = QString())
    {
        TBagResultInformation code = bagCode(barcode, description);
        EXPECT_TRUE(handler.addBagResult(code));
        return code;
    }
    TRunResultInformation storeRun(const QString& barcode, const QString& description = QString())
    {
        TRunResultInformation code = runCode(barcode, description);
        EXPECT_TRUE(handler.addRunResult(code));
        return code;
    }

    // Two bag codes and two run codes, loaded.
    void loadFourCodes()
    {
        storeBag(QStringLiteral("BRC001"), QStringLiteral("Beutel ohne Beanstandung"));
        storeBag(QStringLiteral("BRC002"), QStringLiteral("Beutel undicht"));
        storeRun(QStringLiteral("RRC001"), QStringLiteral("Lauf ohne Beanstandung"));
        storeRun(QStringLiteral("RRC002"), QStringLiteral("Unwucht"));
        ASSERT_TRUE(manager.loadResultCodes());
    }

    std::vector<int> codes() const { return collectedErrorCodes(); }
    QString firstContext() const
    {
        TProgramErrorObject error;
        return ProgramErrorHandler->getError(0, error) ? error.context : QString();
    }

    TSetupManager setups{handler};
    TInstrumentManager instruments{handler, setups};
    TRecordingRequestTarget requests;
    TResultCodeManager manager{handler};
};
