/*
 * Keeps an input's background in step with whether it can be used, and caps what can be typed into
 * a line edit through a validator owned by that edit.
 */
#include "ui/management/EditorControls.h"

#include <QApplication>
#include <QLineEdit>
#include <QPalette>
#include <QValidator>

namespace {

class TLengthValidator final : public QValidator
{
public:
    TLengthValidator(int length, QObject* parent) : QValidator(parent), length(length) {}

    // There is no Intermediate state: any text up to the length, empty included, is accepted, and
    // a keystroke that would pass it is refused.
    State validate(QString& input, int&) const override { return input.size() <= length ? Acceptable : Invalid; }

private:
    int length;
};

} // namespace

void paintInput(QWidget* input, bool active)
{
    QPalette colours = input->palette();
    // The colour comes from the application palette, not the widget's own, so an input already
    // painted inactive still gets back the original base colour.
    colours.setColor(QPalette::Base, QApplication::palette().color(active ? QPalette::Base : QPalette::Button));
    input->setPalette(colours);
}

void enableInput(QWidget* input, bool active)
{
    input->setEnabled(active);
    paintInput(input, active);
}

void limitTyping(QLineEdit* edit, int length)
{
    // The edit becomes the validator's parent, so the validator is deleted with it.
    edit->setValidator(new TLengthValidator(length, edit));
}
