// The baseline of the start-up benchmark: a bare Qt Widgets main window of the main
// window's size, shown as the program shows its own.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(716, 533);
    window.show();
    return QApplication::exec();
}
