#pragma once

#include "ui/main/NetworkDetailWindowClass.h"

// The detail window of the Orvane family of network centrifuges.
class TWndDetailOrvane final : public TNetworkDetailWindow
{
public:
    using TNetworkDetailWindow::TNetworkDetailWindow;
};
