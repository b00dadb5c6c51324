#pragma once

#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

// The file in the build tree's pictures/ folder for a picture named after the running test
// (else `fallback`), with the suffix.
inline QString pictureFile(const QString& fallback, const QString& suffix)
{
    const QDir pictures(QStringLiteral(QUORLANE_BIN_DIR "/../pictures"));
    QDir().mkpath(pictures.path());
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QString name = test ? QStringLiteral("%1.%2").arg(test->test_suite_name(), test->name()) : fallback;
    if (!suffix.isEmpty())
        name += u'-' + suffix;
    return pictures.filePath(name + QStringLiteral(".png"));
}

// Saves what a window shows into the build tree's pictures/ folder, named after the running
// test, for people to look at; no test compares pixels.
inline bool saveWindowPicture(QWidget& window, const QString& suffix = QString())
{
    return window.grab().save(pictureFile(window.objectName(), suffix));
}
