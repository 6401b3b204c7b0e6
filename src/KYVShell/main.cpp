#include <QApplication>
#include <QFont>

#include "CrashHandler.h"
#include "KYVShell.h"
#include "StartUp.h"

int main(int argc, char* argv[])
{
    // First: no core file may ever hold the password this process reads later.
    InstallCrashHandling();
    // The map pages' web engine shares OpenGL contexts with the widgets; this
    // must be set before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // Before the window: it starts the connection threads and the web engine.
    SetUpProcessLocale();
    app.setFont(QFont("Times New Roman"));
    // The window shows itself; it is destroyed before the application.
    KYVShell window;
    return app.exec();
}
