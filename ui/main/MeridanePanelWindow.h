#pragma once

#include "ui/main/NetworkPanelWindowClass.h"

// The panel window of the Meridane family of network centrifuges.
class TWndPanelMeridane final : public TNetworkPanelWindow
{
public:
    using TNetworkPanelWindow::TNetworkPanelWindow;
};
