#include <QApplication>
#include <QFont>

#include "CrashHandler.h"
#include "KYVShell.h"

int main(int argc, char* argv[])
{
    // First: no core file may ever hold the password this process reads later.
    InstallCrashHandling();
    QApplication app(argc, argv);
    app.setFont(QFont("Times New Roman"));
    // The window shows itself; it is destroyed before the application.
    KYVShell window;
    return app.exec();
}
