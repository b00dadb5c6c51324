#pragma once

#include <QColor>
#include <QFont>
#include <QLineEdit>

// An edit field with text alignment, a colour and a font for while it has the focus and
// for while it has not, and Enter handling: with ExitOnReturn, Enter moves the focus on;
// a single-line field without it swallows Enter with a beep.  Without MultiLine the Up and
// Down arrows act as Left and Right.
class TAlignEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TAlignEdit(QWidget* parent = nullptr);

    Qt::Alignment textAlignment() const { return alignment(); }
    void setTextAlignment(Qt::Alignment value);
    QColor colorOnFocus() const { return focusColor; }
    void setColorOnFocus(const QColor& value);
    QColor colorOnNoFocus() const { return noFocusColor; }
    void setColorOnNoFocus(const QColor& value);
    QFont fontOnFocus() const { return focusFont; }
    void setFontOnFocus(const QFont& value);
    QFont fontOnNoFocus() const { return noFocusFont; }
    void setFontOnNoFocus(const QFont& value);
    // Whether the whole text is selected when the focus comes other than by a mouse click.
    bool autoSelect() const { return selectOnEntry; }
    void setAutoSelect(bool value) { selectOnEntry = value; }
    bool exitOnReturn() const { return exitOnEnter; }
    // Clears MultiLine.
    void setExitOnReturn(bool value);
    bool multiLine() const { return lines; }
    // Setting it clears ExitOnReturn; clearing it removes every line break from the text
    // and clears WordWrap.
    void setMultiLine(bool value);
    bool wordWrap() const { return wrap; }
    // Setting it sets MultiLine.
    void setWordWrap(bool value);
    bool hasEditFocus() const { return focused; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyLook(const QColor& color, const QFont& look);
    // A key with another key code, the rest of it unchanged.
    static QKeyEvent asKey(const QKeyEvent& event, int key);

    QColor focusColor;
    QColor noFocusColor;
    QFont focusFont;
    QFont noFocusFont;
    bool selectOnEntry = true;
    bool exitOnEnter = false;
    bool lines = false;
    bool wrap = false;
    bool focused = false;
};
