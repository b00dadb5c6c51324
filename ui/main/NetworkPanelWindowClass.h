#pragma once

#include "ui/main/NetworkDeviceWindowClass.h"

// The small window of a network centrifuge among the panels in the main window's client
// area: speed or RCF, run time or ACE, temperature, and the state or error.  When shown
// it takes a free cell of the main window's panel grid; one that finds none stays where it
// is, and still follows its instrument, so that a lock or an error shows when it is placed
// later.
class TNetworkPanelWindow : public TNetworkDeviceWindow
{
public:
    static constexpr int clientWidth = 266;
    static constexpr int clientHeight = 91;

    TNetworkPanelWindow(const TNetworkWindowLinks& links, QWidget* parent = nullptr);
    ~TNetworkPanelWindow() override;

    // When it becomes the active window: the main window selects its instrument.
    void FormActivate();

    int column() const { return gridColumn; }
    int row() const { return gridRow; }

    QLabel* Data1Header = nullptr;
    QLabel* Data1Value = nullptr;
    QLabel* Data2Header = nullptr;
    QLabel* Data2Value = nullptr;
    QLabel* Data3Header = nullptr;
    QLabel* Data3Value = nullptr;

protected:
    void FormShow() override;
    void FormClose() override;
    void updateWindowContent() override;
    void showOfflineContent() override;

private:
    // The window that the main window's client area moves: its frame when it has one.
    QWidget* outerWindow();

    int gridColumn = -1;
    int gridRow = -1;
};
