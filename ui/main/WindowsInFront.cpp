#include "ui/main/WindowsInFront.h"

#include "ui/main/ProgramEndWaitWindow.h"
#include "ui/main/UserPasswordWindow.h"
#include "ui/main/X11Connection.h"

#include <QAbstractPrintDialog>
#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace {

constexpr char standingInFrontProperty[] = "quorlaneStandsInFront";
constexpr char shownUnaskedProperty[] = "quorlaneShownUnasked";
// Between windows placed beside each other.
constexpr int placeGap = 8;

bool givesWay(const QWidget& window)
{
    return asksThePerson(window) || standsInFront(window);
}

QRect movedBeside(const QRect& frame, const QRect& other, int side)
{
    QRect placed = frame;
    switch (side) {
    case 0:
        placed.moveTop(other.bottom() + 1 + placeGap);
        break;
    case 1:
        placed.moveBottom(other.top() - 1 - placeGap);
        break;
    case 2:
        placed.moveLeft(other.right() + 1 + placeGap);
        break;
    default:
        placed.moveRight(other.left() - 1 - placeGap);
        break;
    }
    return placed;
}

bool coversAny(const QRect& frame, const QList<QRect>& taken)
{
    return std::any_of(taken.begin(), taken.end(), [&](const QRect& other) { return frame.intersects(other); });
}

// The frame the window will have: a window not shown yet has none, and takes that of
// another window of the program.
QRect expectedFrame(const QWidget& window, const QList<QWidget*>& others)
{
    const QRect own = window.frameGeometry();
    if (own != window.geometry() || others.isEmpty())
        return own;
    const QWidget& shown = *others.front();
    const QMargins margins(shown.geometry().left() - shown.frameGeometry().left(),
                           shown.geometry().top() - shown.frameGeometry().top(),
                           shown.frameGeometry().right() - shown.geometry().right(),
                           shown.frameGeometry().bottom() - shown.geometry().bottom());
    return window.geometry().marginsAdded(margins);
}

// Qt moves a shown window by its frame, one not shown yet by its client area.
void moveFrameTo(QWidget& window, const QRect& frame, const QPoint& place)
{
    window.move(place + (window.pos() - frame.topLeft()));
}

} // namespace

void markStandingInFront(QWidget& window)
{
    window.setProperty(standingInFrontProperty, true);
}

bool standsInFront(const QWidget& window)
{
    return window.property(standingInFrontProperty).toBool();
}

bool asksThePerson(const QWidget& window)
{
    return qobject_cast<const QMessageBox*>(&window) || isFileOrPrintDialog(window) ||
           qobject_cast<const TWndPassword*>(&window) || qobject_cast<const TWndProgramEndWait*>(&window);
}

bool isFileOrPrintDialog(const QWidget& window)
{
    return qobject_cast<const QFileDialog*>(&window) || qobject_cast<const QAbstractPrintDialog*>(&window);
}

// A shown window is moved between the layers through its native window, without the hide
// and show that changing the widget's flags would bring.
bool staysOnTop(const QWidget& window)
{
    const Qt::WindowFlags flags =
        window.windowHandle() ? window.windowHandle()->flags() : window.windowFlags();
    return flags.testFlag(Qt::WindowStaysOnTopHint);
}

// Qt tells the window manager which window a window belongs to only when it shows, and the
// window manager places and stacks it by what it was told.
void belongAndStandOnTop(QWidget& window, QWidget* owner, bool onTop)
{
    // Its native window, made now when it has none yet.
    window.winId();
    QWindow& handle = *window.windowHandle();
    QWindow* const parent = owner ? owner->windowHandle() : nullptr;
    if (handle.transientParent() != parent) {
        handle.setTransientParent(parent);
        tellTransientParent(handle);
    }
    if (staysOnTop(window) != onTop)
        handle.setFlags(handle.flags().setFlag(Qt::WindowStaysOnTopHint, onTop));
}

QWidget* shownMainWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && qobject_cast<QMainWindow*>(window))
            return window;
    }
    return nullptr;
}

