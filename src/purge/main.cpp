#include "Purgewell.h"

#include <QCoreApplication>

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  const PurgeSettings settings = ParsePurgeArguments(QCoreApplication::arguments(), stdout);
  if (settings.tooFewArguments) {
    // Idle until killed: the client stops its copies by process, not by exit code.
    return app.exec();
  }
  return RunPurgeLoop(settings);
}
