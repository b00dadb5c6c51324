// The program body.  Until the main window and its boot exist it only says what it
// will start, so the run command has a program to call.
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream(stdout) << "Quorlane Plus V2.10.2 Demo: the main window, its boot and the log-on are not built "
                           "yet; this build holds the data foundation only.\n";
    return 0;
}