QWidget* frontWindow()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return shownMainWindow();
}

QWidget* workingWindow(QWidget* current)
{
    // While a modal window is open the person works in it or in a window opened over it.
    QWidget* const modal = QApplication::activeModalWidget();
    const auto takesInput = [modal](QWidget* window) {
        return window && window->isVisible() && (!modal || opensOver(*window, *modal));
    };
    QWidget* window = QApplication::activeWindow();
    if (!takesInput(window))
        window = takesInput(current) ? current : frontWindow();
    // Each step goes to a window opened earlier; the bounds only guard against a loop.
    for (int step = 0; window && givesWay(*window) && step < 16; ++step)
        window = windowOpenedOver(*window);
    if (!window || givesWay(*window) || !window->isVisible())
        return shownMainWindow();
    return window;
}

bool opensOver(const QWidget& window, const QWidget& over)
{
    const QWidget* step = &window;
    for (int removes = 0; step && removes < 16; ++removes) {
        if (step == &over)
            return true;
        step = windowOpenedOver(*step);
    }
    return false;
}

// A window without a parent widget (the run-storage warning) belongs to the window it was
// shown for.
QWidget* windowOpenedOver(const QWidget& window)
{
    if (window.parentWidget())
        return window.parentWidget()->window();
    return window.windowHandle() ? widgetOf(window.windowHandle()->transientParent()) : nullptr;
}

QWidget* widgetOf(const QWindow* window)
{
    if (!window)
        return nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowHandle() == window)
            return widget;
    }
    return nullptr;
}

std::optional<QPoint> placeClearOf(const QRect& frame, const QList<QRect>& taken, const QRect& screen)
{
    QRect centred = frame;
    centred.moveCenter(screen.center());
    if (!coversAny(centred, taken))
        return centred.topLeft();
    for (const QRect& other : taken) {
        for (int side = 0; side < 4; ++side) {
            const QRect placed = movedBeside(centred, other, side);
            if (screen.contains(placed) && !coversAny(placed, taken))
                return placed.topLeft();
        }
    }
    return std::nullopt;
}

QList<QPoint> columnOf(const QList<QRect>& frames, const QRect& screen)
{
    int height = 0;
    for (const QRect& frame : frames)
        height += frame.height() + (height > 0 ? placeGap : 0);
    int top = screen.top() + std::max(0, (screen.height() - height) / 2);
    QList<QPoint> places;
    for (const QRect& frame : frames) {
        places << QPoint(screen.left() + (screen.width() - frame.width()) / 2, top);
        top += frame.height() + placeGap;
    }
    return places;
}

void markShownUnasked(QWidget& window, bool unasked)
{
    window.setProperty(shownUnaskedProperty, unasked);
}

bool isShownUnasked(const QWidget& window)
{
    return window.property(shownUnaskedProperty).toBool();
}

QList<QWidget*> shownUnaskedBeside(const QWidget& window)
{
    QList<QWidget*> others;
    for (QWidget* other : QApplication::topLevelWidgets()) {
        if (other != &window && other->isVisible() && (standsInFront(*other) || isShownUnasked(*other)))
            others << other;
    }
    return others;
}

void placeClearOfUnasked(QWidget& window)
{
    const QList<QWidget*> others = shownUnaskedBeside(window);
    QList<QRect> taken;
    for (const QWidget* other : others)
        taken << other->frameGeometry();
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect frame = expectedFrame(window, others);
    const QRect available = screen->availableGeometry();
    if (const std::optional<QPoint> place = placeClearOf(frame, taken, available)) {
        moveFrameTo(window, frame, *place);
        return;
    }
    // Too little room beside them: the others make room, in a column with this one below.
    const QList<QPoint> column = columnOf(taken + QList<QRect>{frame}, available);
    for (qsizetype at = 0; at < others.size(); ++at)
        moveFrameTo(*others[at], taken[at], column[at]);
    moveFrameTo(window, frame, column.back());
}
