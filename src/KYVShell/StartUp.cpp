#include "StartUp.h"

#include <clocale>

#include <QApplication>
#include <QFont>

#include "CrashHandler.h"

std::unique_ptr<QApplication> StartApplication(int& argc, char** argv)
{
    InstallCrashHandling();
    // The map pages' web engine shares OpenGL contexts with the widgets.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    auto app = std::make_unique<QApplication>(argc, argv);
    // After the application object, whose constructor sets the C library's locale.
    SetUpProcessLocale();
    app->setFont(QFont("Times New Roman"));
    return app;
}

void SetUpProcessLocale()
{
    // Only numbers: dates, sorting and character classes keep the user's settings.
    std::setlocale(LC_NUMERIC, "C");
}
