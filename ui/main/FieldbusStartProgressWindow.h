#pragma once

#include "comm/FieldbusCommunicationClass.h"
#include "comm/FieldbusPortSearchClass.h"
#include "ui/main/ALProgressBar.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

// "Systemmeldung": a small stay-on-top box with two faces.  The progress face shows the
// start and stop of fieldbus communication on a gauge; the search face shows the search
// for the fieldbus interface's serial port with a button that stops it.  Its callers show
// and hide it.
class TWndFieldbusStart : public QDialog, public TFieldbusStartProgress, public TFieldbusPortSearchProgress
{
    Q_OBJECT

public:
    explicit TWndFieldbusStart(QWidget* parent = nullptr);

    void Fortschrittsanzeige_einrichten(const QString& heading, const QString& info) override;
    void Fortschrittsanzeige_update(const QString& info) override;
    void Fortschrittsanzeige_anpassen(double share) override;
    void Fortschrittsanzeige_maximieren() override;
    void show() override { QDialog::show(); }
    void hide() override { QDialog::hide(); }

    // The search face; the formats take the port number ("%1").
    void ComPortSuche_einrichten(const QString& heading, const QString& infoFormat,
                                 const QString& buttonCaption) override;
    void ComPortSuche_aktualisieren(const QString& infoFormat, int portNumber) override;
    // The text formatted with the number, or as it stands for number 0.
    void ComPortSuche_abschliessen(const QString& text, int number, const QString& buttonCaption) override;
    void BtnStopSearchClick();
    // The search reads it while it pumps the event loop.
    bool isSearchStopped() const override { return stopSearch; }
    float progress() const { return progressValue; }

    QWidget* PanMessageText;
    QLabel* MsgMainTxt;
    QLabel* MsgInfoTxt;
    QWidget* PanMessageGauge;
    TALProgressBar* MsgGauge;
    QWidget* PanMessageButton;
    QPushButton* BtnStopSearch;

private:
    void showFace(QWidget* lowerPanel);
    void setProgress(float value);

    float progressValue = 0;
    bool stopSearch = false;
};
