/*
 * Extends a line edit so that its base colour and font switch between a focus set and a no-focus
 * set, both applied through applyLook in the focus events. The multi-line, word-wrap and
 * exit-on-return flags constrain each other in their setters, and keyPressEvent reads them to
 * decide what Enter and the arrow keys do.
 */
#include "ui/main/AlignEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>

// Both colours start as the palette's base colour and both fonts as the current font, so nothing
// changes visibly until one is set.
TAlignEdit::TAlignEdit(QWidget* parent)
    : QLineEdit(parent), focusColor(palette().color(QPalette::Base)), noFocusColor(focusColor),
      focusFont(font()), noFocusFont(font())
{}

void TAlignEdit::setTextAlignment(Qt::Alignment value)
{
    setAlignment(value);
}

void TAlignEdit::applyLook(const QColor& color, const QFont& look)
{
    QPalette colors = palette();
    colors.setColor(QPalette::Base, color);
    setPalette(colors);
    setFont(look);
}

void TAlignEdit::setColorOnFocus(const QColor& value)
{
    focusColor = value;
    // While unfocused, the new focus colour waits for the next focusInEvent. The current font is
    // kept.
    if (focused)
        applyLook(focusColor, font());
}

void TAlignEdit::setColorOnNoFocus(const QColor& value)
{
    noFocusColor = value;
    // Applied at once, whether or not the field has the focus.
    applyLook(noFocusColor, font());
}

void TAlignEdit::setFontOnFocus(const QFont& value)
{
    focusFont = value;
    if (focused)
        applyLook(palette().color(QPalette::Base), focusFont);
}

void TAlignEdit::setFontOnNoFocus(const QFont& value)
{
    noFocusFont = value;
    applyLook(palette().color(QPalette::Base), noFocusFont);
}

void TAlignEdit::setExitOnReturn(bool value)
{
    exitOnEnter = value;
    // Exit-on-return and multi-line exclude each other, since Enter cannot both move the focus and
    // insert a break.
    if (value)
        lines = false;
}

void TAlignEdit::setMultiLine(bool value)
{
    if (value == lines)
        return;
    lines = value;
    if (lines) {
        exitOnEnter = false;
        return;
    }
    wrap = false;
    // A line break is a carriage return and the character after it.
    QString joined = text();
    // The search restarts at the same position after each removal, so "a\r\nb\r\nc" becomes "abc".
    // Text not containing \r is unchanged.
    for (qsizetype at = joined.indexOf(u'\r'); at >= 0; at = joined.indexOf(u'\r', at))
        joined.remove(at, 2);
    setText(joined);
}

void TAlignEdit::setWordWrap(bool value)
{
    wrap = value;
    if (value)
        setMultiLine(true);
}

void TAlignEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    focused = true;
    applyLook(focusColor, focusFont);
    // A mouse click keeps its own caret position even when auto-select is on.
    if (selectOnEntry && event->reason() != Qt::MouseFocusReason)
        selectAll();
    else if (!selectOnEntry)
        deselect();
}

void TAlignEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    focused = false;
    applyLook(noFocusColor, noFocusFont);
}

QKeyEvent TAlignEdit::asKey(const QKeyEvent& event, int key)
{
    // The copy carries no text, so the line edit moves the caret instead of inserting a character.
    return QKeyEvent(event.type(), key, event.modifiers(), QString(), event.isAutoRepeat(),
                     ushort(event.count()));
}

void TAlignEdit::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Enter is always consumed, and the base line edit never sees it.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        event->accept();
        if (exitOnEnter)
            focusNextChild();
        else if (lines)
            insert(QStringLiteral("\r\n"));
        else
            QApplication::beep();
        return;
    }
    // In single-line mode Up and Down become Left and Right.
    if (!lines && (key == Qt::Key_Up || key == Qt::Key_Down)) {
        QKeyEvent sideways = asKey(*event, key == Qt::Key_Up ? Qt::Key_Left : Qt::Key_Right);
        QLineEdit::keyPressEvent(&sideways);
        return;
    }
    QLineEdit::keyPressEvent(event);
}
