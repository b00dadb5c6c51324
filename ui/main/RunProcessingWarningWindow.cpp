#include "ui/main/RunProcessingWarningWindow.h"

#include "ui/main/StandardPictureLabel.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>

namespace {

constexpr int clientWidth = 445;
constexpr int clientHeight = 165;
constexpr int iconSize = 48;
constexpr int margin = 16;

} // namespace

TWndRunProcessingWarning::TWndRunProcessingWarning(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ImgWarningMessage(new TStandardPictureLabel(QStyle::SP_MessageBoxWarning, iconSize, this)),
      LabWarningMessage(new QLabel(this)), BtnCloseWindow(new QPushButton(QStringLiteral("OK"), this))
{
    setObjectName(QStringLiteral("WndRunProcessingWarning"));
    setWindowTitle(QStringLiteral("Warning"));
    setFixedSize(clientWidth, clientHeight);

    ImgWarningMessage->setObjectName(QStringLiteral("ImgWarningMessage"));
    ImgWarningMessage->setGeometry(margin + 8, margin, iconSize, iconSize);

    LabWarningMessage->setObjectName(QStringLiteral("LabWarningMessage"));
    LabWarningMessage->setWordWrap(true);
    LabWarningMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LabWarningMessage->setGeometry(112, margin, 306, 96);

    BtnCloseWindow->setObjectName(QStringLiteral("BtnCloseWindow"));
    BtnCloseWindow->setGeometry((clientWidth - 75) / 2, 124, 75, 25);
    connect(BtnCloseWindow, &QPushButton::clicked, this, &TWndRunProcessingWarning::BtnCloseWindowClick);
}

void TWndRunProcessingWarning::bringWarningToFront()
{
    raise();
    activateWindow();
}

void TWndRunProcessingWarning::setWarningMessage(const QString& text)
{
    LabWarningMessage->setText(text);
}

void TWndRunProcessingWarning::showWarning()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
}
