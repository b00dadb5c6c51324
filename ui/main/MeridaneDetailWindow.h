#pragma once

#include "ui/main/NetworkDetailWindowClass.h"

// The detail window of the Meridane family of network centrifuges.
class TWndDetailMeridane final : public TNetworkDetailWindow
{
public:
    using TNetworkDetailWindow::TNetworkDetailWindow;
};
