#include <QApplication>
#include <QFont>

#include "CrashHandler.h"
#include "KYVShell.h"

int main(int argc, char* argv[])
{
    // First: no core file may ever hold the password this process reads later.
    InstallCrashHandling();
    // The map pages' web engine shares OpenGL contexts with the widgets; this
    // must be set before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    app.setFont(QFont("Times New Roman"));
    // The window shows itself; it is destroyed before the application.
    KYVShell window;
    return app.exec();
}
