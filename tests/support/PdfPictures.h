#pragma once

#include "tests/support/PdfPrinter.h"

#include <QDir>
#include <QString>
#include <gtest/gtest.h>

// Saves the first page of a printed PDF file as a picture in the build tree's pictures/
// folder, named after the running test, for people to look at; no test compares pixels.
inline bool savePdfPicture(const QString& pdfFile, const QString& suffix = QString())
{
    const QDir pictures(QStringLiteral(QUORLANE_BIN_DIR "/../pictures"));
    QDir().mkpath(pictures.path());
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QString name = test ? QStringLiteral("%1.%2").arg(test->test_suite_name(), test->name()) : QStringLiteral("pdf");
    if (!suffix.isEmpty())
        name += u'-' + suffix;
    QProcess process;
    process.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"),
                                               QStringLiteral("-singlefile"), pdfFile, pictures.filePath(name)});
    return process.waitForFinished(30000) && process.exitCode() == 0;
}
