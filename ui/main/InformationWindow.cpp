/*
 * Builds a fixed-size, white, stay-on-top information box whose texts are set each time it is
 * shown, with a logo painted at run time from a 100-unit design.
 */
#include "ui/main/InformationWindow.h"

#include "ui/main/ModalDialogsClass.h"
#include "ui/main/PlacedControls.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int smallLogoSize = 64;

} // namespace

TWndInformation::TWndInformation(QWidget* parent)
    : QDialog(parent, borderWithoutIcons | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint),
      LabProgramm(placedLabel(this, "LabProgramm", {}, {112, 32, 270, 24})),
      LabBuild(placedLabel(this, "LabBuild", {}, {112, 68, 270, 17}))
{
    setObjectName(QStringLiteral("WndInformation"));
    setWindowTitle(QStringLiteral("Information"));
    setFont(formFont());
    setFixedSize(403, 190);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    // No field holds the logo's label; the dialog owns it as a child.
    placedLabel(this, "BmpKestrovaLogoSmall", {}, {24, 24, smallLogoSize, smallLogoSize})
        ->setPixmap(BmpKestrovaLogo(smallLogoSize));
    LabProgramm->setFont(formFont(12, QFont::Bold));
}

int TWndInformation::execute()
{
    return showModal(*this);
}

void TWndInformation::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The texts are set after the base class has handled the show, each time the box is shown.
    FormShow();
}

void TWndInformation::FormShow()
{
    LabProgramm->setText(QStringLiteral("Quorlane Plus V2.10.2"));
    // The build number in upper-case hexadecimal, padded with zeros to seven digits; 255 would
    // show as "00000FF".
    LabBuild->setText(QStringLiteral("Build ID: ") +
                      QString::number(buildNumber, 16).toUpper().rightJustified(7, u'0'));
}

QPixmap TWndInformation::BmpKestrovaLogo(int size)
{
    // A kestrel's wing over a ring, drawn rather than stored.
    QPixmap logo(size, size);
    logo.fill(Qt::white);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn in a 100 by 100 space scaled to the pixmap: at size 64 the factor is 0.64, so the
    // ring's 8-unit pen is 5.12 pixels wide.
    painter.scale(size / 100.0, size / 100.0);
    painter.setPen(QPen(QColor(0x1F, 0x4E, 0x8C), 8));
    painter.drawEllipse(QRectF(8, 8, 84, 84));
    QPainterPath wing;
    wing.moveTo(22, 62);
    wing.cubicTo(40, 30, 62, 24, 80, 30);
    wing.cubicTo(64, 38, 52, 50, 46, 70);
    wing.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xC8, 0x6B, 0x1E));
    painter.drawPath(wing);
    return logo;
}
