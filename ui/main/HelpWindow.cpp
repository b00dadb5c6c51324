/*
 * A top-level window filled edge to edge by a text browser that loads the help page and scrolls to
 * a topic's anchor.
 */
#include "ui/main/HelpWindow.h"

#include <QScrollBar>
#include <QUrl>
#include <QVBoxLayout>

TWndHelp::TWndHelp(QWidget* parent) : QWidget(parent, Qt::Window), HelpText(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("WndHelp"));
    HelpText->setObjectName(QStringLiteral("HelpText"));
    HelpText->setOpenExternalLinks(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(HelpText);
    resize(640, 560);
}

void TWndHelp::showTopic(const QString& helpFile, const QString& topic)
{
    QUrl page = QUrl::fromLocalFile(helpFile);
    // Compared without the fragment, so that asking again for the same page only scrolls instead
    // of reloading it.
    if (HelpText->source().adjusted(QUrl::RemoveFragment) != page)
        HelpText->setSource(page);
    if (topic.isEmpty())
        HelpText->verticalScrollBar()->setValue(0);
    else
        HelpText->scrollToAnchor(topic);
    setWindowTitle(HelpText->documentTitle());
    show();
    raise();
    activateWindow();
}
