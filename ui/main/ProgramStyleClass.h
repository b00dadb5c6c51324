#pragma once

#include <QProxyStyle>

// The program's look over the platform's widget style: what the windows' design asks for
// where the platform's style differs from it.
class TProgramStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;

    // Puts the style on the whole application; call before the first window is made.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
