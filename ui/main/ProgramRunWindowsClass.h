#pragma once

#include "comm/FieldbusRunLinksClass.h"

class TWndBeutelInput;
class TWndTextMessage;

// The windows that the fieldbus run units speak to, as the program has them: messages go
// to the text viewer, changed bags to the bag data input window.
class TProgramRunWindows : public TFieldbusRunWindows
{
public:
    TProgramRunWindows(TWndTextMessage& textWindow, TWndBeutelInput& bagWindow)
        : textMessage(textWindow), bagInput(bagWindow)
    {}

    void showTextMessage(const QString& text) override;
    void refreshBagList(const tZentrifugendaten& device) override;

private:
    TWndTextMessage& textMessage;
    TWndBeutelInput& bagInput;
};
