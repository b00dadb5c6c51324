#pragma once

#include <QColor>
#include <QWidget>

// A rounded tile that the device windows group their values on.
class TRoundedTile : public QWidget
{
public:
    explicit TRoundedTile(QWidget* parent, const QColor& colour = QColor(0xF4, 0xF6, 0xF8));

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill;
};
