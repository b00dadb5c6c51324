#pragma once

#include <QRect>
#include <QString>
#include <optional>
#include <vector>

// "name at x,y wxh", for a test's message.
inline QString describe(const QString& name, const QRect& extents)
{
    return QStringLiteral("%1 at %2,%3 %4x%5")
        .arg(name)
        .arg(extents.x())
        .arg(extents.y())
        .arg(extents.width())
        .arg(extents.height());
}

// One object of a program's windows as the accessibility bus tells it: a window, a label, a
// button, a tool tip.
struct TAccessibleObject
{
    QString service;
    QString path;
    QString name;
    QString description;
    // "label", "push button", "tool bar", "tool tip", ...
    QString role;
    bool showing = false;
    // It takes input (a command that is not disabled).
    bool enabled = false;
    // It has the keyboard.
    bool focused = false;
};

// Reads the real programs' windows as a screen reader does, over the accessibility bus of a
// private session bus (TPrivateDesktop::startSessionBus): the texts a person sees (labels,
// window titles, hints and tool tips) and where an object lies on the screen, to click it.
// Accessibility is switched on for the programs started after this object, as a screen
// reader switches it on.
class TScreenReader
{
public:
    explicit TScreenReader(const QString& sessionBusAddress);
    ~TScreenReader();
    TScreenReader(const TScreenReader&) = delete;
    TScreenReader& operator=(const TScreenReader&) = delete;

    // False when the accessibility bus could not be reached.
    bool isConnected() const { return connected; }

    // The running program of that application name; none while it has not come on the bus.
    // Where several processes run one program (the Velocors), `process` tells which.
    std::optional<TAccessibleObject> application(const QString& name, qint64 process = 0) const;
    // The objects directly below this one.
    std::vector<TAccessibleObject> children(const TAccessibleObject& parent) const;
    // Every object below this one that shows on the screen, in the order of the tree; what
    // does not show is passed over with everything below it.
    std::vector<TAccessibleObject> showingBelow(const TAccessibleObject& parent) const;
    // Where the object lies on the screen.
    QRect extents(const TAccessibleObject& object) const;
    // The whole text of a text object (an edit, a text viewer), lines joined by '\n'.
    QString text(const TAccessibleObject& object) const;
    // Where the character at `offset` of its text lies on the screen, shown or not.
    QRect characterExtents(const TAccessibleObject& object, int offset) const;

private:
    TAccessibleObject read(const QString& service, const QString& path) const;
    void collectShowing(const TAccessibleObject& parent, std::vector<TAccessibleObject>& found) const;

    QString sessionName;
    QString busName;
    bool connected = false;
};
