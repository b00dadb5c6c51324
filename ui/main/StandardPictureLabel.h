#pragma once

#include <QLabel>
#include <QStyle>

// A label showing one of the style's standard pictures, looked up when the label is first
// shown: the first lookup reads the icon theme from disk, which forms created at program
// start should not do before the main window is on the screen.
class TStandardPictureLabel : public QLabel
{
    Q_OBJECT

public:
    TStandardPictureLabel(QStyle::StandardPixmap picture, int size, QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QStyle::StandardPixmap picture;
    int size;
};
