/*
 * Forwards the fieldbus run units' window requests to the text viewer, the bag input window and
 * the run-processing warning. Each warning call does nothing while no warning display was given.
 */
#include "ui/main/ProgramRunWindowsClass.h"

#include "comm/RunProcessingWarningDisplayClass.h"
#include "ui/main/BagDataInputWindow.h"
#include "ui/main/TextMessageWindow.h"

void TProgramRunWindows::showTextMessage(const QString& text)
{
    textMessage.showUnasked(text);
}

void TProgramRunWindows::showRunStoreWarning(const QString& text)
{
    if (!warning)
        return;
    // The text is set first, so a warning that is already up shows the new text when it is brought
    // to the front.
    warning->setWarningMessage(text);
    if (warning->isWarningVisible())
        warning->bringWarningToFront();
    else
        warning->showWarning();
}

void TProgramRunWindows::updateRunStoreWarning(const QString& text)
{
    // Only a visible warning takes the new text. A hidden one keeps its old text until
    // showRunStoreWarning sets it.
    if (isRunStoreWarningShown())
        warning->setWarningMessage(text);
}

bool TProgramRunWindows::isRunStoreWarningShown() const
{
    return warning && warning->isWarningVisible();
}

void TProgramRunWindows::refreshBagList(const tZentrifugendaten& device)
{
    bagInput.refreshBagList(device);
}
