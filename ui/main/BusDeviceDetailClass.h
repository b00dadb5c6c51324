#pragma once

#include "ui/main/ALProgressBar.h"
#include "ui/main/BusDeviceWindowClass.h"
#include "ui/main/WindowsColors.h"

// The larger window of the selected fieldbus centrifuge: actual and set values side by
// side, the model's extras, and three bars that follow a run through acceleration, hold
// and braking.  It opens centred in the main window's client area.
class TBusDeviceDetail : public TBusDeviceWindow
{
    Q_OBJECT

public:
    static constexpr QSize clientSize{410, 260};

    ~TBusDeviceDetail() override;

    bool isDetail() const override { return true; }
    // Centred in the client area; from the manager once the window is there.
    void centreInClientArea();
    const TProgressBarSplit& barSplit() const { return split; }

    TALProgressBar* AccProgress;
    TALProgressBar* HoldProgress;
    TALProgressBar* DecProgress;

protected:
    TBusDeviceDetail(TBusDeviceModel model, TDeviceWindowManager& manager);

    TDisplayTexts displayTexts(const tZentrifugendaten& record) const override;
    // `Fortschrittsbalken_anzeigen`, `Fortschrittsbalken_ausblenden`.
    void showRunDisplay(const tZentrifugendaten& record) override;
    void hideRunDisplay() override;

private:
    void addValueTiles();
    TALProgressBar* addBar(QWidget* tile, const char* name, TColor colour);
    void setUpBars(const tZentrifugendaten& record);

    bool barsSetUp = false;
    TProgressBarSplit split;
};
