#include "ui/main/RunProcessingWarningWindow.h"

#include "ui/main/StandardPictureLabel.h"
#include "ui/main/WindowsInFront.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWindow>
#include <algorithm>

namespace {

constexpr int clientWidth = 445;
constexpr int iconSize = 48;
constexpr int margin = 16;
constexpr int textLeft = 112;
constexpr int textWidth = 306;
// The text's room in the window's design; the window grows beyond it with the text.
constexpr int designTextHeight = 96;
// Below the text: the gap, the button and the bottom margin of the design (client 445 x 165).
constexpr int belowText = 165 - margin - designTextHeight;
constexpr int buttonGap = 12;
// Of the screen's height, the most the window takes before its text scrolls.
constexpr double largestScreenShare = 0.75;

} // namespace

TWndRunProcessingWarning::TWndRunProcessingWarning(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ImgWarningMessage(new TStandardPictureLabel(QStyle::SP_MessageBoxWarning, iconSize, this)),
      ScrWarningMessage(new QScrollArea(this)), LabWarningMessage(new QLabel),
      BtnCloseWindow(new QPushButton(QStringLiteral("OK"), this))
{
    setObjectName(QStringLiteral("WndRunProcessingWarning"));
    setWindowTitle(QStringLiteral("Warning"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    markStandingInFront(*this);

    ImgWarningMessage->setObjectName(QStringLiteral("ImgWarningMessage"));
    ImgWarningMessage->setGeometry(margin + 8, margin, iconSize, iconSize);

    LabWarningMessage->setObjectName(QStringLiteral("LabWarningMessage"));
    LabWarningMessage->setTextFormat(Qt::PlainText);
    LabWarningMessage->setWordWrap(true);
    LabWarningMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LabWarningMessage->setFixedWidth(textWidth);
    ScrWarningMessage->setObjectName(QStringLiteral("ScrWarningMessage"));
    ScrWarningMessage->setFrameShape(QFrame::NoFrame);
    ScrWarningMessage->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrWarningMessage->setWidget(LabWarningMessage);
    ScrWarningMessage->viewport()->setAutoFillBackground(false);
    LabWarningMessage->setAutoFillBackground(false);

    BtnCloseWindow->setObjectName(QStringLiteral("BtnCloseWindow"));
    connect(BtnCloseWindow, &QPushButton::clicked, this, &TWndRunProcessingWarning::BtnCloseWindowClick);
    fitToText();
    qApp->installEventFilter(this);
    // The window manager brings a window of the program that the person clicks into, or
    // that it has just shown, to the top, above the warning; another program's is left
    // there, and so is the log-off countdown.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](const QWindow* focus) {
        const QWidget* window = widgetOf(focus);
        if (window && !standsInFront(*window))
            followFrontWindowSoon();
    });
}

TWndRunProcessingWarning::~TWndRunProcessingWarning()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

void TWndRunProcessingWarning::setWarningMessage(const QString& text)
{
    LabWarningMessage->setText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    fitToText();
    if (isVisible())
        keepOnScreen();
}

// The label keeps the design's width and takes the height its text needs; the window shows
// as much of it as its share of the screen allows.
void TWndRunProcessingWarning::fitToText()
{
    const int textHeight = std::max(designTextHeight, LabWarningMessage->heightForWidth(textWidth));
    LabWarningMessage->resize(textWidth, textHeight);
    int roomForText = textHeight;
    if (const QScreen* shown = screen())
        roomForText =
            std::max(designTextHeight,
                     int(shown->availableGeometry().height() * largestScreenShare) - margin - belowText);
    const int shownHeight = std::min(textHeight, roomForText);
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ScrWarningMessage);
    ScrWarningMessage->setGeometry(textLeft, margin, textWidth + scrollBar, shownHeight);
    BtnCloseWindow->setGeometry((clientWidth - 75) / 2, margin + shownHeight + buttonGap, 75, 25);
    setFixedSize(clientWidth, margin + shownHeight + belowText);
}

// A window that grew while shown is moved up as far as its bottom needs.
void TWndRunProcessingWarning::keepOnScreen()
{
    const QScreen* shown = screen();
    if (!shown)
        return;
    const QRect available = shown->availableGeometry();
    const QRect frame = frameGeometry();
    const int overhang = frame.bottom() - available.bottom();
    if (overhang > 0)
        move(x(), std::max(available.top(), y() - overhang));
}

// The window manager stacks a window that belongs to the main window above the highest of
// the main window's windows, a modal one open in front of it included, and keeps it above
// the main window whenever that comes to the front.  A warning that belonged to no window
// would come up below the window the user works in.
void TWndRunProcessingWarning::showWarning()
{
    if (!windowHandle())
        create();
    const QWidget* main = shownMainWindow();
    windowHandle()->setTransientParent(main ? main->windowHandle() : nullptr);
    if (const QScreen* shown = QGuiApplication::primaryScreen())
        move(shown->availableGeometry().center() - rect().center());
    show();
    followFrontWindow();
}

void TWndRunProcessingWarning::bringWarningToFront()
{
    followFrontWindow();
}

// Belonging to the modal window on top, the warning is not blocked by it: its OK works
// while run management or a question is open.  Raising puts it back above a window opened
// or brought up since, but not above a question asked since, whose buttons it would cover:
// it comes back in front once the question is answered.
void TWndRunProcessingWarning::followFrontWindow()
{
    followPending = false;
    if (!isVisible())
        return;
    const QWidget* front = frontWindow();
    if (front && front->windowHandle())
        windowHandle()->setTransientParent(front->windowHandle());
    if (!qobject_cast<const QMessageBox*>(front))
        raise();
}

bool TWndRunProcessingWarning::eventFilter(QObject* watched, QEvent* event)
{
    if (changesFrontWindow(watched, event))
        followFrontWindowSoon();
    return false;
}

// A modal window that opens or closes is on the modal stack only after its own show or
// hide: the warning follows once they are done.
void TWndRunProcessingWarning::followFrontWindowSoon()
{
    if (followPending || !isVisible())
        return;
    followPending = true;
    QTimer::singleShot(0, this, &TWndRunProcessingWarning::followFrontWindow);
}

// Another of the program's windows shown or hidden; menus, tool tips and the windows that
// stand in front themselves leave the front as it is.
bool TWndRunProcessingWarning::changesFrontWindow(const QObject* watched, const QEvent* event) const
{
    if ((event->type() != QEvent::Show && event->type() != QEvent::Hide) || !watched->isWidgetType() ||
        watched == this)
        return false;
    const auto* window = static_cast<const QWidget*>(watched);
    const Qt::WindowType type = window->windowType();
    return window->isWindow() && type != Qt::Popup && type != Qt::ToolTip && !standsInFront(*window);
}
