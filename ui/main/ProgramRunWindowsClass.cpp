#include "ui/main/ProgramRunWindowsClass.h"

#include "ui/main/TextMessageWindow.h"

void TProgramRunWindows::showTextMessage(const QString& text)
{
    textMessage.showText(text);
}
