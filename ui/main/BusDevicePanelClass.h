#pragma once

#include "ui/main/BusDeviceWindowClass.h"

// The small window of one fieldbus centrifuge: speed, run time and temperature on three
// tiles and a message line.  It places itself on the first free cell of the panel grid
// when it is shown.
class TBusDevicePanel : public TBusDeviceWindow
{
    Q_OBJECT

public:
    static constexpr QSize clientSize{266, 91};

    ~TBusDevicePanel() override;

    bool isDetail() const override { return false; }
    // -1 until placed on the grid, and for a panel the grid had no room for.
    int gridColumn() const { return column; }
    int gridRow() const { return row; }

    QLabel* Wert1Header;
    QLabel* Wert2Header;
    QLabel* Wert3Header;

protected:
    TBusDevicePanel(TBusDeviceModel model, TDeviceWindowManager& manager);

    TDisplayTexts displayTexts(const tZentrifugendaten& record) const override;
    // `Restlaufanzeige_anzeigen`, `Restlaufanzeige_ausblenden`.
    void showRunDisplay(const tZentrifugendaten& record) override;
    void hideRunDisplay() override;
    void showEvent(QShowEvent* event) override;

private:
    void placeOnGrid();

    int column = -1;
    int row = -1;
    bool runDisplaySetUp = false;
    bool remainingTimeMode = false;
};
