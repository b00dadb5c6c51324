#pragma once

#include "comm/RunProcessingWarningDisplayClass.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>

// The warning that downloaded runs could not be stored for more than a day, or that a
// fieldbus run could not be stored.  Created once at program start and hidden until the
// real-time data manager or the fieldbus run cycle shows it.
class TWndRunProcessingWarning final : public QWidget, public TRunProcessingWarningDisplay
{
    Q_OBJECT

public:
    explicit TWndRunProcessingWarning(QWidget* parent = nullptr);

    bool isWarningVisible() const override { return isVisible(); }
    void bringWarningToFront() override;
    void setWarningMessage(const QString& text) override;
    // Centred on the screen, not modal.
    void showWarning() override;

    void BtnCloseWindowClick() { hide(); }

private:
    QLabel* ImgWarningMessage;
    QLabel* LabWarningMessage;
    QPushButton* BtnCloseWindow;
};
