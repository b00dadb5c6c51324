#pragma once

#include "ui/main/HelpViewerClass.h"

#include <QStringList>

// Keeps the help pages that a window opened instead of starting a browser.
class TRecordingHelpViewer : public THelpViewer
{
public:
    TRecordingHelpViewer() { installHelpViewer(this); }
    ~TRecordingHelpViewer() override { installHelpViewer(nullptr); }
    TRecordingHelpViewer(const TRecordingHelpViewer&) = delete;
    TRecordingHelpViewer& operator=(const TRecordingHelpViewer&) = delete;

    void open(const QString& helpFile, const QString& topic) override { opened << helpFile + u'#' + topic; }

    QStringList opened;
};
