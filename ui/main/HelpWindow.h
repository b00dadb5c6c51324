#pragma once

#include <QTextBrowser>
#include <QWidget>

// The program's own help viewer: the help page of the selected language, opened at a
// topic's section, so that help needs no browser on the machine.  Links inside the page
// move within it.
class TWndHelp : public QWidget
{
    Q_OBJECT

public:
    explicit TWndHelp(QWidget* parent = nullptr);

    // Shows the page at the section whose anchor is the topic (its top without one) and
    // brings the window to the front.
    void showTopic(const QString& helpFile, const QString& topic);

    QTextBrowser* HelpText;
};
