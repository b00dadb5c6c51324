#pragma once

class QLineEdit;
class QWidget;

// What the editor windows share in their inputs.

// Enabled inputs are shown on the window colour, disabled ones on the button face.
void paintInput(QWidget* input, bool active);
void enableInput(QWidget* input, bool active);
// Typing stops at `length` characters; a longer stored text is still shown whole, so that
// looking at a record does not change it.
void limitTyping(QLineEdit* edit, int length);
