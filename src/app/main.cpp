#include <QApplication>
#include <QStyleFactory>
#include <QTimer>
#include <cstdlib>

#include "app/TForm16.h"
#include "core/HeapRetention.h"
#include "core/TemporaryPaths.h"
#include "core/WorkFolder.h"

// korvane-duplicates [file.sdf]: the window; an SD file given on the command
// line is taken as if it had been chosen with "Open".
int main(int argc, char* argv[]) {
  korvane::ReturnLargeBlocksToSystem();
  // Qt wants a private runtime folder and complains on every start when the
  // session has none (a plain ssh login, a container). One of our own, 0700
  // under $TMPDIR, keeps it quiet and goes away with the window; declared
  // before the application so that it outlives it.
  korvane::WorkFolder runtime;
  // Ended by Ctrl-C or a kill, the window leaves neither that folder nor a
  // half-written file behind.
  korvane::TemporaryPaths::InstallSignalHandlers();
  const char* xdgRuntime = std::getenv("XDG_RUNTIME_DIR");
  if (xdgRuntime == nullptr || *xdgRuntime == '\0')
    setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
  QApplication app(argc, argv);
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  korvane::TForm16 window;
  window.show();
  const QStringList args = QApplication::arguments();
  if (args.size() > 1) {
    // Once the event loop runs, so the window is on screen while the file is
    // read and any message about it has the window as its parent.
    const std::string path = args.at(1).toStdString();
    QTimer::singleShot(0, &window, [&window, path] { window.OpenSdFile(path); });
  }
  return app.exec();
}
