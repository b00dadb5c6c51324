#include "ui/main/ProgramRunWindowsClass.h"

#include "ui/main/BagDataInputWindow.h"
#include "ui/main/TextMessageWindow.h"

void TProgramRunWindows::showTextMessage(const QString& text)
{
    textMessage.showText(text);
}

void TProgramRunWindows::refreshBagList(const tZentrifugendaten& device)
{
    bagInput.refreshBagList(device);
}
