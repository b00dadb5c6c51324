#pragma once

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QWidget>

// Windows are built in code as their descriptions give them: each control with its name
// and its place in client pixels.

// The title bar of a dialog without border icons (no close, minimise or maximise box).
inline constexpr Qt::WindowFlags borderWithoutIcons =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

// The font of a form; the names of the original platform reach the free fonts through the
// font substitutions.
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

// Enabled inputs are shown on the window colour, disabled ones on the button face.
inline void paintInput(QWidget* input, bool active)
{
    QPalette colours = input->palette();
    colours.setColor(QPalette::Base, QApplication::palette().color(active ? QPalette::Base : QPalette::Button));
    input->setPalette(colours);
}

inline void enableInput(QWidget* input, bool active)
{
    input->setEnabled(active);
    paintInput(input, active);
}
