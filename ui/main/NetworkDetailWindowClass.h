#pragma once

#include "ui/main/NetworkDeviceWindowClass.h"

// The one larger window of the selected network centrifuge: actual and set values, the
// profiles, the program's name, and the state or error.
class TNetworkDetailWindow : public TNetworkDeviceWindow
{
public:
    static constexpr int clientWidth = 470;
    static constexpr int clientHeight = 206;

    TNetworkDetailWindow(const TNetworkWindowLinks& links, QWidget* parent = nullptr);
    ~TNetworkDetailWindow() override;

    QLabel* Data1Header = nullptr;
    QLabel* Data1Unit = nullptr;
    QLabel* Data1Value = nullptr;
    QLabel* Data1Setvalue = nullptr;
    QLabel* Data2Header = nullptr;
    QLabel* Data2Unit = nullptr;
    QLabel* Data2Value = nullptr;
    QLabel* Data2Setvalue = nullptr;
    QLabel* Data3Header = nullptr;
    QLabel* Data3Unit = nullptr;
    QLabel* Data3Value = nullptr;
    QLabel* Data3Setvalue = nullptr;
    QLabel* Data4Header = nullptr;
    QLabel* Data4Value = nullptr;
    QLabel* Data5Header = nullptr;
    QLabel* Data5Value = nullptr;
    QLabel* Data6Header = nullptr;
    QLabel* Data6Value = nullptr;
    QLabel* LabProgramName = nullptr;

protected:
    void initializeWindowContent() override;
    void updateWindowContent() override;
    void showOfflineContent() override;

private:
    void buildValueTile(int index, QLabel*& header, QLabel*& unit, QLabel*& value, QLabel*& setValue);
    void buildSingleTile(int index, QLabel*& header, QLabel*& value, const QString& title);
    void showProgramName();

    // The program whose name is shown; -1 when forgotten (none reported yet).
    qint64 programIdShown = -1;
};
