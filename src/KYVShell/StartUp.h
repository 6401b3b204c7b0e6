#pragma once

#include <memory>

class QApplication;

// The client's start-up, which main and the tests run.

// The client's start up to its window, in this order: the crash handling first (no core
// file may ever hold the password this process reads later); the attribute the map
// pages' web engine needs before the application object exists; the application object;
// the locale of numbers, which the application object's constructor has just set from
// the environment; the application font. main then makes the window and runs the event
// loop. argc must outlive the application.
std::unique_ptr<QApplication> StartApplication(int& argc, char** argv);

// Numbers in the C library's texts (printf, strtod) always read as in the "C" locale:
// Qt's application object sets the C library's locale from the environment, and a
// decimal comma would change the tables' texts and the positions the map reads back
// from them. Called once the application object exists, before the window starts the
// connection threads and the web engine. setlocale is not safe while another thread
// formats numbers, and by then threads run: Qt's platform plugin and the OpenGL driver
// have started theirs (19 in one count). None of them is known to format numbers
// through the C library, and the call cannot move earlier: the application object's
// constructor would set the locale again.
void SetUpProcessLocale();
