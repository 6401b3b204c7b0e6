#include <QApplication>

#include <memory>

#include "KYVShell.h"
#include "StartUp.h"

int main(int argc, char* argv[])
{
    const std::unique_ptr<QApplication> app = StartApplication(argc, argv);
    // The window shows itself; it is destroyed before the application.
    KYVShell window;
    return app->exec();
}
