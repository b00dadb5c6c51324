#include "ui/main/UserLogOffWindow.h"

#include "data/UserManagerClass.h"
#include "ui/main/PlacedControls.h"

#include <QScreen>

namespace {

constexpr int clientWidth = 297;

} // namespace

TWndUserLogOff::TWndUserLogOff(QWidget* parent)
    : QDialog(parent, borderWithoutIcons),
      LabHeader(placedLabel(this, "LabHeader", QStringLiteral("Automatische Anwenderabmeldung"),
                            {8, 12, clientWidth - 16, 17})),
      LabMessage(placedLabel(this, "LabMessage", {}, {8, 38, clientWidth - 16, 17})),
      BtnCancelLogOff(placedButton(this, "BtnCancelLogOff", QStringLiteral("Abmeldung abbrechen"),
                                   {(clientWidth - 130) / 2, 72, 130, 25}))
{
    setObjectName(QStringLiteral("WndUserLogOff"));
    setWindowTitle(QStringLiteral("Systemmeldung"));
    setFont(formFont());
    setFixedSize(clientWidth, 113);
    LabHeader->setFont(formFont(8, QFont::Bold));
    LabHeader->setAlignment(Qt::AlignHCenter);
    LabMessage->setAlignment(Qt::AlignHCenter);
    connect(BtnCancelLogOff, &QPushButton::clicked, this, &TWndUserLogOff::BtnCancelLogOffClick);
}

void TWndUserLogOff::updateWindow(int seconds)
{
    LabMessage->setText(QStringLiteral("Noch %1 Sekunden verbleibend").arg(seconds));
}

void TWndUserLogOff::autoLogOffNotice(quint64 wParam, qint64 lParam)
{
    switch (wParam) {
    case alnUserActivity:
    case alnDisarmed:
    case alnLoggedOff:
        hide();
        break;
    case alnSecondsLeft:
        updateWindow(int(lParam));
        if (isHidden())
            show();
        break;
    default:
        break;
    }
}

void TWndUserLogOff::BtnCancelLogOffClick()
{
    UserManager->resetAutoLogOffDeadline();
}

void TWndUserLogOff::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    const QRect screenArea = screen()->geometry();
    move(screenArea.left() + (screenArea.width() - width()) / 2,
         screenArea.top() + (screenArea.height() - height()) / 2);
}
