#pragma once

#include "comm/FieldbusRunLinksClass.h"

class TRunProcessingWarningDisplay;
class TWndBeutelInput;
class TWndTextMessage;

// The windows that the fieldbus run units speak to, as the program has them: messages go
// to the text viewer, changed bags to the bag data input window, runs that could not be
// stored to the run-processing warning.
class TProgramRunWindows : public TFieldbusRunWindows
{
public:
    // Without a warning window the warning is not shown.
    TProgramRunWindows(TWndTextMessage& textWindow, TWndBeutelInput& bagWindow,
                       TRunProcessingWarningDisplay* warningWindow = nullptr)
        : textMessage(textWindow), bagInput(bagWindow), warning(warningWindow)
    {}

    void showTextMessage(const QString& text) override;
    void showRunStoreWarning(const QString& text) override;
    void updateRunStoreWarning(const QString& text) override;
    bool isRunStoreWarningShown() const override;
    void refreshBagList(const tZentrifugendaten& device) override;

private:
    TWndTextMessage& textMessage;
    TWndBeutelInput& bagInput;
    TRunProcessingWarningDisplay* warning;
};
