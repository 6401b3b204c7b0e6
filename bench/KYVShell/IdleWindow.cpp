// A Qt Widgets window that does nothing: the floor the soak run measures the
// client against.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1600, 900);
    window.show();
    return app.exec();
}
