#pragma once

#include "comm/FieldbusRunLinksClass.h"

#include <QList>
#include <QStringList>

// What the run units showed in the windows.
class TRecordingRunWindows final : public TFieldbusRunWindows
{
public:
    void showTextMessage(const QString& text) override { messages << text; }
    void showRunStoreWarning(const QString& text) override
    {
        warnings << text;
        warningShown = true;
    }
    void updateRunStoreWarning(const QString& text) override
    {
        if (warningShown)
            warnings << text;
    }
    bool isRunStoreWarningShown() const override { return warningShown; }
    void refreshBagList(const tZentrifugendaten& device) override { refreshedBagLists << device.busAddress; }

    QStringList messages;
    // Every text shown or updated, in order; the person closes the warning by clearing the flag.
    QStringList warnings;
    bool warningShown = false;
    QList<int> refreshedBagLists;
};
