#include "ui/main/ProgramStyleClass.h"

#include "ui/main/BorderIcons.h"

#include <QApplication>
#include <QEvent>

int TProgramStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                             QStyleHintReturn* returnData) const
{
    // Password fields show a "*" per character, not the platform's dot.
    if (hint == SH_LineEdit_PasswordCharacter)
        return u'*';
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

// A window without border icons tells the window system so each time it is shown, as its
// native window may have been made anew.
void TProgramStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    if (widget->isWindow() && hasBorderWithoutIcons(*widget))
        widget->installEventFilter(this);
}

void TProgramStyle::unpolish(QWidget* widget)
{
    widget->removeEventFilter(this);
    QProxyStyle::unpolish(widget);
}

bool TProgramStyle::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show)
        allowOnlyMoving(*static_cast<QWidget*>(watched));
    return QProxyStyle::eventFilter(watched, event);
}

void TProgramStyle::install()
{
    QApplication::setStyle(new TProgramStyle);
}
