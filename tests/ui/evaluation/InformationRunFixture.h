#pragma once

#include "tests/ui/evaluation/RunListFixture.h"

#include "comm/ActualValueFileClass.h"
#include "comm/RunManagerClass.h"
#include "comm/RunReviewMessageHandlerClass.h"
#include "data/ConfigurationHandlerClass.h"

#include <QFile>
#include <QFileInfo>

// A minute as a stored time counts it: a day's fraction.
constexpr double minute = 1.0 / 1440;

// Runs of the first bus centrifuge stored as its run end stores them: through the run
// manager, with their reviews and their actual-value file in the run-data folder.
class TInformationRunFixture : public TRunListFixture
{
protected:
    struct TReview
    {
        qint32 code;
        qint32 value;
        TDateTime time;
    };

    // No file is written for empty values.
    static qint64 storeFieldbusRun(TDateTime processStart, const QByteArray& actualValues,
                                   const std::vector<TReview>& reviews = {})
    {
        const qint64 key = RunManager->createRun();
        RunManager->setInstrumentId(instrument(QStringLiteral("00000001")), key);
        RunManager->setProductId(product(QStringLiteral("Kurzlauf")), key);
        RunManager->addBag(QStringLiteral("41220001"), key);
        RunManager->setProcessStart(processStart, key);
        for (const TReview& review : reviews)
            RunManager->addRunReview(review.code, review.value, review.time, key);
        if (!actualValues.isEmpty()) {
            QString path;
            EXPECT_TRUE(TActualValueFile(ConfigurationHandler->getRunDataDirectory())
                            .writeContent(
                                [&](int counter) {
                                    return TActualValueFile::buildFileName(u'F', 1, counter, processStart);
                                },
                                1, processStart, actualValues, path));
            RunManager->setActualValueFileName(QFileInfo(path).fileName(), key);
        }
        const qint64 id = RunManager->storeRun(key);
        EXPECT_NE(id, 0);
        RunManager->releaseRun(id);
        return id;
    }

    static QByteArray golden(const char* name)
    {
        QFile file(QStringLiteral(QUORLANE_SOURCE_DIR "/tests/golden/") + QLatin1String(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        return file.readAll();
    }

    // The fieldbus run of the golden file: 08:01 to 08:13 on the fixture's day, up to
    // 4000 rpm, at 22 and 23 °C.
    const TDateTime fieldbusStart = today + encodeTime(8, 1, 0);
};
