#include "ui/main/HelpViewerClass.h"

#include "data/ConfigurationHandlerClass.h"
#include "platform/MessageBoxes.h"
#include "ui/main/InstalledSeam.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {

class TBrowserHelpViewer : public THelpViewer
{
public:
    void open(const QString& helpFile, const QString& topic) override
    {
        QUrl page = QUrl::fromLocalFile(helpFile);
        page.setFragment(topic);
        QDesktopServices::openUrl(page);
    }
};

TBrowserHelpViewer browser;
TInstalledSeam<THelpViewer> seam(browser);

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
