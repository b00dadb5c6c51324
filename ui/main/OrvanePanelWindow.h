#pragma once

#include "ui/main/NetworkPanelWindowClass.h"

// The panel window of the Orvane family of network centrifuges.
class TWndPanelOrvane final : public TNetworkPanelWindow
{
public:
    using TNetworkPanelWindow::TNetworkPanelWindow;
};
