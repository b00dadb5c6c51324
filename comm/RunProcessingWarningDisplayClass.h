#pragma once

#include <QString>

// The window that warns when downloaded runs could not be stored for more than a day, and
// when a fieldbus run could not be stored.  The real-time data manager shows it directly,
// the fieldbus run cycle through its run windows; the window itself lives with the other
// windows, so that this side knows no widgets.
class TRunProcessingWarningDisplay
{
public:
    virtual ~TRunProcessingWarningDisplay() = default;

    virtual bool isWarningVisible() const = 0;
    virtual void bringWarningToFront() = 0;
    virtual void setWarningMessage(const QString& text) = 0;
    // Not modal.
    virtual void showWarning() = 0;
};
