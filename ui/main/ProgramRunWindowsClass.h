#pragma once

#include "comm/FieldbusRunLinksClass.h"

class TWndTextMessage;

// The windows that the fieldbus run units speak to, as the program has them: messages go
// to the text viewer.
class TProgramRunWindows : public TFieldbusRunWindows
{
public:
    explicit TProgramRunWindows(TWndTextMessage& textWindow) : textMessage(textWindow) {}

    void showTextMessage(const QString& text) override;
    // No bag data input window is open for any device as long as the program has none.
    void refreshBagList(const tZentrifugendaten&) override {}

private:
    TWndTextMessage& textMessage;
};
