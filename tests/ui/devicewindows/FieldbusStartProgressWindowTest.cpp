/*
 * Tests the fieldbus-start window through its two faces. The progress face is driven through the
 * TFieldbusStartProgress base, and its gauge adds percentage shares and holds at 100. The
 * port-search face fills a port number into the text's %1, and its stop button hides the window
 * and sets a stopped flag that the next search setup clears. The faces differ in height, 116
 * against 127 pixels, and in whether the gauge panel shows.
 */
#include "ui/main/FieldbusStartProgressWindow.h"
#include "tests/ui/devicewindows/DeviceWindowsFixture.h"

#include <gtest/gtest.h>

namespace {

TEST(FieldbusStartProgress, TheGaugeAddsSharesUpToAHundred)
{
    TWndFieldbusStart window;
    // The progress calls go through the base reference, so the test exercises the interface as
    // that type offers it.
    TFieldbusStartProgress& progress = window;
    progress.Fortschrittsanzeige_einrichten(QStringLiteral("Bussystem wird gestartet!"),
                                            QStringLiteral("Verbinde mit Leitstation ..."));
    progress.show();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.height(), 116);
    EXPECT_TRUE(window.PanMessageGauge->isVisibleTo(&window));
    EXPECT_FALSE(window.PanMessageButton->isVisibleTo(&window));
    EXPECT_EQ(window.MsgMainTxt->text(), QStringLiteral("Bussystem wird gestartet!"));

    progress.Fortschrittsanzeige_anpassen(95);
    // 95 plus 12.5 is 107.5, which the gauge must hold at 100.
    progress.Fortschrittsanzeige_anpassen(12.5);
    EXPECT_EQ(window.progress(), 100);
    EXPECT_EQ(window.MsgGauge->position(), 100);
    EXPECT_EQ(window.MsgGauge->positionText(), QStringLiteral("100%"));

    progress.Fortschrittsanzeige_update(QStringLiteral("Lese Konfiguration ein ..."));
    // A new step text starts the gauge again at zero.
    EXPECT_EQ(window.MsgGauge->position(), 0);
    // 31 shares of 3.2258 sum to 99.9998, which must still show as 100.
    for (int device = 0; device < 31; ++device)
        progress.Fortschrittsanzeige_anpassen(3.2258);
    EXPECT_EQ(window.MsgGauge->position(), 100);
    progress.Fortschrittsanzeige_update(QStringLiteral("Ermittle Gerätezustand ..."));
    // 33.3 twice is 66.6, which shows as 67.
    progress.Fortschrittsanzeige_anpassen(33.3);
    progress.Fortschrittsanzeige_anpassen(33.3);
    EXPECT_EQ(window.MsgGauge->position(), 67);
    savePicture(window, QStringLiteral("fieldbus-start-progress"));
    // Maximising fills the gauge whatever the shares added so far.
    progress.Fortschrittsanzeige_maximieren();
    EXPECT_EQ(window.MsgGauge->position(), 100);
    progress.hide();
    EXPECT_FALSE(window.isVisible());
}

TEST(FieldbusStartProgress, TheSearchFaceCountsPortsUntilStopped)
{
    TWndFieldbusStart window;
    window.Fortschrittsanzeige_einrichten(QStringLiteral("Start"), QStringLiteral("..."));
    window.Fortschrittsanzeige_anpassen(40);
    window.ComPortSuche_einrichten(QStringLiteral("Schnittstellensuche"), QStringLiteral("Prüfe COM%1 ..."),
                                   QStringLiteral("Abbrechen"));
    window.show();
    // Setting up the search face makes the window taller and hides the gauge panel, whatever
    // progress was shown before.
    EXPECT_EQ(window.height(), 127);
    EXPECT_FALSE(window.PanMessageGauge->isVisibleTo(&window));
    EXPECT_EQ(window.MsgInfoTxt->text(), QStringLiteral("Prüfe COM1 ..."));
    window.ComPortSuche_aktualisieren(QStringLiteral("Prüfe COM%1 ..."), 3);
    EXPECT_EQ(window.MsgInfoTxt->text(), QStringLiteral("Prüfe COM3 ..."));
    savePicture(window, QStringLiteral("fieldbus-port-search"));

    // Port 0 leaves the %1 of the text unfilled, while port 4 fills it.
    window.ComPortSuche_abschliessen(QStringLiteral("Leitinterface an COM%1 gefunden"), 0,
                                     QStringLiteral("Schließen"));
    EXPECT_EQ(window.MsgInfoTxt->text(), QStringLiteral("Leitinterface an COM%1 gefunden"));
    window.ComPortSuche_abschliessen(QStringLiteral("Leitinterface an COM%1 gefunden"), 4,
                                     QStringLiteral("Schließen"));
    EXPECT_EQ(window.MsgInfoTxt->text(), QStringLiteral("Leitinterface an COM4 gefunden"));
    EXPECT_EQ(window.BtnStopSearch->text(), QStringLiteral("Schließen"));

    EXPECT_FALSE(window.isSearchStopped());
    // Clicking the stop button both marks the search stopped and hides the window, and a new setup
    // clears the mark.
    window.BtnStopSearch->click();
    EXPECT_TRUE(window.isSearchStopped());
    EXPECT_FALSE(window.isVisible());
    window.ComPortSuche_einrichten(QStringLiteral("Schnittstellensuche"), QStringLiteral("COM%1"), QString());
    EXPECT_FALSE(window.isSearchStopped());
}

} // namespace
