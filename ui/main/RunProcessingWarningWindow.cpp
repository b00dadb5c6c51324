#include "ui/main/RunProcessingWarningWindow.h"

#include "ui/main/StandardPictureLabel.h"
#include "ui/main/WindowStackingClass.h"
#include "ui/main/WindowsInFront.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <optional>
#include <utility>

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
    // The person works in another of the program's windows: the warning follows it there.
    // Another program's window is left alone, and so is the log-off countdown.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](const QWindow* focus) {
        const QWidget* window = widgetOf(focus);
        if (window && !standsInFront(*window))
            followFrontWindowSoon();
    });
    // The window manager raised a window of the program over it by itself.
    connect(new TWindowStacking(this), &TWindowStacking::changed, this, [this](const QList<WId>& bottomToTop) {
        if (isVisible() && isBuriedIn(bottomToTop))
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

// Shown where it covers no other window that shows unasked (the run cycle's message about
// unchecked curves comes at the same moment), belonging to the window the person works in.
void TWndRunProcessingWarning::showWarning()
{
    placeBeforeGivingWay.reset();
    openedAfter.clear();
    belongToWorkingWindow();
    placeClearOfUnasked(*this);
    show();
    followFrontWindow();
}

void TWndRunProcessingWarning::bringWarningToFront()
{
    followFrontWindow();
}

// Belonging to the window the person works in, the warning is not blocked by it: its OK
// works while run management is open.  The window manager brings a window of the program
// up above it whenever the person clicks into it or moves it (a modal one too, and a click
// into a window that has the keyboard already, which no focus change tells); raising puts
// the warning back in front.  Not above a question asked since, whose buttons it would
// cover: it comes back in front once that is answered.  A window the person opens after it
// (run management, the workspace window at its kept place, a file dialog) may stay open for
// long: the warning stands beside it, in front, where the screen has room, else below it,
// and goes back to its place once nothing it gave way to is open any more.
void TWndRunProcessingWarning::followFrontWindow()
{
    followPending = false;
    if (!isVisible())
        return;
    const QWidget* asking = askingWindow();
    if (asking && !isFileOrPrintDialog(*asking)) {
        belongToWorkingWindow();
        return;
    }
    const QList<QRect> taken = framesToLeaveFree(asking);
    if (!taken.isEmpty() && !standsBeside(taken)) {
        giveWay();
        return;
    }
    if (taken.isEmpty())
        returnToItsPlace();
    belongToWorkingWindow();
    raise();
}

// The question or dialog open in front of the windows the warning follows, if any.
const QWidget* TWndRunProcessingWarning::askingWindow() const
{
    for (const QWidget* window : {QApplication::activeModalWidget(), QApplication::activeWindow()}) {
        if (window && asksThePerson(*window))
            return window;
    }
    return nullptr;
}

// A window that the program shows for the person while the warning is up; the main window,
// shown once at the start, the questions, which it gives way to anyway, and the windows
// shown unasked, which are placed clear of it, are not among them.  A window shown again by
// the window system (restored from an icon) was there before.
void TWndRunProcessingWarning::noteOpenedAfter(QObject* watched, const QEvent* event)
{
    if (event->type() != QEvent::Show || event->spontaneous() || !isVisible())
        return;
    auto* window = static_cast<QWidget*>(watched);
    if (qobject_cast<QMainWindow*>(window) || (asksThePerson(*window) && !isFileOrPrintDialog(*window)) ||
        isShownUnasked(*window) || openedAfter.contains(window))
        return;
    openedAfter << window;
}

// The frames of the windows opened after it that are still open, and of the file or print
// dialog in front.
QList<QRect> TWndRunProcessingWarning::framesToLeaveFree(const QWidget* asking)
{
    openedAfter.removeIf([](const QPointer<QWidget>& window) { return !window || !window->isVisible(); });
    QList<QRect> taken;
    for (const QWidget* window : std::as_const(openedAfter))
        taken << window->frameGeometry();
    if (asking && !openedAfter.contains(asking))
        taken << asking->frameGeometry();
    return taken;
}

// Moved clear of the frames when it covers some of them, and clear of the windows shown
// unasked too where the screen has room for both; false when it has none.
bool TWndRunProcessingWarning::standsBeside(const QList<QRect>& taken)
{
    const QRect frame = frameGeometry();
    if (std::none_of(taken.begin(), taken.end(), [&](const QRect& other) { return frame.intersects(other); }))
        return true;
    const QScreen* shown = screen();
    if (!shown)
        return false;
    QList<QRect> unasked;
    for (const QWidget* other : shownUnaskedBeside(*this))
        unasked << other->frameGeometry();
    std::optional<QPoint> place = placeClearOf(frame, taken + unasked, shown->availableGeometry());
    if (!place)
        place = placeClearOf(frame, taken, shown->availableGeometry());
    if (!place)
        return false;
    if (!placeBeforeGivingWay)
        placeBeforeGivingWay = pos();
    move(*place + (pos() - frame.topLeft()));
    return true;
}

// Where it stood before it gave way, on the screen as far as it has grown since.
void TWndRunProcessingWarning::returnToItsPlace()
{
    if (!placeBeforeGivingWay)
        return;
    move(*placeBeforeGivingWay);
    placeBeforeGivingWay.reset();
    keepOnScreen();
}

// No room beside the windows opened after it: it belongs to the window they were opened
// over, which the window manager keeps below them, and is not raised over them.
void TWndRunProcessingWarning::giveWay()
{
    QWidget* under = workingWindow(owner);
    // Windows open over one another a few deep; the bound only keeps a chain that a window
    // reparented meanwhile made circular from looping.
    for (int step = 0; under && openedAfter.contains(under) && step < 16; ++step)
        under = windowOpenedOver(*under);
    owner = under && !openedAfter.contains(under) ? under : shownMainWindow();
    belongAndStandOnTop(*this, owner, owner && staysOnTop(*owner));
}

// A window that stays on top of every other (Programminfo, the text viewer) stands in a
// layer of the window manager's above the others: the warning joins it while it belongs to
// such a window.
void TWndRunProcessingWarning::belongToWorkingWindow()
{
    owner = workingWindow(owner);
    belongAndStandOnTop(*this, owner, owner && staysOnTop(*owner));
}

bool TWndRunProcessingWarning::eventFilter(QObject* watched, QEvent* event)
{
    if (isVisible() && isClickOrMove(watched, event)) {
        followFrontWindow();
    } else if (changesFrontWindow(watched, event)) {
        noteOpenedAfter(watched, event);
        followFrontWindowSoon();
    }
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

// A press of a mouse button into another of the program's windows, or one of them moved:
// the window manager has brought that window up by the time the program hears of it.
bool TWndRunProcessingWarning::isClickOrMove(const QObject* watched, const QEvent* event) const
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::MouseButtonPress && type != QEvent::NonClientAreaMouseButtonPress &&
         type != QEvent::Move) ||
        !watched->isWidgetType())
        return false;
    const auto* widget = static_cast<const QWidget*>(watched);
    if (type == QEvent::Move && !widget->isWindow())
        return false;
    const QWidget* window = widget->window();
    return window != this && window->isVisible() && !standsInFront(*window) &&
           window->windowType() != Qt::Popup;
}

// Whether a window of the program stands above the warning in the window manager's order.
// One in the layer of windows that stay on top, while the warning is not, stays above it
// whatever the warning does: a raise would only lift it over other programs' windows.
bool TWndRunProcessingWarning::isBuriedIn(const QList<WId>& bottomToTop) const
{
    const qsizetype own = bottomToTop.indexOf(internalWinId());
    if (own < 0)
        return false;
    const bool onTop = staysOnTop(*this);
    return std::any_of(bottomToTop.begin() + own + 1, bottomToTop.end(), [onTop](WId above) {
        const QWidget* window = QWidget::find(above);
        return window && window->isWindow() && !standsInFront(*window) && staysOnTop(*window) == onTop;
    });
}
