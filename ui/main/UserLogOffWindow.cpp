#include "ui/main/UserLogOffWindow.h"

#include "data/UserManagerClass.h"
#include "ui/main/PlacedControls.h"
#include "ui/main/WindowsInFront.h"

#include <QApplication>
#include <QScreen>
#include <QWindow>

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
    markStandingInFront(*this);
    setFont(formFont());
    setFixedSize(clientWidth, 113);
    LabHeader->setFont(formFont(8, QFont::Bold));
    LabHeader->setAlignment(Qt::AlignHCenter);
    LabMessage->setAlignment(Qt::AlignHCenter);
    BtnCancelLogOff->setDefault(true);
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
        // A modal window the program opened meanwhile took the keyboard and blocks the box
        // until it belongs to that window: each second brings it back in front.  A keyboard
        // that another program has is left there.
        if (isHidden() || (QApplication::activeWindow() && !isActiveWindow()))
            showInFront();
        break;
    default:
        break;
    }
}

// The box belongs to the window the user works in, a modal one included, for as long as it
// counts: that window does not block it, and the window manager stacks the box above it and
// lets it take the keyboard.  Belonging to the main window, it would stand behind an open
// modal window, unseen and blocked.
void TWndUserLogOff::showInFront()
{
    QWidget* front = QApplication::activeModalWidget();
    if (!front && parentWidget())
        front = parentWidget()->window();
    if (!windowHandle())
        create();
    windowHandle()->setTransientParent(front ? front->windowHandle() : nullptr);
    show();
    raise();
    activateWindow();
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
