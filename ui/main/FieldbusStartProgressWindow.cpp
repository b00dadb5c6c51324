/*
 * Drives a fixed-width, stay-on-top message box that its callers switch between two faces: a gauge
 * face for start-up progress and a button face for the serial port search. Both faces share the
 * heading and info labels above them, and showFace makes one lower panel visible, resizes the box
 * to fit it and centres it on its screen. Progress is kept as a float in progressValue, so small
 * shares add up, and only its rounded value reaches the gauge. The search face clears stopSearch,
 * and the button's click sets it and hides the box.
 */
#include "ui/main/FieldbusStartProgressWindow.h"

#include "platform/DayCountDateTime.h"
#include "ui/main/PlacedControls.h"
#include "ui/main/WindowsColors.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace {

constexpr int clientWidth = 311;
// Both lower panels start at textPanelHeight, so the box is clientWidth wide and textPanelHeight
// plus one panel's height tall.
constexpr int textPanelHeight = 70;
constexpr int gaugePanelHeight = 46;
constexpr int buttonPanelHeight = 57;
constexpr TColor headingColour = 11174236;
constexpr TColor gaugeColour = 56319;

// The texts' one number: "%1" in the format, as the port search writes it.
QString formatNumber(const QString& format, int number)
{
    // Replaces every "%1" and leaves any other text untouched; "Port %1" with 3 gives "Port 3".
    return QString(format).replace(QStringLiteral("%1"), QString::number(number));
}

} // namespace

TWndFieldbusStart::TWndFieldbusStart(QWidget* parent)
    : QDialog(parent, borderWithoutIcons | Qt::WindowStaysOnTopHint),
      PanMessageText(placed(new QWidget(this), "PanMessageText", {0, 0, clientWidth, textPanelHeight})),
      MsgMainTxt(placedLabel(PanMessageText, "MsgMainTxt", {}, {10, 10, 291, 21})),
      MsgInfoTxt(placedLabel(PanMessageText, "MsgInfoTxt", {}, {15, 40, 281, 21})),
      PanMessageGauge(
          placed(new QWidget(this), "PanMessageGauge", {0, textPanelHeight, clientWidth, gaugePanelHeight})),
      MsgGauge(placed(new TALProgressBar(PanMessageGauge), "MsgGauge", {15, 8, 281, 21})),
      PanMessageButton(placed(new QWidget(this), "PanMessageButton",
                              {0, textPanelHeight, clientWidth, buttonPanelHeight})),
      BtnStopSearch(
          placedButton(PanMessageButton, "BtnStopSearch", QStringLiteral("Close"), {105, 16, 101, 25}))
{
    setObjectName(QStringLiteral("WndFieldbusStart"));
    setWindowTitle(QStringLiteral("Systemmeldung"));
    setFont(formFont());
    setFixedSize(clientWidth, 158);
    MsgMainTxt->setAutoFillBackground(true);
    QPalette heading = MsgMainTxt->palette();
    heading.setColor(QPalette::Window, windowsColor(headingColour));
    heading.setColor(QPalette::WindowText, Qt::white);
    MsgMainTxt->setPalette(heading);
    MsgMainTxt->setFont(formFont(8, QFont::Bold));
    MsgMainTxt->setAlignment(Qt::AlignCenter);
    MsgGauge->setBarColorStyle(TBarColorStyle::cs1Color);
    MsgGauge->setBarColor1(windowsColor(gaugeColour));
    MsgGauge->setPosTextSuffix(QStringLiteral("%"));
    connect(BtnStopSearch, &QPushButton::clicked, this, [this] { BtnStopSearchClick(); });
}

void TWndFieldbusStart::showFace(QWidget* lowerPanel)
{
    PanMessageGauge->setVisible(lowerPanel == PanMessageGauge);
    PanMessageButton->setVisible(lowerPanel == PanMessageButton);
    // The gauge face is 70 + 46 = 116 pixels tall and the button face 70 + 57 = 127.
    setFixedSize(clientWidth, textPanelHeight + lowerPanel->height());
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->geometry();
        // Centred on the whole screen geometry: on a 1920-pixel-wide screen at x 0, the 311-wide
        // box goes to (1920 - 311) / 2 = 804.
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
}

void TWndFieldbusStart::Fortschrittsanzeige_einrichten(const QString& heading, const QString& info)
{
    showFace(PanMessageGauge);
    setProgress(0);
    MsgInfoTxt->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    MsgMainTxt->setText(heading);
    MsgInfoTxt->setText(info);
}

void TWndFieldbusStart::Fortschrittsanzeige_update(const QString& info)
{
    MsgInfoTxt->setText(info);
    // Each new step restarts the gauge at zero.
    setProgress(0);
}

void TWndFieldbusStart::Fortschrittsanzeige_anpassen(double share)
{
    // Shares accumulate in the float and stop at 100; 40.3 plus 70 gives 100.
    setProgress(std::min(100.0f, progressValue + float(share)));
}

void TWndFieldbusStart::Fortschrittsanzeige_maximieren()
{
    setProgress(100);
}

void TWndFieldbusStart::setProgress(float value)
{
    progressValue = value;
    // The unrounded value is stored so later shares keep their fractions; only the gauge sees a
    // whole number.
    MsgGauge->setPosition(int(roundHalfEven(value)));
}

void TWndFieldbusStart::ComPortSuche_einrichten(const QString& heading, const QString& infoFormat,
                                                const QString& buttonCaption)
{
    showFace(PanMessageButton);
    MsgInfoTxt->setAlignment(Qt::AlignCenter);
    MsgInfoTxt->setText(formatNumber(infoFormat, 1));
    MsgMainTxt->setText(heading);
    BtnStopSearch->setText(buttonCaption);
    // Cleared at each new search so that an earlier click does not stop it.
    stopSearch = false;
}

void TWndFieldbusStart::ComPortSuche_aktualisieren(const QString& infoFormat, int portNumber)
{
    MsgInfoTxt->setText(formatNumber(infoFormat, portNumber));
}

void TWndFieldbusStart::ComPortSuche_abschliessen(const QString& text, int number,
                                                  const QString& buttonCaption)
{
    // With number 0 the text is shown as given, including any "%1" in it.
    MsgInfoTxt->setText(number != 0 ? formatNumber(text, number) : text);
    BtnStopSearch->setText(buttonCaption);
}

void TWndFieldbusStart::BtnStopSearchClick()
{
    stopSearch = true;
    hide();
}
