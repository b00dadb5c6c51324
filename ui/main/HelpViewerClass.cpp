#include "ui/main/HelpViewerClass.h"

#include "data/ConfigurationHandlerClass.h"
#include "platform/MessageBoxes.h"
#include "ui/main/HelpWindow.h"
#include "ui/main/InstalledSeam.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>

namespace {

// One help window at a time.  It belongs to the window that asked for help, so that a
// modal window's help can be scrolled while that window is open, and it goes with it.
class TOwnHelpViewer : public THelpViewer
{
public:
    void open(const QString& helpFile, const QString& topic) override
    {
        QWidget* owner = QApplication::activeModalWidget();
        if (!owner)
            owner = QApplication::activeWindow();
        // Asked from the help window itself, or from nowhere: it stays where it is.
        if (window && (!owner || owner == window))
            owner = window->parentWidget();
        if (window && window->parentWidget() != owner)
            delete window;
        if (!window) {
            window = new TWndHelp(owner);
            window->setAttribute(Qt::WA_DeleteOnClose);
            if (!owner)
                QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, [this] { delete window; });
        }
        window->showTopic(helpFile, topic);
    }

private:
    QPointer<TWndHelp> window;
};

TOwnHelpViewer ownViewer;
TInstalledSeam<THelpViewer> seam(ownViewer);

} // namespace

THelpViewer& helpViewer()
{
    return seam.get();
}

void installHelpViewer(THelpViewer* viewer)
{
    seam.install(viewer);
}

void showHelpTopic(const QString& topicPage)
{
    const QString helpFile = ConfigurationHandler->getHelpFileName();
    if (!helpFile.isEmpty() && QFileInfo(helpFile).isFile()) {
        helpViewer().open(helpFile, QFileInfo(topicPage).completeBaseName());
        return;
    }
    showError(messageLines({QStringLiteral("Die Datei mit der Online-Hilfe wurde nicht gefunden."),
                            QStringLiteral("Die Hilfe steht nicht zur Verfügung!"), QString(),
                            QStringLiteral("Datei: %1").arg(helpFile), QString(),
                            QStringLiteral("Bitte verwenden Sie das Installationsprogramm, um die"),
                            QStringLiteral("notwendige Datei zu installieren.")}));
}
