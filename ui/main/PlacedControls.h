#pragma once

#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QWidget>

// The windows are laid out in code at fixed places: each control gets its object name, by
// which tests and screen readers find it, and its place in client pixels, so that a
// fixed-size window looks the same on every desktop.

// The title bar of a dialog without border icons (no close, minimise or maximise box).
inline constexpr Qt::WindowFlags borderWithoutIcons =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

// The font of a form.  Few Linux desktops have Tahoma; the font substitutions give it a
// free font of the same metrics, so that texts fit the places above.
inline QFont formFont(int pointSize = 8, QFont::Weight weight = QFont::Normal)
{
    return QFont(QStringLiteral("Tahoma"), pointSize, weight);
}

template <typename T>
T* placed(T* widget, const char* name, const QRect& geometry)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    return widget;
}

inline QLabel* placedLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry)
{
    return placed(new QLabel(text, parent), name, geometry);
}

// A button that Enter does not press unless the window says so.
inline QPushButton* placedButton(QWidget* parent, const char* name, const QString& caption,
                                 const QRect& geometry)
{
    QPushButton* button = placed(new QPushButton(caption, parent), name, geometry);
    button->setAutoDefault(false);
    return button;
}
