#pragma once

#include "comm/FieldbusRunLinksClass.h"

#include <QList>
#include <QStringList>

// What the run units showed in the windows.
class TRecordingRunWindows final : public TFieldbusRunWindows
{
public:
    void showTextMessage(const QString& text) override { messages << text; }
    void showRunStoreWarning(const QString& text) override { warnings << text; }
    void refreshBagList(const tZentrifugendaten& device) override { refreshedBagLists << device.busAddress; }

    QStringList messages;
    QStringList warnings;
    QList<int> refreshedBagLists;
};
