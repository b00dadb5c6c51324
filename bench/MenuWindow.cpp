// A second baseline of the start-up benchmark: a Qt Widgets main window of the main
// window's size with nothing but a menu bar, a tool bar and a status bar of the main
// window's extent.  What a window pays to lay out text before it maps, and the bare
// window does not, shows as the difference between the two baselines.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(716, 533);
    for (const QString& title : {QStringLiteral("Programm"), QStringLiteral("Zentrifugen"),
                                 QStringLiteral("Auswertung"), QStringLiteral("Hilfe")}) {
        QMenu* menu = window.menuBar()->addMenu(title);
        for (int command = 1; command <= 5; ++command)
            menu->addAction(QStringLiteral("Befehl %1").arg(command));
    }
    QToolBar* tools = window.addToolBar(QStringLiteral("Werkzeuge"));
    for (int command = 1; command <= 12; ++command)
        tools->addAction(QStringLiteral("B%1").arg(command));
    window.statusBar()->addPermanentWidget(new QLabel(QStringLiteral("00:00")));
    window.show();
    return QApplication::exec();
}
